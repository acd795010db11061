/*
 * Tests the pure rules behind the Claude tab, then the two objects built on them. The rules are
 * gauge fill and colour, which limit windows become gauges, the waiting card and the
 * local-estimate cards. Then ClaudeTabModel, bound to a NotchViewModel's claude sub-model, is
 * checked for exactly which properties it notifies on each change and for a real poll. Last,
 * StatusBarModel's right slot is checked reading the five-hour window. Every age and countdown is
 * written against the fixed clock kNow, which the models receive through the injected wall clock.
 */
#include "claude/ClaudeTabRules.h"
#include "app/NotchViewModel.h"
#include "core/SettingsStore.h"
#include "shell/StatusBarModel.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

using namespace ClaudeTabRules;

namespace {
// Fixed "now": readings are stamped 180 s before it ("3m ago") and the five-hour reset lies 90 min
// after it ("1h 30m").
const QDateTime kNow = QDateTime(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC);

// Which properties of an object announced a change, each notify signal
// counted on its own: "gauges", "refreshing x2".
class NotifySpy {
 public:
  // Only properties declared from this class's offset onward are watched, and only those with a
  // notify signal; "model" is skipped. Spies start here, so signals emitted before construction
  // are never counted.
  explicit NotifySpy(QObject *object) {
    const QMetaObject *meta = object->metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
      const QMetaProperty p = meta->property(i);
      if (!p.hasNotifySignal() || QByteArray(p.name()) == "model") continue;
      m_spies.emplace_back(p.name(), std::make_unique<QSignalSpy>(object, p.notifySignal()));
    }
  }
  // Reports each property that fired since the last call, with a " xN" suffix when it fired N > 1
  // times, then clears every spy so the next call starts from zero.
  QStringList take() {
    QStringList out;
    for (auto &[name, spy] : m_spies) {
      if (spy->count() == 1) out << name;
      if (spy->count() > 1) out << name + QStringLiteral(" x%1").arg(spy->count());
      spy->clear();
    }
    // Sorted, so expected lists don't depend on property declaration order.
    out.sort();
    return out;
  }

 private:
  std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> m_spies;
};

ClaudeLimitWindow window(double pct, std::optional<QDateTime> resetsAt = std::nullopt) {
  return ClaudeLimitWindow{pct, resetsAt};
}

// A reading holding the windows named in `which` ("5h", "7d", "opus", "sonnet").
ClaudeRealUsage reading(const QStringList &which) {
  // Only the 5h window carries a reset time; 7d sits past its limit at 120, opus at 10 and sonnet
  // at 70.
  ClaudeRealUsage r;
  r.updatedAt = kNow.addSecs(-180);
  if (which.contains("5h")) r.fiveHour = window(50, kNow.addSecs(90 * 60));
  if (which.contains("7d")) r.sevenDay = window(120);
  if (which.contains("opus")) r.sevenDayOpus = window(10);
  if (which.contains("sonnet")) r.sevenDaySonnet = window(70);
  return r;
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

// An invalid QVariant in a data row stands for "no value", mapped to nullopt.
std::optional<double> optionalDouble(const QVariant &v) {
  return v.isValid() ? std::optional<double>(v.toDouble()) : std::nullopt;
}
}  // namespace

