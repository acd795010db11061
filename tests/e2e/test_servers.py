"""The servers tab end to end: a real node dev server shows in the collapsed
island as "❯ 1" in green; hovering opens the servers tab with its row; a click
unfolds the detail with a QR code of the LAN address; the stop button ends the
server and its row goes away."""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from e2e_support import centre, crop, expect, free_port, has_color, home_env, parse_args, wait_for_port  # noqa: E402
from orvane_driver import Orvane  # noqa: E402
from xsession import XSession  # noqa: E402

SYNTHWAVE_GREEN = (0x05, 0xFF, 0xA1)


def main():
    args = parse_args()

    x = XSession()
    server = None
    try:
        home = tempfile.mkdtemp(prefix="orvane-home-")
        project = os.path.join(tempfile.mkdtemp(prefix="orvane-e2e-"), "shop-frontend")
        os.makedirs(project)
        env = home_env(x, home)
        app = Orvane(x, args.orvane, env)

        # Dev servers this machine already runs (none on a clean machine) add to the count.
        texts = app.wait_for(lambda t: "❯" in t, "the left ear")
        app.stall()  # start-up (loading the views) is not part of the flow
        before = int(texts[texts.index("❯") + 1])

        port = free_port()
        server = subprocess.Popen(
            ["node", "-e", f"require('http').createServer((q, r) => r.end('ok')).listen({port}, '0.0.0.0')"],
            cwd=project)
        wait_for_port(port)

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
        x.run("xdotool", "mousemove", *centre(stop), "click", "1")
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
