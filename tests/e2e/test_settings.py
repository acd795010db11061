"""The settings window end to end, in a temporary home with the update feed
served on loopback:

- the gear button opens one window, "Orvane — Settings", 700 x 580, centred;
  opening it again brings back the same window;
- a theme card recolours the island;
- dragging the git row onto the servers row puts git first in the settings
  file, and the panel's tab strip follows; the dot hides a tab from the strip;
- a folder added through the folder chooser is stored and listed under "~";
- a saved GitHub token lands in the keyring (a private one: run through
  tests/claude/with-keyring) and nowhere in files or the log; Clear removes it;
- "Launch at login" writes a valid autostart entry for this program, "Off"
  removes it;
- "Check now" reads the feed (with its ETag the second time) and offers the
  newer version;
- "Quit Orvane" ends the program with status 0.

Screenshots go to --out."""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from e2e_support import (LoopbackServer, QuietHandler, centre, count_color, expect, home_env,  # noqa: E402
                         parse_args, write_settings)
from orvane_driver import Orvane  # noqa: E402
from xsession import XSession  # noqa: E402

SYNTHWAVE_ACCENT = (0xFF, 0x2E, 0x97)
MONOKAI_ACCENT = (0xA6, 0xE2, 0x2E)
WINDOW = (370, 160, 700, 580)  # centred on the 1440 x 900 screen
GITHUB_TOKEN = "ghp_e2eSettingsToken0123456789"
FEED = b'{"version": "9.9.0", "url": "https://example.com/releases/9.9.0", "notes": "Faster."}'


class Feed(LoopbackServer):
    """/feed.json with an ETag; answers 304 to a request that carries it."""

    def __init__(self):
        self.requests = []
        feed = self

        class Handler(QuietHandler):
            def do_GET(self):
                feed.requests.append(dict(self.headers))
                if self.headers.get("If-None-Match") == '"v990"':
                    self.send_response(304)
                    self.end_headers()
                    return
                self.send_response(200)
                self.send_header("ETag", '"v990"')
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(FEED)))
                self.end_headers()
                self.wfile.write(FEED)

        super().__init__(Handler)


def read_ini(home):
    """The [General] keys of the settings file."""
    values = {}
    with open(os.path.join(home, ".config", "orvane", "orvane.ini")) as f:
        for line in f:
            if "=" in line:
                key, value = line.rstrip("\n").split("=", 1)
                values[key] = value
    return values


def wait_until(predicate, what, timeout=10):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if predicate():
            return
        time.sleep(0.1)
    raise AssertionError(f"timed out waiting for {what}")


def click(x, rect):
    x.run("xdotool", "mousemove", *centre(rect), "click", "1")


