"""The network tab end to end, against a local stand-in for the public-address
and speed-test services: clicking the tab shows the addresses and the speed
section; pressing "run" shows "testing…" and three dashes at once, the figures
and the live graph move while the transfers run, and the result stays with
both curves and the legend. Screenshots go into the output folder."""
import http.server
import math
import os
import subprocess
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(__file__))
from orvane_driver import Orvane  # noqa: E402
from e2e_support import (LoopbackServer, centre, crop, expect, free_port, has_color,  # noqa: E402
                         home_env, parse_args)
from xsession import XSession  # noqa: E402

SYNTHWAVE_GREEN = (0x05, 0xFF, 0xA1)
SYNTHWAVE_CYAN = (0x05, 0xD9, 0xE8)
PUBLIC_ADDRESS = "203.0.113.7"
PING_DELAY = 1.0  # s per latency request: the ping phase (three of them) stays long enough to look at
# Transfers speed up steadily, like a connection that warms up, so the
# averaged rates keep climbing: (bytes per second at the start, gain per second).
# 50 MB down take about 4.5 s, 20 MB up about 4 s.
DOWNLOAD_RAMP = (2_000_000, 4_000_000)
UPLOAD_RAMP = (1_000_000, 2_000_000)
PANEL = "720x700+360+0"


def due(done, ramp):
    """Seconds after the start at which `done` bytes are due at a rate of
    r0 + gain * t: the root of r0 * t + gain * t^2 / 2 = done."""
    r0, gain = ramp
    return (math.sqrt(r0 * r0 + 2 * gain * done) - r0) / gain


class SpeedService(http.server.BaseHTTPRequestHandler):
    """GET / answers the caller's address; GET /__down?bytes=N streams N zero
    bytes along DOWNLOAD_RAMP; POST /__up reads its body along UPLOAD_RAMP."""
    protocol_version = "HTTP/1.1"
    chunk = 64 * 1024

    def log_message(self, *args):
        pass

    def answer(self, body=b"", length=None):
        self.send_response(200)
        self.send_header("Content-Type", "text/plain" if body else "application/octet-stream")
        self.send_header("Content-Length", str(len(body) if length is None else length))
        self.end_headers()
        if body:
            self.wfile.write(body)

    def do_GET(self):
        url = urllib.parse.urlparse(self.path)
        if url.path == "/":
            self.answer(PUBLIC_ADDRESS.encode() + b"\n")
            return
        if url.path != "/__down":
            self.send_error(404)
            return
        size = int(urllib.parse.parse_qs(url.query).get("bytes", ["0"])[0])
        if size == 0:
            time.sleep(PING_DELAY)
            self.answer(length=0)
            return
        self.answer(length=size)
        zeros = bytes(self.chunk)
        start, sent = time.monotonic(), 0
        try:
            while sent < size:
                n = min(self.chunk, size - sent)
                self.wfile.write(zeros[:n])
                sent += n
                ahead = due(sent, DOWNLOAD_RAMP) - (time.monotonic() - start)
                if ahead > 0:
                    time.sleep(ahead)
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True

    def do_POST(self):
        if self.path != "/__up":
            self.send_error(404)
            return
        size = int(self.headers.get("Content-Length", "0"))
        start, read = time.monotonic(), 0
        while read < size:
            data = self.rfile.read(min(self.chunk, size - read))
            if not data:
                self.close_connection = True
                return
            read += len(data)
            ahead = due(read, UPLOAD_RAMP) - (time.monotonic() - start)
            if ahead > 0:
                time.sleep(ahead)
        self.answer(length=0)


def speed_figures(texts):
    """(download, upload, latency) as the speed row shows them, or None while
    the row is hidden. Each figure is drawn one character per item, so the
    characters between a metric's symbol and its unit are joined."""
    if "SPEED TEST" not in texts:
        return None
    rest = texts[texts.index("SPEED TEST"):]
    figures = []
    for glyph, unit in (("arrow_downward", "Mbps"), ("arrow_upward", "Mbps"), ("bolt", "ms")):
        if glyph not in rest:
            return None
        start = rest.index(glyph) + 1
        if unit not in rest[start:]:
            return None
        end = rest.index(unit, start)
        figures.append("".join(rest[start:end]))
        rest = rest[end + 1:]
    return tuple(figures)


def settled_item(app, name, timeout=10):
    """The item's rectangle once it stays put (the panel springs open)."""
    deadline = time.time() + timeout
    last = app.wait_item(name, timeout)
    while time.time() < deadline:
        time.sleep(0.25)
        rect = app.wait_item(name, timeout)
        if rect == last:
            return rect
        last = rect
    raise AssertionError(f"{name} keeps moving")