class TestClaudeTab : public QObject {
  Q_OBJECT
 private slots:
  // Points QStandardPaths at test locations, so no real user files are read or written.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // The segments lit, the colour of number and bar, and the number itself.
  void gauge_data() {
    // Filled segments are pct × segments rounded: 50 % of 28 = 14, 39.9 % → 11.17 → 11, 60 % →
    // 16.8 → 17, 84.9 % → 23.8 → 24, and 12.5 % of 4 = 0.5 → 1. Colour follows the raw figure
    // while the text rounds, so 84.9 reads "85%" yet stays orange; 85 is the first red. Values
    // below 0 and above 100 clamp the bar but not the text.
    QTest::addColumn<double>("pct");
    QTest::addColumn<int>("segments");
    QTest::addColumn<int>("filled");
    QTest::addColumn<QString>("color");
    QTest::addColumn<QString>("text");
    QTest::newRow("0 %: nothing lit") << 0.0 << 28 << 0 << "green" << "0%";
    QTest::newRow("50 %: half the bar in amber") << 50.0 << 28 << 14 << "amber" << "50%";
    QTest::newRow("120 %: every segment, red, the real figure") << 120.0 << 28 << 28 << "red" << "120%";
    QTest::newRow("39.9 %: still green, reads 40%") << 39.9 << 28 << 11 << "green" << "40%";
    QTest::newRow("half a segment rounds up") << 12.5 << 4 << 1 << "green" << "13%";
    QTest::newRow("60 % is orange") << 60.0 << 28 << 17 << "orange" << "60%";
    QTest::newRow("84.9 % is still orange") << 84.9 << 28 << 24 << "orange" << "85%";
    QTest::newRow("85 % is red") << 85.0 << 28 << 24 << "red" << "85%";
    QTest::newRow("a tiny negative figure reads 0%") << -0.3 << 28 << 0 << "green" << "0%";
    QTest::newRow("an absurd figure fills the bar") << 1e300 << 28 << 28 << "red"
                                                    << QString::number(1e300, 'f', 0) + "%";
  }
  // Only pct and segments are set on the Gauge; percentText is checked on the same figure.
  void gauge() {
    QFETCH(double, pct);
    QFETCH(int, segments);
    QFETCH(int, filled);
    QFETCH(QString, color);
    QFETCH(QString, text);
    Gauge g;
    g.pct = pct;
    g.segments = segments;
    QCOMPARE(g.filled(), filled);
    QCOMPARE(g.color(), color);
    QCOMPARE(percentText(pct), text);
  }

  // Which windows become gauges, in which order; the age shows only beside gauges.
  void gaugesOfAReading_data() {
    // Titles always come out as 5h, 7d, opus, sonnet, whatever the input order. Opus and sonnet
    // only show beside a 5h or 7d window, and the age text is empty whenever no gauge shows.
    QTest::addColumn<QStringList>("windows");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("updated");
    QTest::newRow("all four, fixed order")
        << QStringList{"sonnet", "opus", "7d", "5h"}
        << QStringList{"5-hour window", "weekly (7 days)", "weekly · opus", "weekly · sonnet"} << "3m ago";
    QTest::newRow("weekly alone is enough")
        << QStringList{"7d"} << QStringList{"weekly (7 days)"} << "3m ago";
    QTest::newRow("five hours and sonnet")
        << QStringList{"5h", "sonnet"} << QStringList{"5-hour window", "weekly · sonnet"} << "3m ago";
    QTest::newRow("opus and sonnet alone: no gauges") << QStringList{"opus", "sonnet"} << QStringList{} << "";
    QTest::newRow("an empty reading") << QStringList{} << QStringList{} << "";
  }
  void gaugesOfAReading() {
    QFETCH(QStringList, windows);
    QFETCH(QStringList, titles);
    QFETCH(QString, updated);
    const auto r = std::optional<ClaudeRealUsage>(reading(windows));
    QStringList shown;
    // Each gauge from a server reading has 28 segments and is not marked as an estimate.
    for (const Gauge &g : gauges(r)) {
      shown << g.title;
      QCOMPARE(g.segments, 28);
      QVERIFY(!g.estimate);
    }
    QCOMPARE(shown, titles);
    QCOMPARE(showsGauges(r), !titles.isEmpty());
    QCOMPARE(updatedText(r, kNow), updated);
    // A missing reading gives no gauges and an empty age.
    QVERIFY(gauges(std::nullopt).isEmpty());
    QCOMPARE(updatedText(std::nullopt, kNow), QString());
  }

  void resetLine() {
    const QList<Gauge> g = gauges(reading({"5h", "7d"}));
    QCOMPARE(g[0].pct, 50.0);
    // A reset 90 min ahead reads "1h 30m". Two hours later the reset lies in the past and the
    // countdown reads "now".
    QCOMPARE(g[0].resetText(kNow), QStringLiteral("↻ resets in 1h 30m"));
    QCOMPARE(g[0].resetText(kNow.addSecs(2 * 3600)), QStringLiteral("↻ resets in now"));
    QCOMPARE(g[1].resetText(kNow), QString());  // no reset time: no line
  }

