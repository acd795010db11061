"""The focus timer end to end, with a notification service from
python3-dbusmock on a private session bus:

- the focus tab: pick 90m and 15m (the button reads "Start focus · 90/15")
  and start; the running page counts down from 90:00;
- collapsed, the clock shows beside the island and keeps counting;
- skip to the break: "// break" in green and the pill "back to work"; no
  notification for a skip;
- the test build's clock seam moves the timer's wall clock to the end of a
  period: the timer flips by itself, once, and the mock service receives
  "Focus done ✦" / "Take a 15-min break." with the message sound, then
  "Break's over" / "Back to 90 min session.";
- stop: the idle page, with 90m and 15m still chosen.

Screenshots go to --out."""
import os
import re
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from e2e_support import centre, count_color, crop, expect, home_env, parse_args  # noqa: E402
from mock_bus import MockBus  # noqa: E402
from orvane_driver import Orvane  # noqa: E402
from xsession import XSession  # noqa: E402

SYNTHWAVE_ACCENT = (0xFF, 0x2E, 0x97)
SYNTHWAVE_GREEN = (0x05, 0xFF, 0xA1)
NOTIFICATIONS = ("org.freedesktop.Notifications", "/org/freedesktop/Notifications")
PANEL = "720x520+360+0"
CLOCK = re.compile(r"^\d+:\d\d$")


def clocks(texts):
    return [t for t in texts if CLOCK.match(t)]


def notifications(bus):
    """(app, replaces id, summary, body, sound) of each Notify call."""
    return [(str(a[0]), int(a[1]), str(a[3]), str(a[4]), str(a[6].get("sound-name", "")))
            for a in bus.calls(*NOTIFICATIONS, "Notify")]


def wait_notifications(bus, count, timeout=10):
    deadline = time.time() + timeout
    while time.time() < deadline:
        got = notifications(bus)
        if len(got) >= count:
            return got
        time.sleep(0.1)
    raise AssertionError(f"{count} notifications expected, the service has {notifications(bus)}")


def click(x, app, name):
    x.run("xdotool", "mousemove", *centre(app.wait_item(name)), "click", "1")


