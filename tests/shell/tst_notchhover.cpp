/*
 * Drives NotchHover's delayed collapse and reappear timers against a NotchViewModel whose port
 * scan only counts its calls and returns no servers, so the tests can see each refresh. init()
 * gives every test a fresh model and a zero count. The tests wait in real time and check elapsed
 * times against NotchHover's delay constants.
 */
#include "app/NotchViewModel.h"
#include "shell/NotchHover.h"

#include <QSignalSpy>
#include <QElapsedTimer>
#include <QTest>
#include <QtConcurrent>

class TestNotchHover : public QObject {
  Q_OBJECT
  int m_scans = 0;
  std::unique_ptr<NotchViewModel> m_model;

 private slots:
  void init() {
    m_scans = 0;
    NotchViewModel::Deps s;
    // Counts refreshes. The ready future makes each scan finish at once.
    s.servers.scanPorts = [this] {
      ++m_scans;
      return QtFuture::makeReadyFuture(QList<DevServer>{});
    };
    s.network.interfaces = [] { return QList<NetworkInterface>{}; };
    m_model = std::make_unique<NotchViewModel>(s);
  }

  // Leaving and coming back within 0.22 s keeps the island open, with no
  // collapse in between and no second refresh.
  void reenterWithinDelayStaysOpen() {
    NotchHover hover;
    hover.setModel(m_model.get());
    QSignalSpy changes(&hover, &NotchHover::isExpandedChanged);
    hover.handleHover(true);
    QVERIFY(hover.isExpanded() && m_model->isExpanded());
    QVERIFY(!hover.secondEarVisible());
    hover.handleHover(false);
    QTest::qWait(120);
    hover.handleHover(true);
    QTest::qWait(250);
    QVERIFY(hover.isExpanded());
    // Only one change is seen, the expansion, because the brief leave never collapsed the island.
    QCOMPARE(changes.count(), 1);
    // QTRY_ waits because the refresh may land only after the event loop runs.
    QTRY_COMPARE(m_scans, 1);
  }

  // Collapses 0.22 s after leaving; the side indicator returns 0.43 s later,
  // unless the pointer is back first.
  void collapseThenSideIndicatorReturns() {
    NotchHover hover;
    hover.setModel(m_model.get());
    hover.handleHover(true);
    QElapsedTimer clock;
    clock.start();
    hover.handleHover(false);
    QTRY_VERIFY_WITH_TIMEOUT(!hover.isExpanded(), 1000);
    // The 5 ms slack allows for timer granularity.
    QVERIFY(clock.elapsed() >= NotchHover::kCollapseDelayMs - 5);
    QVERIFY(!m_model->isExpanded());
    QVERIFY(!hover.secondEarVisible());
    QTRY_VERIFY_WITH_TIMEOUT(hover.secondEarVisible(), 1500);
    QVERIFY(clock.elapsed() >= NotchHover::kCollapseDelayMs + NotchHover::kReappearDelayMs - 10);

    hover.handleHover(true);
    hover.handleHover(false);
    QTRY_VERIFY_WITH_TIMEOUT(!hover.isExpanded(), 1000);
    // 200 ms after collapsing, the 0.43 s reappear delay has not yet run out, so re-entering
    // cancels the indicator's return.
    QTest::qWait(200);
    hover.handleHover(true);  // back before the indicator returned
    QTest::qWait(400);
    QVERIFY(!hover.secondEarVisible());
  }

  void settingsCollapsesAtOnce() {
    NotchHover hover;
    hover.setModel(m_model.get());
    QSignalSpy settings(&hover, &NotchHover::settingsRequested);
    hover.handleHover(true);
    // openSettings collapses without the leave delay and emits settingsRequested once.
    hover.openSettings();
    QVERIFY(!hover.isExpanded());
    QCOMPARE(settings.count(), 1);
  }
};

QTEST_GUILESS_MAIN(TestNotchHover)
#include "tst_notchhover.moc"
