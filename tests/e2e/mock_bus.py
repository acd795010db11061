"""A private D-Bus session bus for end-to-end tests, and python3-dbusmock
services on it. It activates nothing, so a service the test did not start is
absent, as on a desktop without it."""
import os
import subprocess
import tempfile
import time

import dbus

CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={folder}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class MockBus:
    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="orvane-bus-")
        config = os.path.join(self.folder, "bus.conf")
        with open(config, "w") as f:
            f.write(CONFIG.format(folder=self.folder))
        self.daemon = subprocess.Popen(["dbus-daemon", f"--config-file={config}", "--nofork", "--print-address=1"],
                                       stdout=subprocess.PIPE, text=True)
        self.address = self.daemon.stdout.readline().strip()
        self.mocks = []
        self.bus = dbus.bus.BusConnection(self.address)

    def start_template(self, template, name, timeout=20):
        """python3 -m dbusmock --template <template>, once it owns name."""
        mock = subprocess.Popen(["/usr/bin/python3", "-m", "dbusmock", "--session", "--template", template],
                                env=dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.address),
                                stdout=subprocess.DEVNULL)
        self.mocks.append(mock)
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.bus.name_has_owner(name):
                return
            if mock.poll() is not None:
                raise RuntimeError(f"dbusmock {template} exited")
            time.sleep(0.1)
        raise RuntimeError(f"dbusmock {template} never took {name}")

    def calls(self, name, path, method):
        """The arguments of every call of method the mock received, in order."""
        mock = dbus.Interface(self.bus.get_object(name, path), "org.freedesktop.DBus.Mock")
        return [list(args) for _, args in mock.GetMethodCalls(method)]

    def close(self):
        for p in self.mocks + [self.daemon]:
            if p.poll() is None:
                p.kill()
                p.wait()
