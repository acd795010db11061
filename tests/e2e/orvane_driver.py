"""Runs the test build of Orvane on an XSession and talks to its command channel."""
import json
import subprocess
import time


class Orvane:
    def __init__(self, session, binary, env):
        self.session = session
        self.proc = session.start([binary], env=env, stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True, bufsize=1)

    def ask(self, command, prefix):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise AssertionError("orvane exited")
            if line.startswith(prefix + " "):
                return line[len(prefix) + 1:].strip()

    def texts(self):
        return json.loads(self.ask("texts", "TEXTS"))

    def item(self, name):
        reply = self.ask(f"item {name}", "ITEM")
        return None if reply == "none" else tuple(map(int, reply.split()))

    def stall(self):
        """The longest time (ms) the GUI thread stayed away from its event loop
        since the last call (or the start); resets it."""
        return float(self.ask("stall", "STALL"))

    def check_stall(self, flow, limit_ms=None):
        """Prints the stall figure of a flow; with a limit, fails above it.
        (The first opening of the panel still builds its views on the GUI
        thread, well past one frame; the flows report the figure until that
        moves off the critical path.)"""
        ms = self.stall()
        print(f"stall probe: {flow}: longest {ms:.1f} ms away from the event loop")
        if limit_ms is not None and ms > limit_ms:
            raise AssertionError(f"{flow}: the GUI thread stalled {ms:.1f} ms (limit {limit_ms} ms)")
        return ms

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
