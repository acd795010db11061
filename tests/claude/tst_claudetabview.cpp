/*
 * Loads Claude/ClaudeTabView.qml in a ViewHarness with a fresh NotchViewModel for each test. Each
 * test drives the claude sub-model's setters and checks the visible texts and named items. init
 * builds the model before the view that receives it. cleanup fails the test on any QML warning,
 * then destroys the view before the model.
 */
#include "ViewHarness.h"
#include "ViewTree.h"
#include "app/NotchViewModel.h"
#include "app/QmlModules.h"
#include "core/Palette.h"
#include "core/ThemeStore.h"

#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QTest>

namespace {
using ViewTree::texts;
using ViewTree::visibleNamed;

// The bar's segments drawn at full strength in the given colour.
int litSegments(QQuickItem *gauge, const QColor &color) {
  // Exactly one visible gaugeBar is required; any other count returns -1, so the caller's
  // comparison fails. A cell counts only at full opacity and in exactly the given colour.
  const QList<QQuickItem *> bars = visibleNamed(gauge, "gaugeBar");
  if (bars.size() != 1) return -1;
  int lit = 0;
  for (QQuickItem *cell : bars[0]->childItems())
    if (cell->opacity() == 1 && cell->property("color").value<QColor>() == color) ++lit;
  return lit;
}

ClaudeUsageWindow tokens(qint64 input, qint64 output, qint64 creation, qint64 cacheRead, qint64 messages) {
  ClaudeUsageWindow w;
  w.inputTokens = input;
  w.outputTokens = output;
  w.cacheCreationTokens = creation;
  w.cacheReadTokens = cacheRead;
  w.messageCount = messages;
  return w;
}
}  // namespace

// The claude tab loads without QML warnings and shows each state of the model.
class TestClaudeTabView : public QObject {
  Q_OBJECT
  std::unique_ptr<NotchViewModel> m_model;
  // Declared after m_model, so it is destroyed first even without cleanup.
  std::unique_ptr<ViewHarness> m_view;

  // Every text visible under the view's root, used for the contains() checks.
  QStringList shown() { return texts(m_view->root()); }

