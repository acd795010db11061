"""The claude features end to end, with a temporary home holding a Claude Code
login and transcripts, and the usage endpoint served on loopback:

- compact mode "claude": the collapsed island shows the Claude logo in the
  five-hour window's colour and its rounded percentage with the time left;
- hovering and clicking the claude tab shows the gauges with the served
  percentages and reset times, and the local cards with the summed tokens
  calibrated against the served percentages;
- the endpoint saw the token of the temporary home's login on every poll.

Screenshots go to --out."""
import datetime
import json
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from e2e_support import (LoopbackServer, QuietHandler, centre, count_color, crop, expect, home_env,  # noqa: E402
                         parse_args, write_settings)
from orvane_driver import Orvane  # noqa: E402
from xsession import XSession  # noqa: E402

SYNTHWAVE_ORANGE = (0xFF, 0x8B, 0x39)
SYNTHWAVE_AMBER = (0xFF, 0xD3, 0x19)
TOKEN = "sk-ant-oat01-e2e-test-token"


def iso(moment, fraction=True):
    text = moment.strftime("%Y-%m-%dT%H:%M:%S")
    if fraction:
        text += f".{moment.microsecond // 1000:03d}"
    return text + "Z"


def write_home(home, now):
    """A Claude Code login and one project's transcript in a fresh home."""
    claude = os.path.join(home, ".claude")
    os.makedirs(os.path.join(claude, "projects", "-home-dev-shop"))
    expires = int((now + datetime.timedelta(hours=8)).timestamp() * 1000)
    with open(os.path.join(claude, ".credentials.json"), "w") as f:
        json.dump({"claudeAiOauth": {"accessToken": TOKEN, "expiresAt": expires}}, f)

    def reply(ago, inp, out, creation, read):
        return {"timestamp": iso(now - ago), "type": "assistant",
                "message": {"role": "assistant", "usage": {
                    "input_tokens": inp, "output_tokens": out,
                    "cache_creation_input_tokens": creation, "cache_read_input_tokens": read}}}

    lines = [
        {"timestamp": iso(now - datetime.timedelta(hours=1)), "type": "user", "message": {"role": "user"}},
        reply(datetime.timedelta(hours=1), 100_000, 20_000, 30_000, 500_000),
        reply(datetime.timedelta(hours=2), 50_000, 10_000, 40_000, 100_000),
        reply(datetime.timedelta(days=3), 1_000_000, 200_000, 50_000, 3_000_000),
        # Older than a week: outside both windows.
        reply(datetime.timedelta(days=9), 9_000_000, 0, 0, 0),
    ]
    with open(os.path.join(claude, "projects", "-home-dev-shop", "session.jsonl"), "w") as f:
        for line in lines:
            f.write(json.dumps(line) + "\n")
        f.write("not json, and no usage either\n")


class UsageEndpoint(LoopbackServer):
    """/api/oauth/usage on loopback; answers 401 to any other token."""

    def __init__(self, body):
        self.tokens = []
        endpoint = self

        class Handler(QuietHandler):
            def do_GET(self):
                endpoint.tokens.append(self.headers.get("Authorization", ""))
                good = self.path == "/api/oauth/usage" and self.headers.get("Authorization") == f"Bearer {TOKEN}"
                self.reply(200 if good else 401, json.dumps(body).encode() if good else b"{}", "application/json")

        super().__init__(Handler)