  // A running poll wins over any error: busy card, "Reading your usage…" and a "…" button.
  // Otherwise an error shows as given, or the connect prompt when there is none.
  void waitingCardAndButton_data() {
    QTest::addColumn<bool>("refreshing");
    QTest::addColumn<QVariant>("error");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label");
    QTest::newRow("first poll running") << true << QVariant() << true << "Reading your usage…" << "…";
    QTest::newRow("a poll hides the last error")
        << true << QVariant("No pude leer el uso real.") << true << "Reading your usage…" << "…";
    QTest::newRow("no login found") << false << QVariant("No encontré tu login de Claude Code.") << false
                                    << "No encontré tu login de Claude Code." << "refresh";
    QTest::newRow("nothing yet")
        << false << QVariant() << false << "Connect your Claude account." << "refresh";
  }
  void waitingCardAndButton() {
    QFETCH(bool, refreshing);
    QFETCH(QVariant, error);
    QFETCH(bool, busy);
    QFETCH(QString, text);
    QFETCH(QString, label);
    const auto card =
        waitingCard(refreshing, error.isValid() ? std::optional<QString>(error.toString()) : std::nullopt);
    QCOMPARE(card.busy, busy);
    QCOMPARE(card.text, text);
    QCOMPARE(refreshLabel(refreshing), label);
  }

