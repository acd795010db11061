"""A hung outside command costs one scan, never the program. Ports are found
the lsof way, with lsof replaced by a stand-in that hangs while a flag file
exists:

- the island still answers and expands on hover while the scan hangs;
- the other loops run on time: the account-usage poll and the public-address
  fetch reach their loopback endpoints within seconds of the start;
- once the stand-in answers again, the next scans find a real dev server."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from e2e_support import LoopbackServer, QuietHandler, expect, free_port, home_env, parse_args  # noqa: E402
from orvane_driver import Orvane  # noqa: E402
from xsession import XSession  # noqa: E402


class Endpoints(LoopbackServer):
    """The usage endpoint and the public-address service on one loopback port;
    writes down when each path was first asked for."""

    def __init__(self):
        self.first = {}
        endpoints = self

        class Handler(QuietHandler):
            def do_GET(self):
                endpoints.first.setdefault(self.path.split("?")[0], time.time())
                if self.path.startswith("/ip"):
                    self.reply(200, b"203.0.113.7")
                else:
                    self.reply(401, b"{}")

        super().__init__(Handler)


def main():
    args = parse_args()

    lsof = shutil.which("lsof") or "/usr/bin/lsof"
    work = tempfile.mkdtemp(prefix="orvane-hung-")
    hang = os.path.join(work, "hang")
    stand_in = os.path.join(work, "lsof")
    with open(stand_in, "w") as f:
        f.write(f'#!/bin/sh\n[ -e "{hang}" ] && exec sleep 120\nexec "{lsof}" "$@"\n')
    os.chmod(stand_in, 0o755)
    open(hang, "w").close()

    home = os.path.join(work, "home")
    os.makedirs(os.path.join(home, ".claude"))
    with open(os.path.join(home, ".claude", ".credentials.json"), "w") as f:
        f.write('{"claudeAiOauth": {"accessToken": "e2e-token"}}')
    project = os.path.join(work, "hung-shop")
    os.makedirs(project)

    endpoints = Endpoints()
    x = XSession()
    server = None
    try:
        env = home_env(x, home, ORVANE_E2E_LSOF=stand_in, ORVANE_E2E_CLAUDE_API=endpoints.url,
                       ORVANE_E2E_PUBLICIP_URL=endpoints.url + "/ip",
                       DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/orvane-e2e-bus")
        started = time.time()
        app = Orvane(x, args.orvane, env)
        app.wait_for(lambda t: "❯" in t, "the island")
        app.stall()  # start-up (loading the views) is not part of the flow

        # The other loops do not wait for the hung scan.
        deadline = time.time() + 10
        while time.time() < deadline and not {"/api/oauth/usage", "/ip"} <= endpoints.first.keys():
            time.sleep(0.1)
        expect("/api/oauth/usage" in endpoints.first, "the account-usage poll never ran")
        expect("/ip" in endpoints.first, "the public-address fetch never ran")
        for path, when in sorted(endpoints.first.items()):
            print(f"{path} first asked {when - started:.1f} s after the start")
            expect(when - started < 8, f"{path} first asked {when - started:.1f} s after the start")

        # The island answers and expands while the scan hangs.
        port = free_port()
        server = subprocess.Popen(
            ["python3", "-m", "http.server", str(port), "--bind", "127.0.0.1"], cwd=project,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        slowest = 0.0
        for _ in range(10):
            t0 = time.time()
            app.texts()
            slowest = max(slowest, time.time() - t0)
            time.sleep(0.1)
        print(f"slowest answer while lsof hangs: {slowest * 1000:.0f} ms")
        expect(slowest < 1.0, f"the island took {slowest:.2f} s to answer")
        x.run("xdotool", "mousemove", "720", "12")
        app.wait_item("serversTabButton")
        time.sleep(0.8)
        x.screenshot(os.path.join(args.out, "hung-lsof-expanded.png"), "720x520+360+0")
        expect(f":{port}" not in app.texts(), "a row was found while lsof hangs")

        # lsof answers again: a later scan finds the server (one hung scan costs
        # at most its time-out, then the expanded pause).
        os.remove(hang)
        freed = time.time()
        app.wait_for(lambda t: f":{port}" in t, "the server row after lsof answers again", timeout=40)
        print(f"row shown {time.time() - freed:.1f} s after lsof answered again")
        expect("hung-shop" in app.texts(), "the row does not name its folder")
        app.check_stall("expanding and answering while lsof hangs")
        print("ok")
    finally:
        if server and server.poll() is None:
            server.kill()
        x.close()
        endpoints.close()


if __name__ == "__main__":
    main()
