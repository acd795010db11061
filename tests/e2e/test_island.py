"""The real program under Xvfb: the island sits at the top centre, lets clicks
outside it through, grows on hover, shrinks shortly after the pointer leaves,
lets clicks through again where the panel was, and quits on Ctrl+Q."""
import os
import queue
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(__file__))
from e2e_support import expect, home_env, parse_args, write_settings  # noqa: E402
from xsession import XSession  # noqa: E402


def reader(stream, q):
    for line in stream:
        q.put(line.strip())


def main():
    args = parse_args("probe")

    x = XSession()
    try:
        home = os.path.join(args.out, "home")
        # No automatic keep-awake: its side indicator would widen the shape
        # whenever the machine happens to run a dev server.
        write_settings(home, keepAwakeAuto="false")
        env = home_env(x, home)

        probe = x.start([args.probe], stdout=subprocess.PIPE, text=True)
        clicks = queue.Queue()
        threading.Thread(target=reader, args=(probe.stdout, clicks), daemon=True).start()
        expect(clicks.get(timeout=10) == "ready", "click probe did not start")
        time.sleep(0.3)

        # The test build: the real program with its internet endpoints left empty.
        app = x.start([args.orvane], env=env, stdin=subprocess.PIPE)
        wid = x.find_window("^Orvane$")
        time.sleep(1.0)

        # 720 x 520, centred at the top of the 1440-wide screen.
        gx, gy, gw, gh = x.geometry(wid)
        expect((gx, gy, gw, gh) == (360, 0, 720, 520), f"window geometry {(gx, gy, gw, gh)}")

        # Collapsed: 200 + notch width (200) wide, the notch height (32) high.
        w, h, sx, sy = x.bounding_shape(wid)
        expect((w, h) == (400, 32) and (sx, sy) == (160, 0), f"collapsed island {(w, h, sx, sy)}")
        x.screenshot(os.path.join(args.out, "collapsed.png"), "720x520+360+0")

        # A click 5 points below and one 5 points left of the island reach the window beneath.
        for px, py in ((720, 37), (515, 10)):
            x.run("xdotool", "mousemove", str(px), str(py), "click", "1")
            got = clicks.get(timeout=3)
            expect(got == f"press {px} {py}", f"click at {px},{py} did not pass through: {got}")

        # Hover: the island grows to the panel at once.
        x.run("xdotool", "mousemove", "720", "12")
        time.sleep(1.0)
        w, h, _, _ = x.bounding_shape(wid)
        expect(w == 550 and h > 100, f"expanded island {(w, h)}")
        x.screenshot(os.path.join(args.out, "expanded.png"), "720x520+360+0")
        # A click inside the island stays with the island.
        x.run("xdotool", "click", "1")
        time.sleep(0.3)
        expect(clicks.empty(), "a click inside the island passed through")

        # Leave: still open a moment later, collapsed after the 0.22 s delay and the spring.
        x.run("xdotool", "mousemove", "720", "700")
        time.sleep(0.1)
        w, _, _, _ = x.bounding_shape(wid)
        expect(w == 550, f"collapsed before the delay ran out ({w})")
        left = time.time()
        while time.time() - left < 3:
            w, h, _, _ = x.bounding_shape(wid)
            if (w, h) == (400, 32):
                break
            time.sleep(0.03)
        took = time.time() - left + 0.1
        expect((w, h) == (400, 32), f"did not collapse: {(w, h)}")
        expect(0.22 <= took < 1.5, f"collapse took {took:.2f} s")
        print(f"collapsed {took:.2f} s after the pointer left")

        # Clicks pass through again once it has closed, where the open panel
        # was too: the input shape, not only the drawn outline, shrank back.
        time.sleep(0.6)
        while not clicks.empty():
            clicks.get()
        for px, py in ((720, 200), (900, 120), (720, 37), (515, 10)):
            x.run("xdotool", "mousemove", str(px), str(py), "click", "1")
            got = clicks.get(timeout=3)
            expect(got == f"press {px} {py}", f"after closing, click at {px},{py} did not pass through: {got}")

        # Ctrl+Q quits once one of its windows has the keyboard.
        x.run("xdotool", "windowfocus", "--sync", wid)
        x.run("xdotool", "key", "ctrl+q")
        try:
            rc = app.wait(timeout=5)
        except Exception:
            raise AssertionError("Ctrl+Q did not quit")
        expect(rc == 0, f"exit status {rc}")
        print("ok")
    finally:
        x.close()


if __name__ == "__main__":
    main()
