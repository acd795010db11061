"""The real program under Xvfb: the island sits at the top centre, lets clicks
outside it through, grows on hover, shrinks shortly after the pointer leaves,
lets clicks through again where the panel was, and quits on Ctrl+Q. The side
indicator, in each style and on each side, is clipped to its outline on a bare
X server and blends at its edges under a compositing manager (--picom); frame
by frame, expanding, collapsing and the indicator's return cut no text at the
island's edge, never show the indicator as an empty box, and never hold input
or drawn regions the frame does not draw."""
import os
import queue
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(__file__))
from e2e_support import blend_share, expect, home_env, parse_args, pixel_grid, write_settings  # noqa: E402
from orvane_driver import Orvane  # noqa: E402
from xsession import XSession  # noqa: E402


def reader(stream, q):
    for line in stream:
        q.put(line.strip())


DESKTOP = (0x6B, 0x72, 0x80)  # the click probe's grey, standing in for the desktop


def check_frames(report, flow, least=5):
    """A flow's frames: enough of them to be an animation, and none faulty."""
    print(f"{flow}: {report['frames']} frames")
    expect(report["frames"] >= least, f"{flow}: only {report['frames']} frames")
    for fault in ("cut", "emptyBox", "undrawn"):
        expect(not report[fault], f"{flow}: {fault} in {len(report[fault])} frames, first {report[fault][:3]}")


def check_indicator(x, app, style, side, composited, out):
    """The indicator's outer bottom corner: the desktop shows just outside its
    outline; composited, its rounded edge blends into the desktop, bare it is
    clipped without blending (no translucency to show)."""
    rect = app.item("topEar" if style == "badge" else "behindEar")
    expect(rect is not None, f"{style}/{side}: no side indicator")
    rx, ry, rw, rh = rect
    png = os.path.join(out, f"indicator-{style}-{side}-{'picom' if composited else 'bare'}.png")
    pad = 12
    x.screenshot(png, f"{rw + 2 * pad}x{rh + 2 * pad}+{rx - pad}+{max(ry - pad, 0)}")
    get = pixel_grid(png)
    oy = min(ry, pad)
    # The outer bottom corner pixel, and a step at a time inwards and up.
    cx = pad + (rw - 1 if side == "right" else 0)
    cy = oy + rh - 1
    step = -1 if side == "right" else 1
    corner = get(cx, cy)
    expect(max(abs(a - b) for a, b in zip(corner, DESKTOP)) <= 6,
           f"{style}/{side}: the corner outside the outline is {corner}, not the desktop")
    # The notch outlines' bodies sit inside their flaring top corners.
    bx = cx + {"badge": 9, "notch": 6, "island": 0}[style] * step
    square = [get(bx + dx * step, cy - dy) for dx in range(10) for dy in range(10)]
    # Its fill: the commonest colour of the corner that is not the desktop's.
    inside = [c for c in square if max(abs(a - b) for a, b in zip(c, DESKTOP)) > 30]
    expect(len(inside) > 20, f"{style}/{side}: no indicator drawn in its corner")
    fill = max(set(inside), key=inside.count)
    blends = [a for c in square if (a := blend_share(c, DESKTOP, fill)) is not None and 0.1 < a < 0.6]
    if composited:
        expect(blends, f"{style}/{side}: its edge does not blend into the desktop")
    else:
        expect(not blends, f"{style}/{side}: half-transparent edge pixels without a compositor: {blends}")


