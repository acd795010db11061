"""Every compact mode with the widest values the ears realistically carry,
collapsed and expanded, as screenshots to look at:

- servers: two python processes both listening on the same 100 ports, so the
  left ear counts 200 dev servers and the right one 100 conflicts;
- claude: the usage endpoint on loopback at 100 % with the five-hour window
  resetting in 23:59;
- git: 100 repositories with uncommitted changes, one of them 100 commits
  ahead of its origin and 100 behind.

In claude and git mode the conflicts also light the side indicator beside the
island (keep-awake lights it in every mode), so the screenshots show what it
covers of an ear; each mode runs with the indicator on either side. Screenshots
go to --out as widest-<mode>-<side>-collapsed.png (the top of the screen),
widest-<mode>-<side>-island.png (the island, four times as large) and
widest-<mode>-<side>-expanded.png."""
import datetime
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from e2e_support import (LoopbackServer, QuietHandler, expect, free_port, home_env, parse_args,  # noqa: E402
                         wait_for_port, write_settings)
from orvane_driver import Orvane  # noqa: E402
from xsession import XSession  # noqa: E402

TOKEN = "sk-ant-oat01-e2e-widest"
PORTS = 100
LISTENER = """
import socket, sys, time
socks = []
for port in map(int, sys.argv[1:]):
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEPORT, 1)
    s.bind(("127.0.0.1", port))
    s.listen()
    socks.append(s)
print("listening", flush=True)
time.sleep(3600)
"""


def git(cwd, *args):
    env = dict(os.environ, GIT_AUTHOR_NAME="T", GIT_AUTHOR_EMAIL="t@example.invalid",
               GIT_COMMITTER_NAME="T", GIT_COMMITTER_EMAIL="t@example.invalid", GIT_CONFIG_NOSYSTEM="1")
    subprocess.run(["git", *args], cwd=cwd, env=env, check=True, capture_output=True)


def commits(repo, count, tag):
    for i in range(count):
        git(repo, "commit", "-q", "--allow-empty", "-m", f"{tag} {i}")


def make_repos(root):
    """100 dirty repositories; the first, "big", is 100 ahead and 100 behind."""
    work = os.path.dirname(root)
    origin = os.path.join(work, "big-origin.git")
    git(work, "init", "-q", "--bare", "-b", "main", origin)
    seed = os.path.join(work, "seed")
    os.makedirs(seed)
    git(seed, "init", "-q", "-b", "main")
    commits(seed, 1, "start")
    git(seed, "push", "-q", origin, "main")
    git(root, "clone", "-q", origin, "big")
    big = os.path.join(root, "big")
    commits(seed, 100, "upstream")
    git(seed, "push", "-q", origin, "main")
    commits(big, 100, "local")
    git(big, "fetch", "-q")
    # The other 99: copies of one small repository, each with an untracked file.
    template = os.path.join(work, "template")
    os.makedirs(template)
    git(template, "init", "-q", "-b", "main")
    commits(template, 1, "start")
    for i in range(99):
        shutil.copytree(template, os.path.join(root, f"repo{i:02d}"))
    for name in os.listdir(root):
        with open(os.path.join(root, name, "scratch.txt"), "w") as f:
            f.write("not yet added")


class UsageEndpoint(LoopbackServer):
    def __init__(self, body):
        class Handler(QuietHandler):
            def do_GET(self):
                good = self.headers.get("Authorization") == f"Bearer {TOKEN}"
                self.reply(200 if good else 401, json.dumps(body).encode() if good else b"{}", "application/json")

        super().__init__(Handler)


def iso(moment):
    return moment.strftime("%Y-%m-%dT%H:%M:%S.") + f"{moment.microsecond // 1000:03d}Z"


def write_login(home):
    claude = os.path.join(home, ".claude")
    os.makedirs(claude, exist_ok=True)
    expires = int((datetime.datetime.now() + datetime.timedelta(hours=8)).timestamp() * 1000)
    with open(os.path.join(claude, ".credentials.json"), "w") as f:
        json.dump({"claudeAiOauth": {"accessToken": TOKEN, "expiresAt": expires}}, f)


def shoot(x, app, out, name, ready, what):
    """Collapsed (whole top and the island enlarged), then expanded."""
    texts = app.wait_for(ready, what, timeout=60)
    time.sleep(1.0)
    x.screenshot(os.path.join(out, f"widest-{name}-collapsed.png"), "720x120+360+0")
    island = os.path.join(out, f"widest-{name}-island.png")
    x.screenshot(island, "520x40+460+0")
    subprocess.run(["convert", island, "-scale", "400%", island], check=True)
    x.run("xdotool", "mousemove", "720", "12")
    time.sleep(1.5)
    x.screenshot(os.path.join(out, f"widest-{name}-expanded.png"), "720x520+360+0")
    x.run("xdotool", "mousemove", "720", "700")
    time.sleep(1.0)
    return texts


def main():
    args = parse_args()
    x = XSession()
    listeners = []
    endpoint = None
    try:
        ports = []
        while len(ports) < PORTS:
            p = free_port()
            if p not in ports:
                ports.append(p)
        for _ in range(2):
            proc = subprocess.Popen([sys.executable, "-c", LISTENER, *map(str, ports)],
                                    stdout=subprocess.PIPE, text=True, cwd=tempfile.gettempdir())
            expect(proc.stdout.readline().strip() == "listening", "a listener did not start")
            listeners.append(proc)
        expect(wait_for_port(ports[-1]), "the shared ports do not answer")

        now = datetime.datetime.now(datetime.timezone.utc)
        endpoint = UsageEndpoint({"five_hour": {"utilization": 100.0,
                                                "resets_at": iso(now + datetime.timedelta(hours=23, minutes=59,
                                                                                          seconds=55))},
                                  "seven_day": {"utilization": 100.0, "resets_at": None}})
        work = tempfile.mkdtemp(prefix="orvane-e2e-")
        root = os.path.join(work, "projects")
        os.makedirs(root)
        make_repos(root)

        modes = [
            ("servers", lambda t: "❯" in t and t[t.index("❯") + 1].isdigit() and int(t[t.index("❯") + 1]) >= 2 * PORTS and "100" in t,
             "❯ 200 and ⚠ 100"),
            ("claude", lambda t: "100%" in t and "· 23:59" in t, "100% · 23:59"),
            # Repositories of other dev servers running on this machine add to the count.
            ("git", lambda t: "↓100" in t and "100" in t and any(v.isdigit() and int(v) >= 100 for v in t[:3]),
             "100 repositories, ↑ 100 ↓100"),
        ]
        for (mode, ready, what), side in [(m, s) for m in modes for s in ("left", "right")]:
            home = tempfile.mkdtemp(prefix="orvane-home-")
            write_login(home)
            # A list of one is read as a plain string: name a second (missing) folder.
            write_settings(home, compactMode=mode, secondEarSide=side, gitFolders=f"{root}, {os.path.join(work, 'missing')}")
            env = home_env(x, home, ORVANE_E2E_CLAUDE_API=endpoint.url,
                           DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/orvane-e2e-bus")
            app = Orvane(x, args.orvane, env)
            try:
                texts = shoot(x, app, args.out, f"{mode}-{side}", ready, what)
                print(mode, side, texts[:12])
            finally:
                app.proc.terminate()
                app.proc.wait(timeout=10)
        print("ok")
    finally:
        for proc in listeners:
            proc.kill()
        if endpoint:
            endpoint.close()
        x.close()


if __name__ == "__main__":
    main()
