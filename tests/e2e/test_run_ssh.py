"""The run and SSH tabs end to end: empty states first; then, on the next
opening, the projects of the project folder as cards with their scripts as
chips (dev and start highlighted, the project a dev server runs from marked
green and first), the filter and its no-match line, and a chip's click that
runs the script with npm in a real xterm; the SSH tab's hosts, its filter and
a row's click that opens ssh (a stand-in on the login shell's PATH that
records its arguments) in the terminal. Every xterm is closed at the end.
Screenshots go into the output folder."""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from orvane_driver import Orvane  # noqa: E402
from e2e_support import (centre, crop, expect, free_port, has_color, home_env, parse_args,  # noqa: E402
                         wait_for_port, write_settings)
from xsession import XSession  # noqa: E402

SYNTHWAVE_GREEN = (0x05, 0xFF, 0xA1)
PANEL = "720x560+360+0"


def write(path, text, mode=None):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
    if mode:
        os.chmod(path, mode)


def system_bin(folder):
    """The PATH's programs as links, without the x-terminal-emulator
    alternative, so the desktop entry of the test's data folder is the
    terminal the program finds."""
    os.makedirs(folder)
    for d in os.environ["PATH"].split(":"):
        if not os.path.isdir(d):
            continue
        for name in os.listdir(d):
            target = os.path.join(folder, name)
            if name != "x-terminal-emulator" and not os.path.lexists(target):
                os.symlink(os.path.join(d, name), target)
    return folder


def settled_item(app, name, timeout=10):
    deadline = time.time() + timeout
    last = app.wait_item(name, timeout)
    while time.time() < deadline:
        time.sleep(0.25)
        rect = app.wait_item(name, timeout)
        if rect == last:
            return rect
        last = rect
    raise AssertionError(f"{name} keeps moving")


def wait_file(path, timeout=30):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if os.path.exists(path):
            time.sleep(0.2)
            with open(path, "rb") as f:
                return f.read()
        time.sleep(0.2)
    raise AssertionError(f"{path} never appeared")


def open_tab(x, app, tab):
    x.run("xdotool", "mousemove", "720", "12")
    button = settled_item(app, f"{tab}TabButton")
    x.run("xdotool", "mousemove", *centre(button), "click", "1")


def close_panel(x, app):
    x.run("xdotool", "mousemove", "720", "700")
    app.wait_for(lambda t: "SCRIPTS" not in t and "SSH HOSTS" not in t, "the panel to close")


