"""The git tab end to end, with real repositories in a temporary project
folder, a node server running inside one of them and GitHub's API served on
loopback:

- compact mode "git": the collapsed island counts the repositories needing
  attention and the unpushed commits;
- the tab lists the active repository first (green dot), the dirty one that
  is ahead, and the one whose run failed (red badge; the passing one green);
- typing in the filter narrows the list; unfolding the failed one shows the
  job and step that failed;
- "Open in editor" starts the code editor's desktop entry (a stand-in in the
  test's XDG data folder) with the repository's folder;
- the token never shows up in the program's output or its files.

Screenshots go to --out."""
import datetime
import json
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from e2e_support import (LoopbackServer, QuietHandler, centre, count_color, crop, expect, free_port,  # noqa: E402
                         home_env, parse_args, wait_for_port, write_settings)
from orvane_driver import Orvane  # noqa: E402


class RecordingOrvane(Orvane):
    """The test build with its error stream in a file and every line of its
    output kept, so the test can look for the token in both."""

    def __init__(self, session, binary, env, errors):
        self.session = session
        self.lines = []
        self.proc = session.start([binary], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=errors, text=True, bufsize=1)
        read = self.proc.stdout.readline

        class Tap:
            def readline(_self):
                line = read()
                self.lines.append(line)
                return line
        self._tap = Tap()

    def ask(self, command, prefix):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()
        while True:
            line = self._tap.readline()
            if not line:
                raise AssertionError(f"orvane exited (status {self.proc.wait(timeout=5)})")
            if line.startswith(prefix + " "):
                return line[len(prefix) + 1:].strip()
from xsession import XSession  # noqa: E402

SYNTHWAVE_RED = (0xFE, 0x44, 0x50)
SYNTHWAVE_GREEN = (0x05, 0xFF, 0xA1)
TOKEN = "ghp_e2eTokenThatMustNeverLeak0000"


def git(cwd, *args):
    env = dict(os.environ, GIT_AUTHOR_NAME="T", GIT_AUTHOR_EMAIL="t@example.invalid",
               GIT_COMMITTER_NAME="T", GIT_COMMITTER_EMAIL="t@example.invalid", GIT_CONFIG_NOSYSTEM="1")
    subprocess.run(["git", *args], cwd=cwd, env=env, check=True, capture_output=True)


def make_repos(root):
    """site (GitHub, passing), web (GitHub, failed run), api (dirty, one
    commit ahead of its origin), and two quiet ones, docs and tools."""
    origin = os.path.join(os.path.dirname(root), "api-origin.git")
    git(os.path.dirname(root), "init", "-q", "--bare", "-b", "main", origin)
    for name in ["site", "web", "docs", "tools", "api-seed"]:
        path = os.path.join(root if name != "api-seed" else os.path.dirname(root), name)
        os.makedirs(path)
        git(path, "init", "-q", "-b", "main")
        with open(os.path.join(path, "README"), "w") as f:
            f.write(name)
        git(path, "add", "-A")
        git(path, "commit", "-q", "-m", f"start {name}")
    git(os.path.join(root, "site"), "remote", "add", "origin", "git@github.com:octo/site.git")
    git(os.path.join(root, "web"), "remote", "add", "origin", "https://github.com/octo/web.git")
    seed = os.path.join(os.path.dirname(root), "api-seed")
    git(seed, "push", "-q", origin, "main")
    git(root, "clone", "-q", origin, "api")
    api = os.path.join(root, "api")
    with open(os.path.join(api, "local.txt"), "w") as f:
        f.write("local")
    git(api, "add", "-A")
    git(api, "commit", "-q", "-m", "local work")
    with open(os.path.join(api, "scratch.txt"), "w") as f:
        f.write("not yet added")
    os.makedirs(os.path.join(root, "site", "src"))


class GitHubStandIn(LoopbackServer):
    """The runs of octo/site (passing) and octo/web (failed, with its jobs)."""

    def __init__(self):
        self.auth = []
        updated = (datetime.datetime.now(datetime.timezone.utc) - datetime.timedelta(minutes=5))
        updated = updated.strftime("%Y-%m-%dT%H:%M:%SZ")

        def run(run_id, conclusion):
            return {"workflow_runs": [{
                "id": run_id, "status": "completed", "conclusion": conclusion, "name": "CI",
                "run_number": run_id, "updated_at": updated,
                "html_url": f"https://github.com/octo/x/actions/runs/{run_id}",
                "head_commit": {"message": "Ship it"}}]}

        routes = {
            "/repos/octo/site/actions/runs": run(41, "success"),
            "/repos/octo/web/actions/runs": run(42, "failure"),
            "/repos/octo/web/actions/runs/42/jobs": {"jobs": [
                {"name": "build", "conclusion": "failure", "steps": [
                    {"name": "Checkout", "conclusion": "success"},
                    {"name": "Run tests", "conclusion": "failure"}]}]},
        }
        standin = self

        class Handler(QuietHandler):
            def do_GET(self):
                standin.auth.append(self.headers.get("Authorization", ""))
                body = routes.get(self.path.split("?")[0])
                self.reply(200 if body else 404, json.dumps(body or {}).encode(), "application/json")

        super().__init__(Handler)