def reveal(x, app, name):
    """Scrolls the settings page with the wheel until the item lies inside the
    window; returns its rectangle."""
    wx, wy, ww, wh = WINDOW
    scrolled = False
    for _ in range(40):
        rect = app.settings_item(name)
        expect(rect is not None, f"no item {name} in the settings window")
        if rect[1] >= wy + 4 and rect[1] + rect[3] <= wy + wh - 4:
            if not scrolled:
                return rect
            # A press while the page still moves only stops it.
            time.sleep(0.6)
            scrolled = False
            continue
        button = "5" if rect[1] + rect[3] > wy + wh - 4 else "4"
        x.run("xdotool", "mousemove", str(wx + ww // 2), str(wy + wh // 2), "click", button)
        scrolled = True
        time.sleep(0.15)
    raise AssertionError(f"could not scroll {name} into view")


def open_settings(x, app):
    """Hovers the island and clicks its gear button."""
    x.run("xdotool", "mousemove", "720", "12")
    app.wait_item("settingsButton")
    time.sleep(1.0)  # let the island finish growing before aiming at the button
    click(x, app.wait_item("settingsButton"))
    return x.find_window("Orvane — Settings")


def island_shot(x, app, path):
    """The open panel's top (tab strip and buttons), above the settings window."""
    x.run("xdotool", "mousemove", "720", "12")
    app.wait_item("serversTabButton")
    time.sleep(1.0)
    x.screenshot(path, "720x120+360+0")
    return path


def keyring_token():
    """The token item in the private keyring, or None."""
    found = subprocess.run(["secret-tool", "lookup", "service", "Orvane-GitHubToken", "account", "github-pat"],
                           capture_output=True, text=True)
    return found.stdout if found.returncode == 0 and found.stdout else None


def main():
    args = parse_args()
    # Items go only into a throwaway keyring, its in-memory collection as the
    # default so that no unlock prompt can appear.
    expect(os.environ.get("ORVANE_PRIVATE_KEYRING") == "1", "run this test through tests/claude/with-keyring")
    subprocess.run(["dbus-send", "--session", "--dest=org.freedesktop.secrets", "--print-reply",
                    "/org/freedesktop/secrets", "org.freedesktop.Secret.Service.SetAlias", "string:default",
                    "objpath:/org/freedesktop/secrets/collection/session"], check=True, capture_output=True)
    feed = Feed()
    x = XSession()
    try:
        home = tempfile.mkdtemp(prefix="orvane-home-")
        os.makedirs(os.path.join(home, "projects"))
        write_settings(home, keepAwakeAuto="false")
        env = home_env(x, home, ORVANE_E2E_UPDATE_FEED=feed.url + "/feed.json", ORVANE_E2E_KEYRING="1")
        log_path = os.path.join(home, "orvane.log")
        log = open(log_path, "w")
        app = Orvane(x, args.orvane, env, stderr=log)
        app.wait_item("island")

        before = island_shot(x, app, os.path.join(args.out, "settings-island-synthwave.png"))
        expect(count_color(before, SYNTHWAVE_ACCENT, tolerance=30) > 20, "no synthwave accent in the panel")

        # The gear opens the window, centred, of its fixed size.
        wid = open_settings(x, app)
        app.wait_settings(lambda t: "Orvane · settings" in t, "the settings page")
        time.sleep(0.5)
        geometry = x.geometry(wid)
        expect(geometry == WINDOW, f"settings window at {geometry}, expected {WINDOW}")
        texts = app.settings_texts()
        for shown in ["// THEME", "// COMPACT NOTCH", "// DISPLAY", "// SIDE INDICATORS", "// TABS",
                      "// KEEP AWAKE", "// TERMINAL", "// PROJECT FOLDERS", "// GITHUB · CI STATUS",
                      "// STARTUP", "// UPDATES", "// APP", "Quit Orvane",
                      "None — only repos with a running server are shown."]:
            expect(shown in texts, f"{shown!r} not in the settings window: {texts}")
        x.screenshot(os.path.join(args.out, "settings-window-top.png"), "700x580+370+160")

        # A theme card recolours the island.
        click(x, reveal(x, app, "themeCard_monokai"))
        wait_until(lambda: read_ini(home).get("orvane.theme") == "monokai", "the theme in the settings file")
        after = island_shot(x, app, os.path.join(args.out, "settings-island-monokai.png"))
        expect(count_color(after, MONOKAI_ACCENT, tolerance=30) > 20, "no monokai accent in the panel")
        expect(count_color(after, SYNTHWAVE_ACCENT, tolerance=30) < 5, "synthwave accent left in the panel")

        # Opening again brings back the same window.
        again = open_settings(x, app)
        expect(again == wid, f"a second settings window {again} beside {wid}")
        ids = x.run("xdotool", "search", "--onlyvisible", "--name", "Orvane — Settings").split()
        expect(ids == [wid], f"settings windows: {ids}")

        # Drag the git row onto the servers row.
        git = reveal(x, app, "tabRow_git")
        servers = app.settings_item("tabRow_servers")
        gx, gy = git[0] + 60, git[1] + git[3] // 2
        sy = servers[1] + servers[3] // 2
        x.run("xdotool", "mousemove", str(gx), str(gy), "mousedown", "1")
        for y in range(gy, sy - 1, -4):
            x.run("xdotool", "mousemove", str(gx), str(y))
            time.sleep(0.02)
        x.run("xdotool", "mousemove", str(gx), str(sy))
        time.sleep(0.3)
        x.run("xdotool", "mouseup", "1")
        wait_until(lambda: read_ini(home).get("orvane.tabOrder", "").startswith("git, servers"),
                   "git first in the stored tab order")
        expect(read_ini(home)["orvane.tabOrder"] == "git, servers, run, network, claude, ssh, focus",
               f"stored order {read_ini(home)['orvane.tabOrder']}")
        time.sleep(0.5)
        x.screenshot(os.path.join(args.out, "settings-tabs-dragged.png"), "700x580+370+160")

        # The dot hides the network tab.
        click(x, reveal(x, app, "tabDot_network"))
        # (A list of one is stored in its typed form, so the name is not plain text.)
        wait_until(lambda: "orvane.disabledTabs" in read_ini(home), "the hidden tabs stored")
        island_shot(x, app, os.path.join(args.out, "settings-island-tabs.png"))
        expect(app.item("networkTabButton") is None, "the hidden network tab is still in the strip")
        git_tab, servers_tab = app.wait_item("gitTabButton"), app.wait_item("serversTabButton")
        expect(git_tab[0] < servers_tab[0], f"git tab at {git_tab}, servers tab at {servers_tab}")

        # A folder through the chooser.
        open_settings(x, app)
        click(x, reveal(x, app, "addFolderButton"))
        deadline = time.time() + 10
        while time.time() < deadline and not app.settings_item("folderDialogDelegate0"):
            time.sleep(0.2)
        entry = app.settings_item("folderDialogDelegate0")
        expect(entry is not None, f"no folder in the chooser: {app.settings_texts()}")
        click(x, entry)
        time.sleep(0.3)
        x.screenshot(os.path.join(args.out, "settings-folder-chooser.png"), "700x580+370+160")
        add = app.settings_text_item("Add")
        expect(add is not None, f"no Add button: {app.settings_texts()}")
        click(x, add)
        app.wait_settings(lambda t: "~/projects" in t, "the folder row")
        # (A list of one is stored in its typed form, not as plain text.)
        expect("orvane.gitFolders" in read_ini(home), "no folders stored")

        # The GitHub token: Save is off until something is typed; saved, it is
        # in the keyring and the explanation turns to the Connected line.
        click(x, reveal(x, app, "tokenField"))
        x.run("xdotool", "type", "--delay", "15", GITHUB_TOKEN)
        click(x, reveal(x, app, "saveTokenButton"))
        app.wait_settings(lambda t: "Connected — CI status shows on each repo in the Git tab." in t and "Clear" in t,
                          "the Connected line")
        expect(keyring_token() == GITHUB_TOKEN, f"keyring holds {keyring_token()!r}")
        time.sleep(0.3)
        x.screenshot(os.path.join(args.out, "settings-token-saved.png"), "700x580+370+160")
        click(x, reveal(x, app, "clearTokenButton"))
        app.wait_settings(lambda t: any(s.startswith("Paste a token") for s in t), "the token cleared")
        expect(keyring_token() is None, "the token is still in the keyring")

        # Start at login: a valid entry for this program, removed by "Off".
        entry_path = os.path.join(home, ".config", "autostart", "orvane.desktop")
        click(x, reveal(x, app, "loginChip"))
        wait_until(lambda: os.path.exists(entry_path), "the autostart entry")
        with open(entry_path) as f:
            text = f.read()
        expect(f"Exec={os.path.realpath(args.orvane)}\n" in text or f"Exec={args.orvane}\n" in text,
               f"autostart entry: {text}")
        check = subprocess.run(["desktop-file-validate", entry_path], capture_output=True, text=True)
        expect(check.returncode == 0 and not check.stdout.strip(), f"desktop-file-validate: {check.stdout}")
        click(x, reveal(x, app, "loginOffChip"))
        wait_until(lambda: not os.path.exists(entry_path), "the autostart entry removed")
        click(x, reveal(x, app, "loginChip"))
        wait_until(lambda: os.path.exists(entry_path), "the autostart entry again")

        # Check now, twice: the second request carries the feed's ETag.
        click(x, reveal(x, app, "checkNowButton"))
        app.wait_settings(lambda t: "Orvane 9.9.0 is available —" in t and "Download" in t, "the newer version")
        expect(len(feed.requests) == 1 and "If-None-Match" not in feed.requests[0], f"requests {feed.requests}")
        click(x, reveal(x, app, "checkNowButton"))
        wait_until(lambda: len(feed.requests) == 2, "a second request")
        expect(feed.requests[1].get("If-None-Match") == '"v990"', f"second request {feed.requests[1]}")
        app.wait_settings(lambda t: "Orvane 9.9.0 is available —" in t, "the newer version again")
        reveal(x, app, "keepAwakeOffChip")  # the end of the page
        time.sleep(0.5)
        x.screenshot(os.path.join(args.out, "settings-window-bottom.png"), "700x580+370+160")
        subprocess.run(["convert", os.path.join(args.out, "settings-window-top.png"),
                        os.path.join(args.out, "settings-window-bottom.png"), "-append",
                        os.path.join(args.out, "settings-window-full.png")], check=True)

        # Quit ends the program, cleanly.
        click(x, reveal(x, app, "quitButton"))
        status = app.proc.wait(timeout=10)
        expect(status == 0, f"exit status {status}")
        log.close()
        # The token went to the keyring only: not into a file of the home, nor the log.
        for folder, _, files in os.walk(home):
            for name in files:
                with open(os.path.join(folder, name), "rb") as f:
                    expect(GITHUB_TOKEN.encode() not in f.read(), f"the token is in {os.path.join(folder, name)}")
        print("ok")
    finally:
        x.close()
        feed.close()


if __name__ == "__main__":
    main()
