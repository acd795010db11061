"""The installed program on its own: installed into a temporary prefix and
started under Xvfb with a throwaway home, away from the source and build
trees, it shows the collapsed island and grows on hover. Every file it maps
comes from the prefix or the system, never from those trees (its views are
compiled in), and each QML module of the system it loads belongs to a
package the Debian package depends on."""
import argparse
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from e2e_support import count_color, expect, home_env, write_settings  # noqa: E402
from xsession import XSession  # noqa: E402


class RefusingProxy:
    """A loopback HTTP proxy that refuses every request: the installed program
    has its real internet addresses, and no request may leave the machine."""

    def __init__(self):
        self.sock = socket.socket()
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(8)
        self.url = f"http://127.0.0.1:{self.sock.getsockname()[1]}"
        self.requests = []
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            with conn:
                conn.settimeout(2)
                try:
                    self.requests.append(conn.recv(200).split(b"\r\n")[0].decode(errors="replace"))
                    conn.sendall(b"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
                except OSError:
                    pass

    def env(self):
        names = ("http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY")
        return dict({n: self.url for n in names}, no_proxy="", NO_PROXY="")


def mapped_files(pid):
    with open(f"/proc/{pid}/maps") as f:
        return sorted({line.split(None, 5)[5].strip() for line in f if len(line.split(None, 5)) == 6
                       and line.split(None, 5)[5].startswith("/")})


def owner(path):
    r = subprocess.run(["dpkg", "-S", path], capture_output=True, text=True)
    return r.stdout.split(":")[0] if r.returncode == 0 else None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--source", required=True)
    ap.add_argument("--probe", required=True)
    ap.add_argument("--depends", required=True)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    trees = [os.path.realpath(args.build) + "/", os.path.realpath(args.source) + "/"]

    prefix = tempfile.mkdtemp(prefix="orvane-installed-")
    x = None
    try:
        subprocess.run(["cmake", "--install", args.build, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
        program = os.path.join(prefix, "bin", "orvane")
        x = XSession()
        home = os.path.join(prefix, "home")
        # No automatic keep-awake: its side indicator would widen the island
        # whenever the machine happens to run a dev server.
        write_settings(home, keepAwakeAuto="false")
        proxy = RefusingProxy()
        env = home_env(x, home, DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/orvane-install-bus", **proxy.env())
        for name in ("LD_LIBRARY_PATH", "QT_PLUGIN_PATH", "QML_IMPORT_PATH", "QML2_IMPORT_PATH"):
            env.pop(name, None)

        # A grey window stands in for the desktop, so the black island stands out.
        x.start([args.probe], stdout=subprocess.DEVNULL)
        time.sleep(0.5)
        with open(os.path.join(args.out, "installed-orvane.log"), "w") as log:
            app = x.start([program], env=env, cwd=home, stdout=log, stderr=subprocess.STDOUT)
        wid = x.find_window("^Orvane$")
        time.sleep(1.5)
        expect(app.poll() is None, "the installed program exited")

        w, h, sx, sy = x.bounding_shape(wid)
        expect((w, h, sx, sy) == (400, 32, 160, 0), f"collapsed island {(w, h, sx, sy)}")
        shot = os.path.join(args.out, "installed-collapsed.png")
        x.screenshot(shot, "720x520+360+0")
        island = os.path.join(args.out, "installed-island.png")
        x.screenshot(island, "360x28+540+0")  # the island less its ears' ends
        below = os.path.join(args.out, "installed-below.png")
        x.screenshot(below, "400x20+520+40")
        expect(count_color(island, (0, 0, 0), 16) > 0.8 * 360 * 28, "the island is not black")
        expect(count_color(below, (0x6b, 0x72, 0x80), 16) == 400 * 20, "grey desktop expected below the island")

        x.run("xdotool", "mousemove", "720", "12")
        time.sleep(1.2)
        w, h, _, _ = x.bounding_shape(wid)
        expect(w == 550 and h > 100, f"expanded island {(w, h)}")
        x.screenshot(os.path.join(args.out, "installed-expanded.png"), "720x520+360+0")

        files = mapped_files(app.pid)
        inside = [f for f in files if any(os.path.realpath(f).startswith(t) for t in trees)]
        expect(not inside, f"files mapped from the source or build tree: {inside}")
        expect(os.path.realpath(program) in files, "the mapped program is not the installed one")
        depends = {d.strip().split()[0] for d in args.depends.split(",")}
        qml = [f for f in files if "/qt6/qml/" in f]
        print("QML modules loaded:", *qml, sep="\n  ")
        expect(qml, "no QML module of the system was loaded")
        undeclared = sorted({owner(f) or f for f in qml} - depends)
        expect(not undeclared, f"QML modules loaded but not in the package's Depends: {undeclared}")
        print("requests the proxy refused:", proxy.requests)
        print("installed run: ok")
    finally:
        if x:
            x.close()
        shutil.rmtree(prefix, ignore_errors=True)


if __name__ == "__main__":
    main()
