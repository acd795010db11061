/*
 * Tests the focus timer. FocusRules turns seconds into an m:ss clock and builds the tab's texts
 * and pills. FocusStore moves through idle, working and onBreak periods against an injected wall
 * clock. The Timer helper wires the store's wall clock, auth request and notify hooks to fields
 * the test reads, and its run method drives the store from a short script. That lets each states
 * row start from a fresh store and check phase, clock and notifications together. Other slots
 * check the real ticker with short waits, its end through stopFocus and NotchViewModel::stop, and
 * that StatusBarModel forwards clock changes without rebuilding its indicator list.
 */
#include "app/NotchViewModel.h"
#include "core/ThemeStore.h"
#include "focus/FocusRules.h"
#include "focus/FocusStore.h"
#include "shell/StatusBarModel.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

// A focus store on a wall clock the test moves, with its notifications
// written down as "title|body".
struct Timer {
  // A fixed UTC start, so every expected clock value follows only from the seconds a script adds,
  // and local time-zone shifts cannot move it.
  QDateTime now = QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);
  QStringList notes;
  // Counts requestAuth calls; startSetsTheEnd expects exactly one after a single start.
  int authRequests = 0;
  // Counts wall-clock reads; the ticker tests count ticks with it, since each tick reads the clock
  // once.
  int clockReads = 0;
  // Declared after the fields the hooks touch, so the store is destroyed before them.
  std::unique_ptr<FocusStore> store;

  Timer() {
    FocusStore::Deps deps;
    // The hooks capture this, so each one reads and writes this Timer's fields, and the test moves
    // now directly between calls.
    deps.wallClock = [this] {
      ++clockReads;
      return now;
    };
    deps.requestAuth = [this] { ++authRequests; };
    deps.notify = [this](const QString &title, const QString &body) { notes << title + "|" + body; };
    store = std::make_unique<FocusStore>(deps);
  }

  // Runs a script of steps separated by ";": start, stop, skip, tick,
  // "+S" (S seconds pass on the wall clock, no tick), "work M", "break M".
  void run(const QString &script) {
    // SkipEmptyParts makes an empty script, as in the launch row, run no step at all, and trimming
    // lets steps be written as "start; +1".
    for (const QString &raw : script.split(';', Qt::SkipEmptyParts)) {
      // Time steps take fractional seconds: "+2999.4" becomes 2999400 ms, so rows can land just
      // either side of a clock boundary.
      const QString step = raw.trimmed();
      if (step == "start") store->startFocus();
      else if (step == "stop") store->stopFocus();
      else if (step == "skip") store->skipFocusPhase();
      else if (step == "tick") store->focusTick();
      else if (step.startsWith('+')) now = now.addMSecs(qint64(step.mid(1).toDouble() * 1000));
      else if (step.startsWith("work ")) store->chooseWorkMinutes(step.mid(5).toInt());
      else if (step.startsWith("break ")) store->chooseBreakMinutes(step.mid(6).toInt());
      else QFAIL(qPrintable("unknown step " + step));
    }
  }
};

// Names a phase as the rows spell it, so a failing QCOMPARE prints words rather than enum values;
// the return after the switch covers a value outside the enum.
QString phaseName(FocusPhase p) {
  switch (p) {
    case FocusPhase::idle: return "idle";
    case FocusPhase::working: return "working";
    case FocusPhase::onBreak: return "onBreak";
  }
  return {};
}

// The notifications at the end of a default 50/10 work period and of its break, in the
// "title|body" form Timer records; the 90/15 rows spell theirs out.
const QString kWorkDone = "Focus done ✦|Take a 10-min break.";
const QString kBreakOver = "Break's over|Back to 50 min session.";

}  // namespace

