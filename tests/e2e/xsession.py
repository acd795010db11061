"""A virtual X display for end-to-end tests, and small xdotool/xwininfo helpers."""
import os
import re
import subprocess
import time


class XSession:
    def __init__(self, width=1440, height=900):
        n = 90
        while os.path.exists(f"/tmp/.X11-unix/X{n}") or os.path.exists(f"/tmp/.X{n}-lock"):
            n += 1
        self.display = f":{n}"
        self.width, self.height = width, height
        self.procs = []
        self.xvfb = subprocess.Popen(
            ["Xvfb", self.display, "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.env = dict(os.environ, DISPLAY=self.display)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.pop("QT_QPA_PLATFORM", None)
        # The program reads Claude Code's folders from it: the transcripts and
        # login of whoever runs the tests must stay out of them.
        self.env.pop("CLAUDE_CONFIG_DIR", None)
        for _ in range(100):
            if subprocess.run(["xdpyinfo"], env=self.env, capture_output=True).returncode == 0:
                break
            time.sleep(0.1)
        else:
            raise RuntimeError("Xvfb did not start")

    def start(self, argv, **kw):
        p = subprocess.Popen(argv, env=kw.pop("env", self.env), **kw)
        self.procs.append(p)
        return p

    def run(self, *argv):
        return subprocess.run(list(argv), env=self.env, capture_output=True, text=True, check=True).stdout

    def find_window(self, name, timeout=10):
        deadline = time.time() + timeout
        while time.time() < deadline:
            r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], env=self.env,
                               capture_output=True, text=True)
            ids = r.stdout.split()
            if ids:
                return ids[-1]
            time.sleep(0.1)
        raise AssertionError(f"no window named {name!r}")

    def geometry(self, wid):
        out = self.run("xdotool", "getwindowgeometry", wid)
        x, y = map(int, re.search(r"Position: (-?\d+),(-?\d+)", out).groups())
        w, h = map(int, re.search(r"Geometry: (\d+)x(\d+)", out).groups())
        return x, y, w, h

    def bounding_shape(self, wid):
        """(w, h, x, y) of the window's drawn shape, relative to the window."""
        out = self.run("xwininfo", "-shape", "-id", wid)
        m = re.search(r"Window shape extents:\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+)", out)
        return tuple(map(int, m.groups()))

    def screenshot(self, path, crop=None):
        argv = ["import", "-window", "root"]
        if crop:
            argv += ["-crop", crop]
        subprocess.run(argv + [path], env=self.env, check=True)

    def close(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.kill()
                p.wait()
        self.xvfb.kill()
        self.xvfb.wait()