def main():
    args = parse_args("probe", flags=("picom",))

    x = XSession()
    try:
        if args.picom:
            # A compositing manager on the same display, plain: no shadows, no fades.
            x.start(["picom", "--backend", "xrender", "--config", "/dev/null"],
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(1.0)  # it owns the display's compositing selection well before this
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
        orvane = Orvane(x, args.orvane, env)
        app = orvane.proc
        wid = x.find_window("^Orvane$")
        time.sleep(1.0)

        # 720 x 520, centred at the top of the 1440-wide screen.
        gx, gy, gw, gh = x.geometry(wid)
        expect((gx, gy, gw, gh) == (360, 0, 720, 520), f"window geometry {(gx, gy, gw, gh)}")

        # Collapsed: 200 + notch width (200) wide, the notch height (32) high;
        # without a compositor the window is clipped to it.
        expect(orvane.item("island") == (520, 0, 400, 32), f"collapsed island {orvane.item('island')}")
        if not args.picom:
            w, h, sx, sy = x.bounding_shape(wid)
            expect((w, h) == (400, 32) and (sx, sy) == (160, 0), f"collapsed island {(w, h, sx, sy)}")
        x.screenshot(os.path.join(args.out, "collapsed.png"), "720x520+360+0")

        # A click 5 points below and one 5 points left of the island reach the window beneath.
        for px, py in ((720, 37), (515, 10)):
            x.run("xdotool", "mousemove", str(px), str(py), "click", "1")
            got = clicks.get(timeout=3)
            expect(got == f"press {px} {py}", f"click at {px},{py} did not pass through: {got}")

        # Hover: the island grows to the panel at once, its content with it.
        orvane.frames()
        x.run("xdotool", "mousemove", "720", "12")
        for _ in range(30):
            time.sleep(0.1)
            _, _, w, h = orvane.item("island")
            if w == 550 and h > 100:
                break
        expect(w == 550 and h > 100, f"expanded island {(w, h)}")
        time.sleep(0.3)
        check_frames(orvane.frames(), "expand")
        x.screenshot(os.path.join(args.out, "expanded.png"), "720x520+360+0")
        # A click inside the island stays with the island.
        x.run("xdotool", "click", "1")
        time.sleep(0.3)
        expect(clicks.empty(), "a click inside the island passed through")

        # Leave: still open a moment later, collapsed after the 0.22 s delay and the spring.
        x.run("xdotool", "mousemove", "720", "700")
        time.sleep(0.1)
        _, _, w, _ = orvane.item("island")
        expect(w == 550, f"collapsed before the delay ran out ({w})")
        left = time.time()
        while time.time() - left < 3:
            _, _, w, h = orvane.item("island")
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
        check_frames(orvane.frames(), "collapse")

        # The side indicator (keep-awake by hand), in every style and on both sides.
        expect(orvane.toggle_keep_awake(), "keep-awake did not turn on")
        for style in ("badge", "notch", "island"):
            for side in ("left", "right"):
                orvane.set("secondEarStyle", style)
                orvane.set("secondEarSide", side)
                time.sleep(0.6)
                check_indicator(x, orvane, style, side, args.picom, args.out)
        check_frames(orvane.frames(), "the indicator's styles and sides", least=1)

        # Hover hides it at once; 0.43 s after the collapse it slides out of the
        # island's side (outwards, from under the island's edge) and stays.
        for style, side in (("notch", "right"), ("badge", "left")):
            orvane.set("secondEarStyle", style)
            orvane.set("secondEarSide", side)
            time.sleep(0.5)
            orvane.frames()
            x.run("xdotool", "mousemove", "720", "12")
            time.sleep(1.0)
            x.run("xdotool", "mousemove", "720", "700")
            time.sleep(1.6)
            report = orvane.frames()
            check_frames(report, f"{style}/{side}: expand, collapse and return")
            side_frames = report["side"]
            expect(side_frames and not any(f[0] for f in side_frames),
                   f"{style}/{side}: drawn while the island was open: {[f for f in side_frames if f[0]][:3]}")
            xs = [f[1] for f in side_frames]
            outward = xs == sorted(xs) if side == "right" else xs == sorted(xs, reverse=True)
            expect(len(set(xs)) > 2 and outward, f"{style}/{side}: did not slide outwards: {xs}")
            expect(orvane.item("topEar" if style == "badge" else "behindEar") is not None,
                   f"{style}/{side}: did not come back")
        orvane.set("secondEarStyle", "badge")
        orvane.set("secondEarSide", "left")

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