def main():
    args = parse_args()
    out = lambda name: os.path.join(args.out, name)  # noqa: E731

    bus = MockBus()
    x = XSession()
    try:
        bus.start_template("notification_daemon", NOTIFICATIONS[0])
        home = tempfile.mkdtemp(prefix="orvane-home-")
        app = Orvane(x, args.orvane, home_env(x, home, DBUS_SESSION_BUS_ADDRESS=bus.address))
        app.wait_for(lambda t: "❯" in t, "the island")
        app.stall()  # start-up (loading the views) is not part of the flow

        # The focus tab, idle, with the launch lengths; pick 90 and 15.
        x.run("xdotool", "mousemove", "720", "12")
        app.wait_item("focusTabButton")
        time.sleep(1.0)  # let the island finish growing before aiming at the button
        click(x, app, "focusTabButton")
        app.wait_for(lambda t: "Start focus · 50/10" in t, "the idle focus tab")
        click(x, app, "workPreset90")
        click(x, app, "breakPreset15")
        texts = app.wait_for(lambda t: "Start focus · 90/15" in t, "the button with the chosen lengths")
        for shown in ("FOCUS", "work", "break", "25m", "50m", "90m", "5m", "10m", "15m"):
            expect(shown in texts, f"no {shown!r} in {texts}")
        time.sleep(0.3)
        x.screenshot(out("focus-idle.png"), PANEL)

        # Start: the running page counts down from 90:00.
        click(x, app, "startFocusButton")
        texts = app.wait_for(lambda t: "// working" in t, "the running page")
        expect("90m session" in texts and "skip to break" in texts and "stop" in texts, f"running page: {texts}")
        expect(clocks(texts) and clocks(texts)[0] in ("90:00", "89:59"), f"clock at the start: {clocks(texts)}")
        time.sleep(1.2)
        expect(clocks(app.texts())[0].startswith("89:5"), f"the clock does not count: {clocks(app.texts())}")
        x.screenshot(out("focus-running.png"), PANEL)
        clock_png = out("focus-running-clock.png")
        crop(x, app.wait_item("focusClock"), clock_png)
        expect(count_color(clock_png, SYNTHWAVE_ACCENT) > 100, "the working clock is not in the accent colour")

        # Collapsed: the clock beside the island, still counting.
        x.run("xdotool", "mousemove", "720", "800")
        texts = app.wait_for(lambda t: "// working" not in t and clocks(t), "the clock beside the collapsed island")
        first = clocks(texts)[0]
        expect(first.startswith("89:"), f"collapsed clock {first}")
        time.sleep(2.2)
        ear = app.wait_item("secondEarClock")  # settled: it slid in beside the shrinking island
        later = clocks(app.texts())[0]
        expect(later != first and later.startswith("89:"), f"the collapsed clock stood still: {first} -> {later}")
        x.screenshot(out("focus-collapsed.png"), PANEL)
        ear_png = out("focus-collapsed-clock.png")
        crop(x, (ear[0] - 20, ear[1] - 4, ear[2] + 24, ear[3] + 8), ear_png)
        # The default badge style: the clock in black on the accent.
        expect(count_color(ear_png, SYNTHWAVE_ACCENT) > 200, "the badge beside the island is not in the accent")

        # Skip to the break: green, "back to work", and no notification.
        x.run("xdotool", "mousemove", "720", "12")
        app.wait_for(lambda t: "// working" in t, "the running page again")
        time.sleep(1.0)
        click(x, app, "skipFocusButton")
        texts = app.wait_for(lambda t: "// break" in t, "the break")
        expect("back to work" in texts and "15m break" in texts, f"break page: {texts}")
        expect(clocks(texts)[0] in ("15:00", "14:59"), f"break clock {clocks(texts)}")
        time.sleep(0.3)
        x.screenshot(out("focus-break.png"), PANEL)
        header_png = out("focus-break-header.png")
        crop(x, app.wait_item("focusPhaseHeader"), header_png)
        expect(count_color(header_png, SYNTHWAVE_GREEN) > 10, "the break header is not green")
        expect(count_color(header_png, SYNTHWAVE_ACCENT) == 0, "the break header is in the accent colour")
        expect(notifications(bus) == [], f"a skip notified: {notifications(bus)}")

        # Back to work, then the clock seam: the work period's end passes, the
        # timer flips by itself once and notifies.
        click(x, app, "skipFocusButton")
        app.wait_for(lambda t: "// working" in t, "work again")
        app.advance(90 * 60 + 0.5)
        app.wait_for(lambda t: "// break" in t, "the break after the work period's end", timeout=5)
        got = wait_notifications(bus, 1)
        expect(got == [("Orvane", 0, "Focus done ✦", "Take a 15-min break.", "message-new-instant")],
               f"after work: {got}")
        app.advance(15 * 60 + 0.5)
        app.wait_for(lambda t: "// working" in t, "work after the break's end", timeout=5)
        got = wait_notifications(bus, 2)
        expect(got[1] == ("Orvane", 0, "Break's over", "Back to 90 min session.", "message-new-instant"),
               f"after the break: {got}")
        time.sleep(2)
        expect(len(notifications(bus)) == 2, f"more than one notification per change: {notifications(bus)}")

        # Stop: the idle page, the chosen lengths kept.
        click(x, app, "stopFocusButton")
        texts = app.wait_for(lambda t: "Start focus · 90/15" in t, "the idle page after stop")
        expect("// working" not in texts and not clocks(texts), f"still running: {texts}")
        time.sleep(0.3)
        x.screenshot(out("focus-stopped.png"), PANEL)
        x.run("xdotool", "mousemove", "720", "800")
        app.wait_for(lambda t: "Start focus · 90/15" not in t, "the island to collapse")
        time.sleep(1.5)
        expect(app.item("secondEarClock") is None, "the clock stays beside the island after stop")
        app.check_stall("focus tab, a round of the timer")
        print("ok")
    finally:
        x.close()
        bus.close()


if __name__ == "__main__":
    main()