def main():
    args = parse_args()
    x = XSession()
    gh = GitHubStandIn()
    server = None
    try:
        home = tempfile.mkdtemp(prefix="orvane-home-")
        work = tempfile.mkdtemp(prefix="orvane-git-")
        root = os.path.join(work, "projects")
        os.makedirs(root)
        make_repos(root)

        # The code editor: a desktop entry whose command writes down what it was given.
        record = os.path.join(work, "editor-opened.txt")
        editor = os.path.join(work, "fake-code")
        with open(editor, "w") as f:
            f.write(f"#!/bin/sh\nprintf '%s\\n' \"$@\" >> '{record}'\n")
        os.chmod(editor, 0o755)
        apps = os.path.join(home, ".local", "share", "applications")
        os.makedirs(apps)
        with open(os.path.join(apps, "code.desktop"), "w") as f:
            f.write(f"[Desktop Entry]\nType=Application\nName=Visual Studio Code\nExec={editor} %F\n")

        write_settings(home, compactMode="git", gitFolders=f"{root}, {os.path.join(work, 'missing')}")
        env = home_env(x, home, XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                       ORVANE_E2E_GITHUB_API=gh.url, ORVANE_E2E_GITHUB_TOKEN=TOKEN,
                       DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/orvane-e2e-bus")

        port = free_port()
        server = subprocess.Popen(
            ["node", "-e", f"require('http').createServer((q, r) => r.end('ok')).listen({port}, '127.0.0.1')"],
            cwd=os.path.join(root, "site", "src"))
        wait_for_port(port)

        log = open(os.path.join(work, "orvane.log"), "w")
        app = RecordingOrvane(x, args.orvane, env, log)

        # Collapsed, compact mode git: one repository needs attention (api),
        # one commit is unpushed.
        texts = app.wait_for(lambda t: "1" in t and t.count("1") >= 2, "the git ears", timeout=25)
        app.stall()
        time.sleep(0.5)
        x.screenshot(os.path.join(args.out, "git-collapsed.png"), "720x520+360+0")

        # Open the git tab.
        x.run("xdotool", "mousemove", "720", "12")
        time.sleep(1.0)
        tab = app.wait_item("gitTabButton")
        x.run("xdotool", "mousemove", *centre(tab), "click", "1")
        texts = app.wait_for(lambda t: "REPOSITORIES" in t and "web" in t and "api" in t, "the git tab", timeout=15)
        expect("need attention" in texts and "unpushed" in texts, f"ear labels missing in {texts}")
        for shown in ["site", "web", "api", "docs", "tools", "1 uncommitted", "clean", "main"]:
            expect(shown in texts, f"{shown!r} not in {texts}")
        expect(texts.index("site") < texts.index("api") < texts.index("docs"),
               f"not active, then needing attention, then by name: {texts}")
        # The CI pass after opening paints the badges; on a busy machine it
        # may take a while, so look again until the red one shows.
        repos = app.wait_item("repoList")
        list_png = os.path.join(args.out, "git-tab-list.png")
        deadline = time.time() + 15
        while True:
            time.sleep(0.5)
            crop(x, repos, list_png)
            if count_color(list_png, SYNTHWAVE_RED, tolerance=30) > 10 or time.time() > deadline:
                break
        expect(count_color(list_png, SYNTHWAVE_RED, tolerance=30) > 10, "no red badge for the failed run")
        panel = os.path.join(args.out, "git-tab.png")
        x.screenshot(panel, "720x520+360+0")
        expect(count_color(list_png, SYNTHWAVE_GREEN, tolerance=30) > 10, "no green dot or badge")

        # The filter narrows the list to web.
        field = app.wait_item("filterField")
        x.run("xdotool", "mousemove", *centre(field), "click", "1")
        time.sleep(0.3)
        x.run("xdotool", "type", "--delay", "50", "web")
        texts = app.wait_for(lambda t: "api" not in t and "web" in t, "the filtered list", timeout=10)
        expect("site" not in texts and "docs" not in texts, f"filter left {texts}")

        # Unfold web: the failed job and step.
        name = app.wait_item("repoName-web")
        x.run("xdotool", "mousemove", *centre(name), "click", "1")
        texts = app.wait_for(lambda t: "build → Run tests" in t, "the failed step", timeout=10)
        expect("CI #42 · failure" in texts, f"no headline in {texts}")
        time.sleep(0.8)
        x.screenshot(os.path.join(args.out, "git-tab-failed-step.png"), "720x520+360+0")

        # Open in editor: the stand-in code.desktop gets the folder.
        button = app.wait_item("editorButton")
        x.run("xdotool", "mousemove", *centre(button), "click", "1")
        deadline = time.time() + 10
        while not os.path.exists(record) and time.time() < deadline:
            time.sleep(0.1)
        expect(os.path.exists(record), "the editor was not started")
        with open(record) as f:
            opened = f.read().split()
        expect(opened == [os.path.join(root, "web")], f"the editor got {opened}")

        expect(gh.auth and all(a == f"Bearer {TOKEN}" for a in gh.auth), f"GitHub saw {gh.auth}")
        app.check_stall("git tab, filter and unfold")
        app.proc.terminate()
        app.proc.wait(timeout=10)
        log.close()

        # The token never reaches the program's output or any file it wrote.
        leaks = []
        for folder in (home, work):
            for dirpath, _, files in os.walk(folder):
                for name in files:
                    path = os.path.join(dirpath, name)
                    try:
                        with open(path, "rb") as f:
                            if TOKEN.encode() in f.read():
                                leaks.append(path)
                    except OSError:
                        pass
        expect(not any(TOKEN in line for line in app.lines), "the token is in the program's output")
        expect(not leaks, f"the token is in {leaks}")
        print("ok")
    finally:
        if server:
            server.kill()
        x.close()
        gh.close()


if __name__ == "__main__":
    main()