def main():
    args = parse_args()

    now = datetime.datetime.now(datetime.timezone.utc)
    # 55 s past the minute, so the countdowns read the same minute for the
    # first 55 s of the test, which is all it needs.
    five_hour_reset = now + datetime.timedelta(hours=3, minutes=5, seconds=55)
    weekly_reset = now + datetime.timedelta(days=2, hours=5, minutes=30)
    endpoint = UsageEndpoint({
        "five_hour": {"utilization": 61.6, "resets_at": iso(five_hour_reset)},
        "seven_day": {"utilization": 37.0, "resets_at": iso(weekly_reset, fraction=False)},
        "seven_day_opus": {"utilization": 12.0, "resets_at": None},
        "seven_day_sonnet": None,
    })

    x = XSession()
    try:
        home = tempfile.mkdtemp(prefix="orvane-home-")
        write_home(home, now)
        write_settings(home, compactMode="claude")
        env = home_env(x, home, ORVANE_E2E_CLAUDE_API=endpoint.url,
                       # No session bus: the login can only come from the temporary home,
                       # never from the keyring of the desktop running the test.
                       DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/orvane-e2e-bus")
        app = Orvane(x, args.orvane, env)

        # Collapsed, compact mode claude: the logo, 62% and the time left to the reset.
        texts = app.wait_for(lambda t: "62%" in t, "the five-hour percentage in the island", timeout=25)
        app.stall()  # start-up (loading the views) is not part of the flow
        expect("· 03:05" in texts, f"no '· 03:05' reset clock in {texts}")
        expect(endpoint.tokens and all(t == f"Bearer {TOKEN}" for t in endpoint.tokens),
               f"the endpoint saw {endpoint.tokens}")
        left, right = app.wait_item("leftEar"), app.wait_item("rightEar")
        time.sleep(0.5)
        x.screenshot(os.path.join(args.out, "claude-collapsed.png"), "720x520+360+0")
        logo_png = os.path.join(args.out, "claude-collapsed-logo.png")
        crop(x, left, logo_png)
        expect(count_color(logo_png, SYNTHWAVE_ORANGE) > 40, "the Claude logo is not orange (61.6 %)")
        crop(x, right, os.path.join(args.out, "claude-collapsed-figure.png"))

        # Expanded: the ears carry their labels; the claude tab is one click away.
        x.run("xdotool", "mousemove", "720", "12")
        app.wait_item("claudeTabButton")
        time.sleep(1.0)  # let the island finish growing before aiming at the button
        tab = app.wait_item("claudeTabButton")
        x.run("xdotool", "mousemove", *centre(tab), "click", "1")
        texts = app.wait_for(lambda t: "5-hour window" in t and "1.5M" in t, "the claude tab", timeout=15)
        for shown in ["claude", "5h left", "ACCOUNT LIMITS", "refresh", "just now",
                      "5-hour window", "62%", "↻ resets in 3h 5m",
                      "weekly (7 days)", "37%", "↻ resets in 2d 5h",
                      "weekly · opus", "12%",
                      "LOCAL ESTIMATE",
                      # last 5 hours: 150k + 100k counted, 600k cache reads apart
                      "last 5h", "250k", "2 msgs · 600k cache",
                      # last 7 days: plus the reply of three days ago
                      "last 7 days", "1.5M", "3 msgs · 3.6M cache",
                      # calibrated against the served percentages
                      "~62%", "~37%"]:
            expect(shown in texts, f"{shown!r} not shown in {texts}")
        for hidden in ["weekly · sonnet", "Connect your Claude account.", "Reading logs…", "Reading your usage…"]:
            expect(hidden not in texts, f"{hidden!r} shown in {texts}")
        expect(texts.index("5-hour window") < texts.index("weekly (7 days)") < texts.index("weekly · opus"),
               f"gauges out of order: {texts}")
        time.sleep(0.8)
        panel_png = os.path.join(args.out, "claude-tab.png")
        x.screenshot(panel_png, "720x520+360+0")
        gauges = app.wait_item("accountLimits")
        gauges_png = os.path.join(args.out, "claude-tab-gauges.png")
        crop(x, gauges, gauges_png)
        # The weekly gauge at 37 % lights 10 of 28 segments in green, the five-hour
        # one 17 in orange; at the least, the orange bar and number are drawn.
        expect(count_color(gauges_png, SYNTHWAVE_ORANGE) > 200, "no orange five-hour gauge drawn")
        expect(count_color(gauges_png, SYNTHWAVE_AMBER, tolerance=20) == 0, "an amber gauge where none is due")

        # The refresh button polls again at once, each time with the login's
        # token (the cached token, not only the first read, reaches the header).
        button = app.wait_item("refreshButton")
        for _ in range(2):
            before = len(endpoint.tokens)
            x.run("xdotool", "mousemove", *centre(button), "click", "1")
            deadline = time.time() + 10
            while len(endpoint.tokens) == before and time.time() < deadline:
                time.sleep(0.1)
            expect(len(endpoint.tokens) > before, "the refresh button did not poll the endpoint")
            app.wait_for(lambda t: "refresh" in t and "5-hour window" in t, "the tab after the refresh")
            time.sleep(0.5)
        expect(len(endpoint.tokens) >= 3 and all(t == f"Bearer {TOKEN}" for t in endpoint.tokens),
               f"a poll went out without the login's token: {endpoint.tokens}")
        app.check_stall("claude tab, gauges and two refreshes")
        print("ok")
    finally:
        x.close()
        endpoint.close()


if __name__ == "__main__":
    main()
