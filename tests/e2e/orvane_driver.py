"""Runs the test build of Orvane on an XSession and talks to its command channel."""
import json
import subprocess
import time


class Orvane:
    def __init__(self, session, binary, env, stderr=None):
        self.session = session
        self.proc = session.start([binary], env=env, stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=stderr, text=True, bufsize=1)

    def ask(self, command, prefix):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise AssertionError(f"orvane exited (status {self.proc.wait(timeout=5)})")
            if line.startswith(prefix + " "):
                return line[len(prefix) + 1:].strip()

    def texts(self):
        return json.loads(self.ask("texts", "TEXTS"))

    def item(self, name):
        reply = self.ask(f"item {name}", "ITEM")
        return None if reply == "none" else tuple(map(int, reply.split()))

    # The settings window (empty / None while it is not shown).
    def settings_texts(self):
        return json.loads(self.ask("stexts", "STEXTS"))

    def settings_item(self, name):
        reply = self.ask(f"sitem {name}", "ITEM")
        return None if reply == "none" else tuple(map(int, reply.split()))

    def settings_text_item(self, text):
        reply = self.ask(f"stextitem {text}", "ITEM")
        return None if reply == "none" else tuple(map(int, reply.split()))

    def wait_settings(self, predicate, what, timeout=15):
        deadline = time.time() + timeout
        last = None
        while time.time() < deadline:
            last = self.settings_texts()
            if predicate(last):
                return last
            time.sleep(0.2)
        raise AssertionError(f"timed out waiting for {what}; the settings window shows: {last}")

    def stall(self):
        """Starts the stall probe's figures over (see stall_report)."""
        return self.stall_report()

    def stall_report(self):
        """Since the last call, resetting them: the longest event delivery as the
        GUI thread's own time in ms (CPU time, or wall time when it blocked),
        the longest wall-clock gap in its event loop (machine load included),
        and which event was slowest."""
        own, gap, why = self.ask("stall", "STALL").split(" ", 2)
        return float(own), float(gap), why

    # A flow fails when one turn of the GUI thread (its own time, see
    # stall_report) runs longer than this; the goal is one frame, 16 ms, and
    # the figures are printed.
    STALL_LIMIT_MS = 100

    def check_stall(self, flow, limit_ms=STALL_LIMIT_MS):
        """Prints the stall figure of a flow and its slowest event; fails above
        the limit."""
        own, gap, why = self.stall_report()
        print(f"stall probe: {flow}: longest own stall {own:.1f} ms (wall-clock gap {gap:.1f} ms); "
              f"slowest event: {why}")
        if own > limit_ms:
            raise AssertionError(f"{flow}: the GUI thread stalled {own:.1f} ms (limit {limit_ms} ms); "
                                 f"slowest event: {why}")
        return own

    def wait_for(self, predicate, what, timeout=15):
        deadline = time.time() + timeout
        last = None
        while time.time() < deadline:
            last = self.texts()
            if predicate(last):
                return last
            time.sleep(0.2)
        raise AssertionError(f"timed out waiting for {what}; shown: {last}")

    def wait_item(self, name, timeout=10):
        deadline = time.time() + timeout
        while time.time() < deadline:
            rect = self.item(name)
            if rect:
                return rect
            time.sleep(0.2)
        raise AssertionError(f"no visible item {name}")

    def advance(self, seconds):
        """Moves the focus timer's wall clock ahead, as if the time had passed;
        returns how far ahead it now is, in seconds."""
        return float(self.ask(f"advance {seconds}", "ADVANCED"))

    def frames(self):
        """What each frame showed since the last call (see FrameProbe.h)."""
        return json.loads(self.ask("frames", "FRAMES"))

    def set(self, key, value):
        """Writes a setting as the settings window would; returns the stored value."""
        return self.ask(f"set {key} {value}", "SET")

    def toggle_keep_awake(self):
        return self.ask("keepawake", "KEEPAWAKE") == "1"