class TestFocus : public QObject {
  Q_OBJECT
 private slots:
  // Test mode points QStandardPaths at test locations, so anything the stores save stays out of
  // the user's own folders.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // The clock rounds to the nearest whole second and then writes minutes:seconds, so 59.6 becomes
  // 60 and reads 1:00, while 59.4 becomes 59 and reads 0:59. Minutes never roll into hours (5400
  // reads 90:00), and negative or NaN input reads 0:00.
  void clock_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("fifty minutes") << 3000.0 << "50:00";
    QTest::newRow("59.6 rounds up to a minute") << 59.6 << "1:00";
    QTest::newRow("59.4 rounds down") << 59.4 << "0:59";
    QTest::newRow("half a second rounds up") << 0.5 << "0:01";
    QTest::newRow("zero") << 0.0 << "0:00";
    QTest::newRow("negative") << -3.2 << "0:00";
    QTest::newRow("ninety minutes, no hours") << 5400.0 << "90:00";
    QTest::newRow("seconds padded") << 605.0 << "10:05";
    QTest::newRow("not a number") << std::nan("") << "0:00";
  }
  void clock() {
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(FocusRules::focusClock(seconds), text);
  }

  // The timer's states, each row a script from a fresh store: the phase, the
  // clock and the notifications posted after it.
  void states_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("phase");
    QTest::addColumn<QString>("clock");
    QTest::addColumn<QStringList>("notes");
    const QStringList none;
    QTest::newRow("launch") << "" << "idle" << "0:00" << none;
    QTest::newRow("start with the defaults") << "start" << "working" << "50:00" << none;
    QTest::newRow("one second later") << "start; +1; tick" << "working" << "49:59" << none;
    // 2999.4 s leaves 0.6 s, which rounds up to 0:01 rather than showing 0:00 before the phase
    // flips.
    QTest::newRow("just before the end") << "start; +2999.4; tick" << "working" << "0:01" << none;
    // Reaching the end flips to a break whose clock shows its full 10 minutes and posts one
    // notification.
    QTest::newRow("end of work") << "start; +3000; tick" << "onBreak" << "10:00" << QStringList{kWorkDone};
    QTest::newRow("end of the break") << "start; +3000; tick; +600; tick" << "working" << "50:00"
                                      << QStringList{kWorkDone, kBreakOver};
    // The break ends 600 s after the tick that began it at 3000.8, so 599.6 s later 0.2 s remains.
    // That reads 0:00, the store is still onBreak, and no second notification is posted.
    QTest::newRow("the break counts from the tick, not the end")
        << "start; +3000.8; tick; +599.6; tick" << "onBreak" << "0:00" << QStringList{kWorkDone};
    QTest::newRow("skip work") << "start; +100; skip" << "onBreak" << "10:00" << none;
    // Skips post no notification, and skipping a break starts a fresh full work period.
    QTest::newRow("skip the break: a full session") << "start; skip; +30; tick; skip" << "working" << "50:00"
                                                    << none;
    QTest::newRow("skip while idle") << "skip" << "idle" << "0:00" << none;
    QTest::newRow("stop") << "start; +10; tick; stop" << "idle" << "0:00" << none;
    // After a stop, a tick changes nothing, even one well past the old end.
    QTest::newRow("stop, then a tick") << "start; stop; +4000; tick" << "idle" << "0:00" << none;
    QTest::newRow("start after a stop") << "start; +100; stop; start" << "working" << "50:00" << none;
    QTest::newRow("start while running starts over") << "start; +100; tick; start" << "working" << "50:00"
                                                     << none;
    QTest::newRow("tick while idle") << "tick" << "idle" << "0:00" << none;
    QTest::newRow("asleep across one end") << "start; +3500; tick" << "onBreak" << "10:00"
                                           << QStringList{kWorkDone};
    // After a long gap the first tick moves just one phase, to a break timed from that tick. The
    // second tick, at the same instant, finds time left.
    QTest::newRow("asleep across several ends: one flip")
        << "start; +36000; tick; tick" << "onBreak" << "10:00" << QStringList{kWorkDone};
    // Lengths below one minute are held to one minute: work 0 runs 1:00, and break -5 is accepted
    // without failing.
    QTest::newRow("below one minute runs one minute")
        << "work 0; break -5; start" << "working" << "1:00" << none;
    QTest::newRow("a zero-minute work period ends after a minute")
        << "work 0; start; +60; tick" << "onBreak" << "10:00" << QStringList{kWorkDone};
    // Choosing a length mid-period leaves the running end alone.
    QTest::newRow("new lengths wait for the next period")
        << "start; work 25; +1; tick" << "working" << "49:59" << none;
    QTest::newRow("90/15")
        << "work 90; break 15; start; +5400; tick" << "onBreak" << "15:00"
        << QStringList{"Focus done ✦|Take a 15-min break."};
    QTest::newRow("90/15 back to work")
        << "work 90; break 15; start; +5400; tick; +900; tick" << "working" << "90:00"
        << QStringList{"Focus done ✦|Take a 15-min break.", "Break's over|Back to 90 min session."};
  }
  void states() {
    QFETCH(QString, script);
    QFETCH(QString, phase);
    QFETCH(QString, clock);
    QFETCH(QStringList, notes);
    Timer t;
    t.run(script);
    QCOMPARE(phaseName(t.store->focusPhase()), phase);
    QCOMPARE(t.store->focusClock(), clock);
    QCOMPARE(t.notes, notes);
    // Idle is exactly the case with no end time and no ticker; only then is the remaining time
    // checked, and it must be zero.
    const bool idle = phase == "idle";
    QCOMPARE(t.store->focusEndsAt().has_value(), !idle);
    QCOMPARE(t.store->isTicking(), !idle);
    if (idle) QCOMPARE(t.store->focusRemaining(), 0.0);
  }

  // Each start asks whether notifications can be shown; the end of a period
  // is now plus the length, in wall-clock time.
  void startSetsTheEnd() {
    Timer t;
    t.store->startFocus();
    QCOMPARE(t.authRequests, 1);
    // The end is now plus 3000 s for the default 50 minutes, and the remaining time comes from the
    // same clock value.
    QCOMPARE(t.store->focusEndsAt(), std::optional(t.now.addSecs(3000)));
    QCOMPARE(t.store->focusRemaining(), 3000.0);
  }

  // The clock notifies once per change of its text, not per tick.
  void clockNotifiesOnChange() {
    Timer t;
    t.store->startFocus();
    QSignalSpy clock(t.store.get(), &FocusStore::focusClockChanged);
    QSignalSpy remaining(t.store.get(), &FocusStore::focusRemainingChanged);
    t.run("+0.2; tick; +0.2; tick; +0.2; tick");  // 2999.8 and 2999.6 still read 50:00
    // The remaining time notifies on each of the three ticks. The clock text changes once, on the
    // third tick at 2999.4 s, which rounds to 49:59.
    QCOMPARE(remaining.count(), 3);
    QCOMPARE(clock.count(), 1);
    QCOMPARE(t.store->focusClock(), "49:59");
  }

  // The ticker: its first tick at once, then one a second, and one ticker
  // however often start is pressed. Each tick reads the wall clock once.
  void oneTickerOnRealTime() {
    Timer t;
    t.store->startFocus();
    t.store->startFocus();
    t.store->startFocus();
    // Flushing deferred deletes lets any replaced ticker be destroyed before the children are
    // counted, so the count sees only live PeriodicLoops.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(t.store->findChildren<PeriodicLoop *>().size(), 1);
    const int atStart = t.clockReads;
    // 2.5 s of real time at one tick a second allows between 1 and 3 clock reads, which leaves
    // slack for timer jitter.
    QTest::qWait(2500);
    const int ticks = t.clockReads - atStart;
    QVERIFY2(ticks >= 1 && ticks <= 3, qPrintable(QString::number(ticks)));
  }

  // Stopping ends the ticker at once: no tick follows.
  void stopCancelsTheTicker() {
    Timer t;
    t.store->startFocus();
    t.store->stopFocus();
    const int atStop = t.clockReads;
    // 1.3 s is longer than one tick interval, so a ticker left running would have read the clock
    // at least once.
    QTest::qWait(1300);
    QCOMPARE(t.clockReads, atStop);
    QVERIFY(!t.store->isTicking());
  }

  // The panel model's stop (on quit) ends the focus ticker with the loops.
  void modelStopEndsTheTicker() {
    // Built from empty Deps, so the focus store runs on the model's default hooks.
    NotchViewModel model({});
    model.focus()->startFocus();
    QVERIFY(model.focus()->isTicking());
    model.stop();
    QVERIFY(!model.focus()->isTicking());
  }

  // Beside the island a tick changes the clock text alone: the indicator
  // list (and the items drawn from it) stays as it is until the phase changes.
  void islandClockTicksAlone() {
    QDateTime now = QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);
    NotchViewModel::Deps deps;
    // now is captured by reference, so the loop below moves the model's clock while the test calls
    // focusTick itself.
    deps.focus.wallClock = [&now] { return now; };
    NotchViewModel model(deps);
    StatusBarModel status;
    status.setModel(&model);
    model.focus()->startFocus();
    QCOMPARE(status.focusClock(), "50:00");
    QSignalSpy indicators(&status, &StatusBarModel::indicatorsChanged);
    QSignalSpy clock(&status, &StatusBarModel::focusClockChanged);
    // Three one-second ticks take the clock from 50:00 to 49:57, with one clock signal each and no
    // indicator change.
    for (int i = 0; i < 3; ++i) {
      now = now.addSecs(1);
      model.focus()->focusTick();
    }
    QCOMPARE(status.focusClock(), "49:57");
    QCOMPARE(clock.count(), 3);
    QCOMPARE(indicators.count(), 0);
    // The phase change rebuilds the indicator list once; its first entry carries the break symbol,
    // and the clock resets to 10:00.
    model.focus()->skipFocusPhase();
    QCOMPARE(indicators.count(), 1);
    QCOMPARE(status.indicators().value(0).toMap().value("symbol"), "leaf.fill");
    QCOMPARE(status.focusClock(), "10:00");
  }

  void tabTexts() {
    QCOMPARE(FocusRules::startTitle(50, 10), "Start focus · 50/10");
    QCOMPARE(FocusRules::startTitle(90, 15), "Start focus · 90/15");
    QCOMPARE(FocusRules::phaseHeader(FocusPhase::working), "// working");
    QCOMPARE(FocusRules::phaseHeader(FocusPhase::onBreak), "// break");
    QCOMPARE(FocusRules::phaseColor(FocusPhase::working), "accent");
    QCOMPARE(FocusRules::phaseColor(FocusPhase::onBreak), "green");
    QCOMPARE(FocusRules::periodLength(FocusPhase::working, 50, 10), "50m session");
    QCOMPARE(FocusRules::periodLength(FocusPhase::onBreak, 50, 10), "10m break");
    QCOMPARE(FocusRules::skipTitle(FocusPhase::working), "skip to break");
    QCOMPARE(FocusRules::skipTitle(FocusPhase::onBreak), "back to work");
  }

  void presetPills() {
    const Palette p = currentPalette();
    // The chosen pill draws black text on the accent fill.
    const auto chosen = FocusRules::presetPill(p, 50, 50);
    QCOMPARE(chosen.text, "50m");
    QVERIFY(chosen.selected);
    QCOMPARE(chosen.textColor, QColor(Qt::black));
    QCOMPARE(chosen.fillColor, p.accent());
    // A pill that is not chosen uses dim text on white at about 6% opacity, with alphaF rounded to
    // hundredths.
    const auto other = FocusRules::presetPill(p, 25, 50);
    QVERIFY(!other.selected);
    QCOMPARE(other.textColor, p.dim());
    QCOMPARE(other.fillColor.rgb(), QColor(Qt::white).rgb());
    QCOMPARE(qRound(other.fillColor.alphaF() * 100), 6);
  }
};

QTEST_GUILESS_MAIN(TestFocus)
#include "tst_focus.moc"
