#!/usr/bin/env python3
"""CPU seconds the whole program uses over a collapsed minute on a virtual
display (its own CPU plus that of the children it ran and waited for), next to
the display server's own over the same minute as a yardstick.

With --churn (needs --load), one run measures four spans one after another on
the same program and the same load: collapsed and expanded, each first with
the load still (the steady-state baseline) and then with one of its
processes re-creating its listener every 2 s, and prints each span's CPU next
to its baseline."""
import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
from xsession import XSession  # noqa: E402

TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # utime, stime, cutime, cstime are fields 14-17 (1-based) of the whole line.
    return sum(int(v) for v in fields[11:15]) / TICK


def span(app, x, seconds):
    a0, x0 = cpu_seconds(app.pid), cpu_seconds(x.xvfb.pid)
    time.sleep(seconds)
    return cpu_seconds(app.pid) - a0, cpu_seconds(x.xvfb.pid) - x0


def tell(load, line):
    load.stdin.write(line + "\n")
    load.stdin.flush()
    if load.stdout.readline().strip() != line:
        raise RuntimeError(f"load fixture did not take {line!r}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("orvane")
    ap.add_argument("--seconds", type=float, default=60)
    ap.add_argument("--load", help="bench_portscan binary: hold 400 processes x 200 descriptors meanwhile")
    ap.add_argument("--churn", action="store_true",
                    help="with --load: collapsed and expanded, still and with a listener re-created every 2 s")
    args = ap.parse_args()
    if args.churn and not args.load:
        ap.error("--churn needs --load")
    x = XSession()
    load = None
    try:
        if args.load:
            spans = 4 if args.churn else 1
            load = subprocess.Popen([args.load, "--hold", str(int(spans * (args.seconds + 5) + 30))],
                                    stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
            if load.stdout.readline().strip() != "ready":
                raise RuntimeError("load fixture did not start")
        home = "/tmp/orvane-idle-home"
        os.makedirs(home, exist_ok=True)
        app = x.start([args.orvane], env=dict(x.env, HOME=home))
        wid = x.find_window("^Orvane$")
        time.sleep(2)  # start-up and first passes are not idle
        if not args.churn:
            a, xv = span(app, x, args.seconds)
            print(f"orvane collapsed  {a:6.2f} CPU s over {args.seconds:.0f} s "
                  f"({100 * a / args.seconds:.2f} % of a core)")
            print(f"Xvfb (yardstick)  {xv:6.2f} CPU s")
            if load:
                print("(with 400 processes x 200 descriptors held open, some listening)")
            print(f"RESULT idle_cpu_s={a:.3f} seconds={args.seconds:.0f} xvfb_cpu_s={xv:.3f}")
            return

        results = {}
        for state in ("collapsed", "expanded"):
            if state == "expanded":
                collapsed_height = x.bounding_shape(wid)[1]
                x.run("xdotool", "mousemove", "720", "12")
                time.sleep(2)  # the expansion and its extra pass are not steady
                if x.bounding_shape(wid)[1] <= collapsed_height:
                    raise RuntimeError("the island did not expand under the pointer")
            for mode in ("steady", "churn"):
                tell(load, "churn" if mode == "churn" else "still")
                if mode == "churn":
                    time.sleep(3)  # the first re-created listener is in place
                results[state, mode] = span(app, x, args.seconds)
        print(f"orvane on 400 processes x 200 descriptors, {args.seconds:.0f} s per span "
              "(churn: one listener re-created every 2 s)")
        line = []
        for state in ("collapsed", "expanded"):
            steady, churn = results[state, "steady"][0], results[state, "churn"][0]
            ratio = churn / steady if steady > 0 else float("inf")
            print(f"  {state:9}  steady {100 * steady / args.seconds:5.2f} % of a core   "
                  f"churn {100 * churn / args.seconds:5.2f} %   churn/steady {ratio:5.2f}   "
                  f"(Xvfb {results[state, 'churn'][1]:.2f} CPU s)")
            line.append(f"{state}_steady_pct={100 * steady / args.seconds:.3f} "
                        f"{state}_churn_pct={100 * churn / args.seconds:.3f} {state}_ratio={ratio:.2f}")
        print("RESULT " + " ".join(line) + f" seconds={args.seconds:.0f}")
    finally:
        if load:
            load.kill()
            load.wait()
        x.close()


if __name__ == "__main__":
    main()
