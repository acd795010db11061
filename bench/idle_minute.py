#!/usr/bin/env python3
"""CPU seconds the whole program uses over a collapsed minute on a virtual
display (its own CPU plus that of the children it ran and waited for), next to
the display server's own over the same minute as a yardstick."""
import argparse
import os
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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("orvane")
    ap.add_argument("--seconds", type=float, default=60)
    ap.add_argument("--load", help="bench_portscan binary: hold 400 processes x 200 descriptors meanwhile")
    args = ap.parse_args()
    x = XSession()
    load = None
    try:
        if args.load:
            import subprocess
            load = subprocess.Popen([args.load, "--hold", str(int(args.seconds + 30))],
                                    stdout=subprocess.PIPE, text=True)
            if load.stdout.readline().strip() != "ready":
                raise RuntimeError("load fixture did not start")
        home = "/tmp/orvane-idle-home"
        os.makedirs(home, exist_ok=True)
        app = x.start([args.orvane], env=dict(x.env, HOME=home))
        x.find_window("^Orvane$")
        time.sleep(2)  # start-up and first passes are not idle
        a0, x0 = cpu_seconds(app.pid), cpu_seconds(x.xvfb.pid)
        time.sleep(args.seconds)
        a1, x1 = cpu_seconds(app.pid), cpu_seconds(x.xvfb.pid)
        print(f"orvane collapsed  {a1 - a0:6.2f} CPU s over {args.seconds:.0f} s "
              f"({100 * (a1 - a0) / args.seconds:.2f} % of a core)")
        print(f"Xvfb (yardstick)  {x1 - x0:6.2f} CPU s")
        if load:
            print("(with 400 processes x 200 descriptors held open, some listening)")
        print(f"RESULT idle_cpu_s={a1 - a0:.3f} seconds={args.seconds:.0f} xvfb_cpu_s={x1 - x0:.3f}")
    finally:
        if load:
            load.kill()
            load.wait()
        x.close()


if __name__ == "__main__":
    main()