def main():
    args = parse_args()

    port = free_port()
    service = LoopbackServer(SpeedService, port)

    x = XSession()
    try:
        home = tempfile.mkdtemp(prefix="orvane-home-")
        env = home_env(x, home, ORVANE_E2E_PUBLICIP_URL=f"http://127.0.0.1:{port}/",
                       ORVANE_E2E_SPEEDTEST_URL=f"http://127.0.0.1:{port}")
        app = Orvane(x, args.orvane, env)
        app.wait_for(lambda t: "❯" in t, "the island")
        app.stall()  # start-up (loading the views) is not part of the flow

        # Hover, then click the network tab.
        x.run("xdotool", "mousemove", "720", "12")
        tab = settled_item(app, "networkTabButton")
        x.run("xdotool", "mousemove", *centre(tab), "click", "1")
        texts = app.wait_for(lambda t: "SPEED TEST" in t and PUBLIC_ADDRESS in t, "the network tab")
        for shown in ("NETWORK", "public ip", "host", "run", "measure your connection ↑"):
            expect(shown in texts, f"no {shown!r} in {texts}")
        expect(speed_figures(texts) is None, f"figures before any run: {texts}")
        host = settled_item(app, "hostRow")
        x.run("xdotool", "mousemove", str(host[0] + 20), str(host[1] + host[3] // 2))
        time.sleep(0.8)
        x.screenshot(os.path.join(args.out, "network-panel.png"), PANEL)

        # Run: "testing…" and three dashes at once, the latency in front.
        run = settled_item(app, "runSpeedTestButton")
        x.run("xdotool", "mousemove", *centre(run), "click", "1")
        texts = app.wait_for(lambda t: "testing…" in t, "testing…", timeout=2)
        expect(speed_figures(texts) == ("—", "—", "—"), f"figures at the start: {speed_figures(texts)}")
        expect(app.item("runSpinner") is not None, "no spinner in the run button")
        expect("measure your connection ↑" not in texts, "the hint stays during a run")
        x.run("xdotool", "mousemove", str(host[0] + 20), str(host[1] + host[3] // 2))
        time.sleep(0.3)
        x.screenshot(os.path.join(args.out, "network-run-started.png"), PANEL)

        # The transfers: the figures move and the live graph shows.
        # Two crops of the download graph a second apart show that it moves.
        samples, shots, graphs = [], set(), []
        deadline = time.time() + 60
        while time.time() < deadline:
            texts = app.texts()
            if "testing…" not in texts:
                break
            figures = speed_figures(texts)
            if figures:
                samples.append(figures)
            live = app.item("liveGraph")
            if live and figures:
                phase = "download" if figures[1] == "—" else "upload"
                if phase not in shots and len(samples) > 4:
                    x.screenshot(os.path.join(args.out, f"network-run-{phase}.png"), PANEL)
                    shots.add(phase)
                if phase == "download" and len(graphs) < 2 and (not graphs or time.time() - graphs[-1][0] > 1):
                    path = os.path.join(args.out, f"network-live-graph-{len(graphs) + 1}.png")
                    crop(x, live, path)
                    graphs.append((time.time(), path))
            time.sleep(0.35)
        else:
            raise AssertionError("the run did not end")

        downloads = {s[0] for s in samples if s[0] != "—"}
        uploads = {s[1] for s in samples if s[1] != "—"}
        expect(len(downloads) >= 3, f"the download figure did not move: {samples}")
        expect(len(uploads) >= 2, f"the upload figure did not move: {samples}")
        expect(len(graphs) == 2, "no live graph during the download")
        changed = subprocess.run(["compare", "-metric", "AE", graphs[0][1], graphs[1][1], "null:"],
                                 capture_output=True, text=True).stderr.split()[0]
        expect(float(changed) > 0, "the live graph did not move")
        expect(any(s[2] != "—" for s in samples), f"no latency measured: {samples}")

        # The result stays: figures, both curves and the legend.
        texts = app.wait_for(lambda t: "run" in t and "download" in t and "upload" in t, "the result")
        final = speed_figures(texts)
        expect(final and all(f.isdigit() for f in final), f"result figures: {final}")
        expect(int(final[2]) >= int(PING_DELAY * 1000) - 50, f"latency {final[2]} ms below the server's delay")
        graph = app.wait_item("resultGraph")
        expect(app.item("liveGraph") is None, "the live graph stays after the run")
        time.sleep(0.8)
        x.screenshot(os.path.join(args.out, "network-result.png"), PANEL)
        graph_png = os.path.join(args.out, "network-result-graph.png")
        crop(x, graph, graph_png)
        expect(has_color(graph_png, SYNTHWAVE_GREEN, 24), "no download curve in the result graph")
        expect(has_color(graph_png, SYNTHWAVE_CYAN, 24), "no upload curve in the result graph")
        app.check_stall("network tab and a speed test")
        print("ok")
    finally:
        x.close()
        service.close()


if __name__ == "__main__":
    main()