def main():
    args = parse_args()
    x = XSession()
    server = None
    root = tempfile.mkdtemp(prefix="orvane-run-ssh-")
    pids = os.path.join(root, "xterm.pids")
    try:
        home = os.path.join(root, "home")
        code = os.path.join(home, "code")
        markers = os.path.join(root, "markers")
        records = os.path.join(root, "ssh-records")
        bin_dir = os.path.join(home, "bin")
        for d in (code, markers, records, os.path.join(root, "runtime"), os.path.join(root, "no-data")):
            os.makedirs(d, mode=0o700)
        # Two entries, so that the INI value reads back as a list.
        write_settings(home, gitFolders=f"{code}, {os.path.join(root, 'no-projects')}")
        profile = f"PATH='{bin_dir}':\"$PATH\"; export PATH\n"
        for name in (".bash_profile", ".profile", ".zprofile"):
            write(os.path.join(home, name), profile)
        write(os.path.join(home, ".zshrc"), "")
        write(os.path.join(home, ".npmrc"), "update-notifier=false\nfund=false\naudit=false\noffline=true\n")
        write(os.path.join(bin_dir, "ssh"),
              "#!/bin/sh\n"
              f"f=$(mktemp '{records}/rec.XXXXXX')\n"
              "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$f.args\"\n", 0o755)
        xterm = shutil.which("xterm")
        write(os.path.join(root, "term", "xterm"),
              f"#!/bin/sh\necho $$ >> '{pids}'\nexec '{xterm}' -geometry 90x14+0+560 -fa Monospace -fs 10 \"$@\"\n",
              0o755)
        write(os.path.join(home, ".local/share/applications/xterm.desktop"),
              f"[Desktop Entry]\nType=Application\nName=XTerm\nExec={os.path.join(root, 'term', 'xterm')}\n")
        env = home_env(x, home, XDG_DATA_HOME=os.path.join(home, ".local/share"),
                       XDG_DATA_DIRS=os.path.join(root, "no-data"), XDG_RUNTIME_DIR=os.path.join(root, "runtime"),
                       PATH=system_bin(os.path.join(root, "system-bin")), NO_UPDATE_NOTIFIER="1")
        app = Orvane(x, args.orvane, env)
        app.wait_for(lambda t: "❯" in t, "the island")
        app.stall()

        # Nothing configured yet: both empty states.
        open_tab(x, app, "run")
        app.wait_for(lambda t: "No scripts — add project folders in ⚙︎" in t, "the run tab's empty state")
        time.sleep(0.6)
        x.screenshot(os.path.join(args.out, "run-empty.png"), PANEL)
        open_tab(x, app, "ssh")
        app.wait_for(lambda t: "No SSH hosts — add them to ~/.ssh/config" in t, "the SSH tab's empty state")
        time.sleep(0.6)
        x.screenshot(os.path.join(args.out, "ssh-empty.png"), PANEL)
        close_panel(x, app)

        # Five projects, one with a dev server running from it; three hosts.
        scripts = {
            "web": ({"dev": "vite", "build": "vite build", "start": "vite preview", "test": "vitest",
                     "lint": "eslint .", "storybook": "storybook dev"}, "pnpm-lock.yaml"),
            "api": ({"dev": f"printf '%s' \"$npm_lifecycle_event\" > '{markers}/api.name' && "
                            f"printf '%s' \"$INIT_CWD\" > '{markers}/api.cwd'",
                     "test": "node --test"}, "package-lock.json"),
            "docs": ({"start": "docusaurus start", "build": "docusaurus build"}, "yarn.lock"),
            "cli": ({"build": "tsc", "lint": "eslint"}, "bun.lock"),
            "Mobile": ({"start": "expo start", "ios": "expo run:ios"}, None),
        }
        for name, (table, lock) in scripts.items():
            write(os.path.join(code, name, "package.json"), json.dumps({"name": name, "scripts": table}))
            if lock:
                write(os.path.join(code, name, lock), "")
        write(os.path.join(home, ".ssh", "config"),
              "Host web\n  HostName example-a\n  User alice\nHost db\nInclude conf.d/*\n")
        write(os.path.join(home, ".ssh", "conf.d", "ci"), "Host ci-runner\n  HostName 10.0.0.5\n")
        port = free_port()
        server = subprocess.Popen(["python3", "-m", "http.server", str(port), "--bind", "127.0.0.1"],
                                  cwd=os.path.join(code, "web"), stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        wait_for_port(port)

        # Opening again reads both again: the expansion pass scans the ports
        # first, so the project the server runs from is already marked.
        open_tab(x, app, "run")
        texts = app.wait_for(lambda t: "SCRIPTS" in t and "Mobile" in t, "the project cards")
        for shown in ("web", "api", "docs", "cli", "[pnpm]", "[npm]", "[yarn]", "[bun]", "code/", "dev",
                      "storybook", "ios"):
            expect(shown in texts, f"no {shown!r} in {texts}")
        order = [n for n in texts if n in scripts]
        time.sleep(0.8)
        x.screenshot(os.path.join(args.out, "run-tab.png"), PANEL)
        expect(order == ["web", "api", "cli", "docs", "Mobile"], f"card order {order}")
        expect(app.item("filter") is not None, "no filter with five projects")
        dev = app.item("chip:dev")
        expect(dev is not None, "no dev chip")
        dot = app.item("activeDot")
        time.sleep(0.8)
        x.screenshot(os.path.join(args.out, "run-tab.png"), PANEL)
        crop(x, (dot[0] - 1, dot[1] - 1, dot[2] + 2, dot[3] + 2), os.path.join(args.out, "run-active-dot.png"))
        expect(has_color(os.path.join(args.out, "run-active-dot.png"), SYNTHWAVE_GREEN, 60),
               "the active project's dot is not green")

        # The filter: a parent-or-folder match, then none.
        field = app.wait_item("filter")
        x.run("xdotool", "mousemove", *centre(field), "click", "1")
        x.run("xdotool", "type", "--delay", "60", "API")
        texts = app.wait_for(lambda t: "web" not in t and "api" in t, "the filtered list")
        time.sleep(0.4)
        x.screenshot(os.path.join(args.out, "run-filtered.png"), PANEL)

        # The api card's dev chip: npm runs it in its folder, in an xterm.
        chip = settled_item(app, "chip:dev")
        x.run("xdotool", "mousemove", *centre(chip))
        time.sleep(0.5)
        x.screenshot(os.path.join(args.out, "run-chip-hover.png"), PANEL)
        x.run("xdotool", "click", "1")
        expect(wait_file(os.path.join(markers, "api.name")) == b"dev", "npm did not run dev")
        expect(wait_file(os.path.join(markers, "api.cwd")) == os.path.join(code, "api").encode(),
               "npm ran in another folder")
        time.sleep(1.0)
        x.screenshot(os.path.join(args.out, "run-terminal.png"))

        x.run("xdotool", "type", "--delay", "60", "zz")
        app.wait_for(lambda t: "No projects match “APIzz”." in t, "the no-match line")
        time.sleep(0.3)
        x.screenshot(os.path.join(args.out, "run-no-match.png"), PANEL)

        # The SSH tab: hosts (one from an included file), targets, a click.
        open_tab(x, app, "ssh")
        texts = app.wait_for(lambda t: "SSH HOSTS" in t and "ci-runner" in t, "the hosts")
        for shown in ("web", "alice@example-a", "db", "10.0.0.5", "connect", "config"):
            expect(shown in texts, f"no {shown!r} in {texts}")
        expect(app.item("filter") is None, "a filter with three hosts")
        row = settled_item(app, "host:web")
        x.run("xdotool", "mousemove", *centre(row))
        time.sleep(0.6)
        x.screenshot(os.path.join(args.out, "ssh-tab.png"), PANEL)
        x.run("xdotool", "click", "1")
        deadline = time.time() + 30
        while time.time() < deadline and not [f for f in os.listdir(records) if f.endswith(".args")]:
            time.sleep(0.2)
        done = [f for f in os.listdir(records) if f.endswith(".args")]
        expect(len(done) == 1, f"ssh records: {done}")
        time.sleep(0.3)
        with open(os.path.join(records, done[0]), "rb") as f:
            expect(f.read() == b"web\0", "ssh did not get exactly the alias")
        time.sleep(0.8)
        x.screenshot(os.path.join(args.out, "ssh-terminal.png"))
        app.check_stall("run and ssh tabs")
        print("ok")
    finally:
        if os.path.exists(pids):
            with open(pids) as f:
                for line in f:
                    try:
                        os.kill(int(line), signal.SIGTERM)
                    except (ProcessLookupError, ValueError):
                        pass
        if server:
            server.kill()
            server.wait()
        x.close()


if __name__ == "__main__":
    main()
