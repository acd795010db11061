#!/usr/bin/env python3
"""Hover -> first expanded frame: the time from the island deciding to open
(the pointer arrived) to the first frame of that window, over repeated
openings, next to the same figure for closing (a redraw of the collapsed
island, the baseline) in the same run. The first opening, which builds the
panel's views, is reported on its own."""
import argparse
import json
import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
from orvane_driver import Orvane  # noqa: E402
from xsession import XSession  # noqa: E402


def flips(app):
    return json.loads(app.ask("flips", "FLIPS"))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("orvane")
    ap.add_argument("--rounds", type=int, default=15)
    args = ap.parse_args()

    x = XSession()
    try:
        home = tempfile.mkdtemp(prefix="orvane-bench-")
        env = dict(x.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
        app = Orvane(x, args.orvane, env)
        app.wait_for(lambda t: "❯" in t, "the island")
        time.sleep(1.0)
        flips(app)

        def cycle():
            x.run("xdotool", "mousemove", "720", "12")
            app.wait_item("serversTabButton")
            time.sleep(0.8)
            x.run("xdotool", "mousemove", "720", "700")
            time.sleep(1.0)

        cycle()
        first = flips(app)
        for _ in range(args.rounds):
            cycle()
        rest = flips(app)
        expand, collapse = rest["expand"], rest["collapse"]
        if not expand or not collapse:
            raise AssertionError(f"no frames timed: {rest}")
        e, c = statistics.median(expand), statistics.median(collapse)
        print(f"first opening (builds the panel): {first['expand'][0]:.1f} ms to its first frame")
        print(f"opening, median of {len(expand)}: {e:.1f} ms (max {max(expand):.1f})")
        print(f"closing (baseline), median of {len(collapse)}: {c:.1f} ms (max {max(collapse):.1f})")
        print(f"opening / closing: {e / c:.2f}")
    finally:
        x.close()


if __name__ == "__main__":
    main()
