"""The servers tab end to end: a real node dev server shows in the collapsed
island as "❯ 1" in green; hovering opens the servers tab with its row; a click
unfolds the detail with a QR code of the LAN address; the stop button ends the
server and its row goes away."""
import argparse
import os
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from orvane_driver import Orvane  # noqa: E402
from xsession import XSession  # noqa: E402

SYNTHWAVE_GREEN = (0x05, 0xFF, 0xA1)


def expect(cond, message):
    if not cond:
        raise AssertionError(message)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def has_color(png, rgb, tolerance=40):
    """Whether any pixel of the image is close to rgb (ImageMagick's text dump)."""
    out = subprocess.run(["convert", png, "txt:-"], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines()[1:]:
        try:
            r, g, b = (int(v) for v in line.split("(")[1].split(")")[0].split(",")[:3])
        except (IndexError, ValueError):
            continue
        if all(abs(a - b_) <= tolerance for a, b_ in zip((r, g, b), rgb)):
            return True
    return False


def crop(x, rect, path):
    rx, ry, rw, rh = rect
    x.screenshot(path, f"{rw}x{rh}+{rx}+{ry}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--orvane", required=True)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)

    x = XSession()
    server = None
    try:
        home = tempfile.mkdtemp(prefix="orvane-home-")
        project = os.path.join(tempfile.mkdtemp(prefix="orvane-e2e-"), "shop-frontend")
        os.makedirs(project)
        env = dict(x.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
        app = Orvane(x, args.orvane, env)

        # Dev servers this machine already runs (none on a clean machine) add to the count.
        texts = app.wait_for(lambda t: "❯" in t, "the left ear")
        app.stall()  # start-up (loading the views) is not part of the flow
        before = int(texts[texts.index("❯") + 1])

        port = free_port()
        server = subprocess.Popen(
            ["node", "-e", f"require('http').createServer((q, r) => r.end('ok')).listen({port}, '0.0.0.0')"],
            cwd=project)
        deadline = time.time() + 10
        while time.time() < deadline:
            try:
                socket.create_connection(("127.0.0.1", port), timeout=0.2).close()
                break
            except OSError:
                time.sleep(0.1)

        # Collapsed: the left ear counts the new server (❯ 1 on a clean machine), in green.
        expected = str(before + 1)
        texts = app.wait_for(lambda t: "❯" in t and t[t.index("❯") + 1] == expected,
                             f"the ear to count {expected}", timeout=25)
        ear = app.wait_item("leftEar")
        time.sleep(0.5)
        crop(x, ear, os.path.join(args.out, "servers-collapsed-ear.png"))
        x.screenshot(os.path.join(args.out, "servers-collapsed.png"), "720x520+360+0")
        expect(has_color(os.path.join(args.out, "servers-collapsed-ear.png"), SYNTHWAVE_GREEN),
               "the server count is not green")

        # Hover: the servers tab with the row ":PORT [node]" and the folder name.
        x.run("xdotool", "mousemove", "720", "12")
        texts = app.wait_for(lambda t: f":{port}" in t, "the server row")
        expect("[node]" in texts, f"no [node] kind in {texts}")
        expect("shop-frontend" in texts, f"no folder name in {texts}")
        time.sleep(0.8)
        x.screenshot(os.path.join(args.out, "servers-panel.png"), "720x520+360+0")

        # Click our row (picked by its port: other dev servers of this machine
        # may come first): the detail unfolds with a QR code of the LAN address.
        line = app.wait_item(f"mainLine {port}")
        x.run("xdotool", "mousemove", str(line[0] + 120), str(line[1] + line[3] // 2), "click", "1")
        qr = app.wait_item(f"qrImage {port}")
        time.sleep(0.6)
        x.screenshot(os.path.join(args.out, "servers-row-unfolded.png"), "720x520+360+0")
        qr_png = os.path.join(args.out, "servers-qr.png")
        crop(x, (qr[0] - 8, qr[1] - 8, qr[2] + 16, qr[3] + 16), qr_png)
        subprocess.run(["convert", qr_png, "-scale", "400%", qr_png], check=True)
        decoded = subprocess.run(["zbarimg", "-q", "--raw", qr_png], capture_output=True, text=True).stdout.strip()
        texts = app.texts()
        lan = next((t for t in texts if t.startswith("http://") and t.endswith(f":{port}")), None)
        expect(decoded.startswith("http://") and decoded.endswith(f":{port}"), f"QR decodes to {decoded!r}")
        expect(lan is None or decoded == lan, f"QR {decoded!r} differs from the shown address {lan!r}")

        # Stop: the server process ends and its row goes away.
        stop = app.wait_item(f"stopButton {port}")
        x.run("xdotool", "mousemove", str(stop[0] + stop[2] // 2), str(stop[1] + stop[3] // 2), "click", "1")
        server.wait(timeout=10)
        app.wait_for(lambda t: f":{port}" not in t, "the row to go away")
        app.check_stall("a new server, its row, QR and stop")
        print("ok")
    finally:
        if server and server.poll() is None:
            server.kill()
        x.close()


if __name__ == "__main__":
    main()
