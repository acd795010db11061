"""Small helpers the end-to-end tests share: arguments, checks, loopback ports
and servers, a temporary home's environment, and reading colours off
screenshots."""
import argparse
import os
import socket
import subprocess
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


def parse_args(*extra, flags=()):
    """--orvane (the test build) and --out (screenshots, created), plus any
    other required options named in extra and on/off switches named in flags."""
    ap = argparse.ArgumentParser()
    ap.add_argument("--orvane", required=True)
    for name in extra:
        ap.add_argument(f"--{name}", required=True)
    for name in flags:
        ap.add_argument(f"--{name}", action="store_true")
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    return args


def expect(cond, message):
    if not cond:
        raise AssertionError(message)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_port(port, timeout=10):
    """Whether 127.0.0.1:port accepts a connection within the time-out."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=0.2).close()
            return True
        except OSError:
            time.sleep(0.1)
    return False


class QuietHandler(BaseHTTPRequestHandler):
    """A request handler that logs nothing and answers in one call."""

    def log_message(self, *args):
        pass

    def reply(self, status, data, content_type=None):
        self.send_response(status)
        if content_type:
            self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)


class LoopbackServer:
    """A threading HTTP server on 127.0.0.1 (any free port unless given),
    serving from a daemon thread; url is its base address."""

    def __init__(self, handler, port=0):
        self.server = ThreadingHTTPServer(("127.0.0.1", port), handler)
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def home_env(session, home, **extra):
    """The session's environment with HOME (and the config folder under it)
    pointed at a temporary home."""
    return dict(session.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), **extra)


def write_settings(home, **values):
    """The program's settings file in the home's config folder, [General] only."""
    folder = os.path.join(home, ".config", "orvane")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "orvane.ini"), "w") as f:
        f.write("[General]\n" + "".join(f"orvane.{k}={v}\n" for k, v in values.items()))


def centre(rect):
    """The middle of an (x, y, w, h) rectangle, as xdotool arguments."""
    return str(rect[0] + rect[2] // 2), str(rect[1] + rect[3] // 2)


def crop(x, rect, path):
    rx, ry, rw, rh = rect
    x.screenshot(path, f"{rw}x{rh}+{rx}+{ry}")


def _pixels(png):
    """The (r, g, b) of every pixel of the image (ImageMagick's text dump)."""
    out = subprocess.run(["convert", png, "txt:-"], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines()[1:]:
        try:
            r, g, b = (int(v) for v in line.split("(")[1].split(")")[0].split(",")[:3])
        except (IndexError, ValueError):
            continue
        yield r, g, b


def _close(rgb, wanted, tolerance):
    return all(abs(a - b) <= tolerance for a, b in zip(rgb, wanted))


def count_color(png, rgb, tolerance=40):
    """How many pixels of the image are close to rgb."""
    return sum(1 for p in _pixels(png) if _close(p, rgb, tolerance))


def has_color(png, rgb, tolerance=40):
    """Whether any pixel of the image is close to rgb."""
    return any(_close(p, rgb, tolerance) for p in _pixels(png))


def pixel_grid(png):
    """get(x, y) -> (r, g, b) of an image, read once."""
    data = subprocess.run(["convert", png, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    width = int(subprocess.run(["identify", "-format", "%w", png], capture_output=True, text=True,
                               check=True).stdout)
    return lambda x, y: tuple(data[3 * (y * width + x):3 * (y * width + x) + 3])


def blend_share(c, under, over):
    """How much of `over` a pixel holds when it is `over` blended onto `under`
    (0 to 1), or None when it is not such a blend."""
    den = sum((o - u) ** 2 for o, u in zip(over, under))
    if den == 0:
        return None
    a = sum((p - u) * (o - u) for p, u, o in zip(c, under, over)) / den
    residual = max(abs(p - (u + a * (o - u))) for p, u, o in zip(c, under, over))
    return a if residual <= 8 else None