 private slots:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    // Registers the QML modules before any view loads.
    QmlModules::registerAll();
  }

  void init() {
    // No credentials service: a poll finds no login and says so.
    m_model = std::make_unique<NotchViewModel>(NotchViewModel::Deps{});
    m_view = std::make_unique<ViewHarness>();
    // The model is handed in as the root's "model" property at 510×420. On a load failure the
    // harness's problem text becomes the failure message.
    QVERIFY2(m_view->load("Claude/ClaudeTabView.qml", {{"model", QVariant::fromValue(m_model.get())}}, {510, 420}),
             qPrintable(m_view->problem()));
  }

  void cleanup() {
    // A QML warning logged during any test fails that test here.
    QVERIFY2(m_view->warnings().isEmpty(), qPrintable(m_view->firstWarning()));
    m_view.reset();
    m_model.reset();
  }

  void beforeAnyReading() {
    const QStringList t = shown();
    for (const char *text :
         {"ACCOUNT LIMITS", "refresh", "Connect your Claude account.", "LOCAL ESTIMATE", "Reading logs…"})
      QVERIFY2(t.contains(QString::fromUtf8(text)), qPrintable(text + (" not in " + t.join("|"))));
    // Before any reading there are no limit gauges and no age line.
    QVERIFY(visibleNamed(m_view->root(), "limitGauge").isEmpty());
    QVERIFY(visibleNamed(m_view->root(), "updatedText").isEmpty());
  }

  // The first poll, with no reading yet: the card and the button both say so.
  void whileTheFirstPollRuns() {
    // The error is set first, then refreshing. The busy card must hide it, and it must return once
    // refreshing ends.
    m_model->claude()->setClaudeError(QString("No pude leer el uso real."));
    m_model->claude()->setIsRefreshingClaude(true);
    QTRY_VERIFY(shown().contains("Reading your usage…"));
    const QStringList t = shown();
    QVERIFY(t.contains("…"));
    QVERIFY(!t.contains("refresh"));
    QVERIFY(!t.contains("No pude leer el uso real."));
    m_model->claude()->setIsRefreshingClaude(false);
    QTRY_VERIFY(shown().contains("No pude leer el uso real."));
  }

  void gaugesOfAReading() {
    ClaudeRealUsage r;
    // Real time is used because default Deps supply no clock. The extra 30 s keeps "1h 30m" stable
    // while the test runs.
    r.updatedAt = QDateTime::currentDateTimeUtc();
    r.fiveHour = ClaudeLimitWindow{50, QDateTime::currentDateTimeUtc().addSecs(90 * 60 + 30)};
    r.sevenDay = ClaudeLimitWindow{120, std::nullopt};
    r.sevenDayOpus = ClaudeLimitWindow{10, std::nullopt};
    m_model->claude()->setClaudeReal(r);
    QTRY_COMPARE(visibleNamed(m_view->root(), "limitGauge").size(), 3);
    const QStringList t = shown();
    for (const char *text : {"just now", "5-hour window", "50%", "↻ resets in 1h 30m", "weekly (7 days)",
                             "120%", "weekly · opus", "10%"})
      QVERIFY2(t.contains(QString::fromUtf8(text)), qPrintable(text + (" not in " + t.join("|"))));
    QVERIFY(!t.contains("Connect your Claude account."));
    QVERIFY(t.indexOf("5-hour window") < t.indexOf("weekly (7 days)"));

    const Palette palette = ThemeStore::shared().palette();
    const auto gauges = visibleNamed(m_view->root(), "limitGauge");
    // Lit segments: 50 % of 28 = 14 in amber, 120 % fills all 28 in red, and opus at 10 % → 2.8 →
    // 3 in green.
    QCOMPARE(litSegments(gauges[0], palette.amber()), 14);
    QCOMPARE(litSegments(gauges[1], palette.red()), 28);
    QCOMPARE(litSegments(gauges[2], palette.green()), 3);
    QCOMPARE(visibleNamed(gauges[1], "gaugeReset").size(), 0);  // no reset time, no line

    // Opus and Sonnet windows alone are no data: back to the card.
    ClaudeRealUsage modelsOnly;
    // Only the opus window is left, which shows nothing on its own, so the connect card returns.
    modelsOnly.updatedAt = r.updatedAt;
    modelsOnly.sevenDayOpus = r.sevenDayOpus;
    m_model->claude()->setClaudeReal(modelsOnly);
    QTRY_VERIFY(shown().contains("Connect your Claude account."));
    QVERIFY(visibleNamed(m_view->root(), "limitGauge").isEmpty());
  }

  void localCards() {
    // Five hours: 600k + 300k + 100k = "1.0M", and 1M / 5M implied = "~20%". Week: 3M + 1M + 0.5M
    // = "4.5M", with 2,000,000 cache reads shown as "2.0M cache".
    m_model->claude()->setClaudeUsage(ClaudeLocalUsage{tokens(600'000, 300'000, 100'000, 12'000, 42),
                                             tokens(3'000'000, 1'000'000, 500'000, 2'000'000, 310)});
    m_model->claude()->setImplied5h(5'000'000.0);
    QTRY_VERIFY(shown().contains("1.0M"));
    const QStringList t = shown();
    for (const char *text :
         {"last 5h", "~20%", "tk", "42 msgs · 12k cache", "last 7 days", "4.5M", "310 msgs · 2.0M cache"})
      QVERIFY2(t.contains(QString::fromUtf8(text)), qPrintable(text + (" not in " + t.join("|"))));
    QVERIFY(!t.contains("Reading logs…"));
    QCOMPARE(visibleNamed(m_view->root(), "localPercent").size(), 1);  // the week is not calibrated
  }

  // A click on the refresh button runs a poll; without a login it says so.
  void refreshButtonPolls() {
    const auto buttons = visibleNamed(m_view->root(), "refreshButton");
    QCOMPARE(buttons.size(), 1);
    // The button's centre is mapped to scene coordinates, so the click lands on it wherever the
    // layout puts it.
    const QPointF centre = buttons[0]->mapToScene(QPointF(buttons[0]->width() / 2, buttons[0]->height() / 2));
    QTest::mouseClick(m_view->view(), Qt::LeftButton, {}, centre.toPoint());
    // Without credentials the poll ends in the no-login message.
    QTRY_VERIFY(shown().contains("No encontré tu login de Claude Code."));
  }
};

QTEST_MAIN(TestClaudeTabView)
#include "tst_claudetabview.moc"