  // Tokens are input + output + cache creation. Row one: 1,000 + 200,000 + 1,300,000 = 1.5M, while
  // the 12,345 cache reads show as "12k". Row two: 400 + 500 + 100 = "1k", and 61.6 → "~62%" in
  // orange. Without a calibrated percentage, both the percent text and its colour stay empty.
  void localCard_data() {
    QTest::addColumn<ClaudeUsageWindow>("window");
    QTest::addColumn<QVariant>("pct");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QString>("percentColor");
    QTest::addColumn<QString>("tokensText");
    QTest::addColumn<QString>("detail");
    // Cache reads are shown apart and never count toward the tokens.
    QTest::newRow("not calibrated yet") << tokens(1000, 200'000, 1'300'000, 12'345, 42) << QVariant() << ""
                                        << "" << "1.5M" << "42 msgs · 12k cache";
    QTest::newRow("calibrated at 61.6") << tokens(400, 500, 100, 2'500'000'000, 1) << QVariant(61.6) << "~62%"
                                        << "orange" << "1k" << "1 msgs · 2.5B cache";
    QTest::newRow("past the limit") << tokens(0, 0, 0, 0, 0) << QVariant(130.2) << "~130%" << "red" << "0"
                                    << "0 msgs · 0 cache";
  }
  void localCard() {
    QFETCH(ClaudeUsageWindow, window);
    QFETCH(QVariant, pct);
    QFETCH(QString, percent);
    QFETCH(QString, percentColor);
    QFETCH(QString, tokensText);
    QFETCH(QString, detail);
    // The accent is handed through unchanged.
    const LocalCard c = ClaudeTabRules::localCard("last 5h", window, optionalDouble(pct), "orange");
    QCOMPARE(c.percentText, percent);
    QCOMPARE(c.percentColor, percentColor);
    QCOMPARE(c.tokens, tokensText);
    QCOMPARE(c.detail, detail);
    QCOMPARE(c.accent, QStringLiteral("orange"));
  }

  void localCardsOrderAndAccents() {
    ClaudeLocalUsage usage{tokens(10, 0, 0, 0, 1), tokens(20, 0, 0, 0, 2)};
    // The 5h card comes first with the orange accent and the 7-day card follows in purple. With no
    // 7-day percentage its percent text is empty, hence the trailing space in the joined string.
    const QList<LocalCard> cards = localCards(usage, 20.0, std::nullopt);
    QCOMPARE(cards.size(), 2);
    QCOMPARE(cards[0].title + " " + cards[0].accent + " " + cards[0].tokens + " " + cards[0].percentText,
             QStringLiteral("last 5h orange 10 ~20%"));
    QCOMPARE(cards[1].title + " " + cards[1].accent + " " + cards[1].tokens + " " + cards[1].percentText,
             QStringLiteral("last 7 days purple 20 "));
  }

  // The tab object follows every usage field of the model, once per change,
  // and its refresh runs a real poll.
  void tabModelFollowsTheModel() {
    // No credentials service: a poll finds no login. The model's clock is
    // the one the tab's ages and countdowns are written against.
    NotchViewModel::Deps services;
    // The model's clock is fixed at kNow, which is what makes "3m ago" and "1h 30m" exact below.
    services.claude.wallClock = [] { return kNow; };
    NotchViewModel model(services);
    ClaudeTabModel tab;
    tab.setModel(model.claude());
    QCOMPARE(tab.waitingText(), QStringLiteral("Connect your Claude account."));
    QVERIFY(!tab.hasLocal());
    QVERIFY(tab.localCards().isEmpty());
    QVERIFY(!tab.showsGauges());

    // Each change of the model notifies just the values it moved, once.
    NotifySpy notified(&tab);
    ClaudeRealUsage real = reading({"5h"});
    model.claude()->setClaudeReal(real);
    QCOMPARE(notified.take(), (QStringList{"gauges", "showsGauges", "updatedText"}));
    model.claude()->setClaudeReal(real);  // the same reading again: nothing to redraw
    QCOMPARE(notified.take(), QStringList{});
    // Not refreshing, so only the waiting text moves, from the connect prompt to "x".
    model.claude()->setClaudeError(QString("x"));
    QCOMPARE(notified.take(), QStringList{"waitingText"});
    // Toggling refreshing moves the label, the busy flag and the waiting text, each once per
    // toggle.
    model.claude()->setIsRefreshingClaude(true);
    QCOMPARE(notified.take(), (QStringList{"refreshLabel", "refreshing", "waitingBusy", "waitingText"}));
    model.claude()->setIsRefreshingClaude(false);
    QCOMPARE(notified.take(), (QStringList{"refreshLabel", "refreshing", "waitingBusy", "waitingText"}));
    // Cache reads (7 here) don't change the token sums; setting usage alone notifies only hasLocal
    // and localCards.
    ClaudeLocalUsage usage{tokens(1'000'000, 0, 0, 7, 3), tokens(2'000'000, 0, 0, 0, 9)};
    model.claude()->setClaudeUsage(usage);
    QCOMPARE(notified.take(), (QStringList{"hasLocal", "localCards"}));
    // Calibration only re-renders the cards: 1,000,000 / 5,000,000 = 20 %, and for the week
    // 2,000,000 / 4,000,000 = 50 %.
    model.claude()->setImplied5h(5'000'000.0);
    QCOMPARE(notified.take(), QStringList{"localCards"});
    model.claude()->setImplied7d(4'000'000.0);
    QCOMPARE(notified.take(), QStringList{"localCards"});

    QVERIFY(tab.showsGauges());
    QCOMPARE(tab.updatedText(), QStringLiteral("3m ago"));
    // Gauges reach QML as a list of maps keyed by title, percentText, color, filled and resetText.
    const QVariantMap g = tab.gauges().value(0).toMap();
    QCOMPARE(g["title"].toString(), QStringLiteral("5-hour window"));
    QCOMPARE(g["percentText"].toString(), QStringLiteral("50%"));
    QCOMPARE(g["color"].toString(), QStringLiteral("amber"));
    QCOMPARE(g["filled"].toInt(), 14);
    QCOMPARE(g["resetText"].toString(), QStringLiteral("↻ resets in 1h 30m"));
    const QVariantList cards = tab.localCards();
    QCOMPARE(cards.size(), 2);
    QCOMPARE(cards[0].toMap()["percentText"].toString(), QStringLiteral("~20%"));
    QCOMPARE(cards[1].toMap()["percentText"].toString(), QStringLiteral("~50%"));
    // Millions keep one decimal even when whole: 2,000,000 → "2.0M".
    QCOMPARE(cards[1].toMap()["tokens"].toString(), QStringLiteral("2.0M"));

    // Error and reading are cleared first, so the waiting text afterwards can only come from the
    // poll. The poll finishes asynchronously, hence QTRY, and without credentials it ends in the
    // no-login message.
    model.claude()->setClaudeError(std::nullopt);
    model.claude()->setClaudeReal(std::nullopt);
    tab.refresh();
    QTRY_COMPARE(tab.waitingText(), QStringLiteral("No encontré tu login de Claude Code."));
    QVERIFY(!tab.refreshing());
    QCOMPARE(tab.refreshLabel(), QStringLiteral("refresh"));
  }

  // The status bar's claude figures come from the five-hour window.
  void statusBarReadsTheFiveHourWindow_data() {
    // "none" means no reading is set at all, unlike an empty list.
    QTest::addColumn<QStringList>("windows");
    QTest::addColumn<QVariant>("pct");
    QTest::addColumn<QString>("reset");
    QTest::addColumn<QString>("rightEar");
    QTest::addColumn<QStringList>("notified");   // by the reading
    QTest::addColumn<QString>("minuteLater");    // the right ear after a poll a minute on
    // Without a five-hour window the right slot shows "—", and neither slot notifies.
    QTest::newRow("no reading") << QStringList{"none"} << QVariant() << "" << "—" << QStringList{} << "—";
    QTest::newRow("weekly only") << QStringList{"7d"} << QVariant() << "" << "—" << QStringList{} << "—";
    // The reset is pushed 30 s further, to 90 min 30 s, so it reads "01:30". A minute later 89 min
    // 30 s reads "01:29": seconds are dropped, not rounded.
    QTest::newRow("five hours at 50, resets in 1h 30m")
        << QStringList{"5h"} << QVariant(50.0) << "01:30" << "50% · 01:30" << QStringList{"leftSlot", "rightSlot"}
        << "50% · 01:29";
  }
  void statusBarReadsTheFiveHourWindow() {
    QFETCH(QStringList, windows);
    QFETCH(QVariant, pct);
    QFETCH(QString, reset);
    QFETCH(QString, rightEar);
    QFETCH(QStringList, notified);
    QFETCH(QString, minuteLater);
    QTemporaryDir dir;
    // Settings live in a temporary file; compact mode "claude" makes the slots show the Claude
    // figures.
    SettingsStore settings(dir.filePath("orvane.ini"));
    settings.setCompactMode(CompactMode::claude);
    QDateTime now = kNow;
    NotchViewModel::Deps services;
    // Captures `now` by reference, so moving it later moves the model's clock.
    services.claude.wallClock = [&] { return now; };
    NotchViewModel model(services);
    StatusBarModel bar;
    bar.setSettings(&settings);
    bar.setModel(&model);
    NotifySpy spy(&bar);
    if (windows != QStringList{"none"}) {
      ClaudeRealUsage r = reading(windows);
      if (r.fiveHour) r.fiveHour->resetsAt = kNow.addSecs(90 * 60 + 30);
      model.claude()->setClaudeReal(r);
    }
    QCOMPARE(spy.take(), notified);
    const StatusBarRules::Inputs in = bar.inputs();
    QCOMPARE(optionalDouble(pct), in.fiveHourPct);
    QCOMPARE(in.fiveHourReset, reset);
    // Trimmed, so an empty suffix leaves no trailing space.
    const auto rightText = [&] { return (bar.rightSlot().value + " " + bar.rightSlot().suffix).trimmed(); };
    QCOMPARE(rightText(), rightEar);

    // A poll at the same minute redraws nothing.
    model.claude()->setIsRefreshingClaude(true);
    model.claude()->setIsRefreshingClaude(false);
    QCOMPARE(spy.take(), QStringList{});
    // A poll that leaves the reading as it was still looks at the clock again.
    now = kNow.addSecs(60);
    model.claude()->setIsRefreshingClaude(true);
    model.claude()->setIsRefreshingClaude(false);
    QCOMPARE(rightText(), minuteLater);
    QCOMPARE(spy.take(), rightEar == minuteLater ? QStringList{} : QStringList{"rightSlot"});
  }
};

QTEST_MAIN(TestClaudeTab)
#include "tst_claudetab.moc"
