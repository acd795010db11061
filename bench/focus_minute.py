#!/usr/bin/env python3
"""CPU the program uses over a collapsed minute with a focus period running,
next to a collapsed minute with the timer idle, in the same run of the same
program: the cost of the once-a-second tick that redraws the clock beside
the island. Prints both, and their difference in % of a core (goal: under
0.2)."""
import argparse
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
from e2e_support import centre, home_env  # noqa: E402
from idle_minute import cpu_seconds  # noqa: E402
from orvane_driver import Orvane  # noqa: E402
from xsession import XSession  # noqa: E402


def span(pid, seconds):
    before = cpu_seconds(pid)
    time.sleep(seconds)
    return cpu_seconds(pid) - before


def click(x, app, name):
    x.run("xdotool", "mousemove", *centre(app.wait_item(name)), "click", "1")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("orvane")
    ap.add_argument("--seconds", type=float, default=60)
    args = ap.parse_args()
    x = XSession()
    try:
        home = tempfile.mkdtemp(prefix="orvane-focus-bench-")
        app = Orvane(x, args.orvane, home_env(x, home))
        pid = app.proc.pid
        app.wait_for(lambda t: "❯" in t, "the island")
        x.run("xdotool", "mousemove", "720", "800")
        time.sleep(3)  # start-up and first passes are not idle

        idle = span(pid, args.seconds)

        # Start a period from the focus tab, then let the island collapse.
        x.run("xdotool", "mousemove", "720", "12")
        app.wait_item("focusTabButton")
        time.sleep(1.0)
        click(x, app, "focusTabButton")
        click(x, app, "startFocusButton")
        app.wait_for(lambda t: "// working" in t, "the running page")
        x.run("xdotool", "mousemove", "720", "800")
        app.wait_for(lambda t: "// working" not in t, "the island to collapse")
        time.sleep(3)  # the collapse animation and the expansion's passes are over
        if app.item("secondEarClock") is None:
            raise RuntimeError("no focus clock beside the collapsed island")

        running = span(pid, args.seconds)
        texts = app.texts()
        diff = 100 * (running - idle) / args.seconds
        print(f"orvane collapsed, focus idle     {idle:6.2f} CPU s over {args.seconds:.0f} s "
              f"({100 * idle / args.seconds:.3f} % of a core)")
        print(f"orvane collapsed, focus running  {running:6.2f} CPU s over {args.seconds:.0f} s "
              f"({100 * running / args.seconds:.3f} % of a core; clock now {texts[-1]})")
        print(f"difference {diff:+.3f} % of a core (goal: under 0.2)")
        print(f"RESULT focus_idle_pct={100 * idle / args.seconds:.3f} "
              f"focus_running_pct={100 * running / args.seconds:.3f} diff_pct={diff:.3f} seconds={args.seconds:.0f}")
    finally:
        x.close()


if __name__ == "__main__":
    main()
