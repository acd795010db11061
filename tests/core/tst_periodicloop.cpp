#include "core/BootTimer.h"
#include "core/PeriodicLoop.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <qcoro/qcorotimer.h>

// The pauses of the loops sleep on the boot clock; an injected clock stands in
// for time that passed while the machine slept.
class TestPeriodicLoop : public QObject {
  Q_OBJECT
 private slots:
  void timer_firesAfterPause() {
    BootTimer timer;
    QSignalSpy fired(&timer, &BootTimer::timeout);
    QElapsedTimer clock;
    clock.start();
    timer.start(120);
    QVERIFY(fired.wait(2000));
    QVERIFY(clock.elapsed() >= 115);
    QCOMPARE(fired.count(), 1);
  }

  // The clock says 100 s passed (as after a suspend): a 10 s pause whose
  // deadline lies behind the boot clock fires on the next event-loop turn.
  void timer_pastDeadlineFiresAtOnce() {
    const qint64 lag = 100'000'000'000;
    BootTimer timer(nullptr, [lag] { return BootTimer::bootNowNs() - lag; });
    QSignalSpy fired(&timer, &BootTimer::timeout);
    QElapsedTimer clock;
    clock.start();
    timer.start(10'000);
    QVERIFY(fired.wait(1000));
    QVERIFY(clock.elapsed() < 500);
  }

  void timer_cancelledNeverFires() {
    BootTimer timer;
    QSignalSpy fired(&timer, &BootTimer::timeout);
    timer.start(50);
    timer.cancel();
    QVERIFY(!timer.isActive());
    QTest::qWait(150);
    QCOMPARE(fired.count(), 0);
  }

  void loop_firstPassAtOnceThenPauses() {
    int passes = 0;
    PeriodicLoop loop([&]() -> QCoro::Task<> { ++passes; co_return; }, [] { return 10'000; });
    loop.start();
    QCOMPARE(passes, 1);  // no initial pause
    QVERIFY(loop.isPausing());
    loop.start();  // already running: no second pass
    QCOMPARE(passes, 1);
    loop.stop();
  }

  // A pass that takes longer than the pause never overlaps the next one, and
  // the pause is asked for after every pass.
  void loop_passesNeverOverlap() {
    int running = 0, maxRunning = 0, passes = 0, pauseAsked = 0;
    PeriodicLoop loop(
        [&]() -> QCoro::Task<> {
          ++running;
          maxRunning = std::max(maxRunning, running);
          QTimer t;
          t.start(40);
          co_await t;
          --running;
          ++passes;
        },
        [&] {
          ++pauseAsked;
          return 1;
        });
    loop.start();
    QTRY_VERIFY_WITH_TIMEOUT(passes >= 3, 3000);
    loop.stop();
    QTRY_COMPARE(running, 0);  // the pass in flight finishes before its state goes away
    QCOMPARE(maxRunning, 1);
    QVERIFY(pauseAsked >= 3);
  }

  void loop_stopEndsPauseAtOnce() {
    int passes = 0;
    PeriodicLoop loop([&]() -> QCoro::Task<> { ++passes; co_return; }, [] { return 60'000; });
    loop.start();
    QVERIFY(loop.isPausing());
    loop.stop();
    QVERIFY(!loop.isPausing());
    QVERIFY(!loop.isRunning());
    QTest::qWait(50);
    QCOMPARE(passes, 1);
  }

  // Stopped mid-pass: the pass completes, but no pause and no next pass follow.
  void loop_stopDuringPassRunsNoMore() {
    int passes = 0;
    PeriodicLoop loop(
        [&]() -> QCoro::Task<> {
          QTimer t;
          t.start(30);
          co_await t;
          ++passes;
        },
        [] { return 1; });
    QSignalSpy done(&loop, &PeriodicLoop::passFinished);
    loop.start();
    loop.stop();
    QVERIFY(done.wait(1000));
    QTest::qWait(50);
    QCOMPARE(passes, 1);
    QVERIFY(!loop.isPausing());
  }

  void loop_wakeAfterSuspendRunsNextPassAtOnce() {
    qint64 lag = 0;
    int passes = 0;
    PeriodicLoop loop([&]() -> QCoro::Task<> { ++passes; co_return; }, [] { return 600'000; },
                      nullptr, [&] { return BootTimer::bootNowNs() - lag; });
    lag = 700'000'000'000;  // the 600 s pause ran out while the machine slept
    loop.start();
    QTRY_VERIFY_WITH_TIMEOUT(passes >= 2, 1000);
    loop.stop();
  }
};

QTEST_GUILESS_MAIN(TestPeriodicLoop)
#include "tst_periodicloop.moc"
