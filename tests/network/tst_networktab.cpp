/*
 * Checks the rules that turn network state into what the network tab shows: local and public
 * address cards, the interface list and its name column width, copy buttons, the three speed
 * figures with the one enlarged, the graph to draw and the run button. No view is loaded; each
 * rule is called directly with table-driven rows, and helpers flatten the results into strings to
 * compare. The last slot gathers every symbol and colour name the rules hand out and checks that
 * each exists in the glyph table and the palette.
 */
#include "core/Palette.h"
#include "network/NetworkTabRules.h"
#include "ui/Symbols.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QTest>

using namespace NetworkTabRules;

namespace {
using Figures = QStringList;  // download, upload, latency as shown

// Flattens a row into the values shown, in metric order: download, upload, latency.
Figures figures(const SpeedRow &row) {
  Figures out;
  for (const SpeedMetric &m : row.metrics) out << m.value;
  return out;
}

// Names the first active metric by unit and symbol: "ms" means latency, the down arrow means
// download, any other means upload; "none" if no metric is active.
QString activeMetric(const SpeedRow &row) {
  for (const SpeedMetric &m : row.metrics)
    if (m.active) return m.unit == u"ms" ? "latency" : m.symbol == u"arrow.down" ? "download" : "upload";
  return "none";
}

// Builds a progress record; std::nullopt stands for a figure not measured yet.
SpeedProgress progress(SpeedPhase phase, std::optional<double> ping, std::optional<double> down,
                       std::optional<double> up) {
  SpeedProgress p;
  p.phase = phase;
  p.latencyMs = ping;
  p.downloadMbps = down;
  p.uploadMbps = up;
  return p;
}

}  // namespace

// QTest data columns and QFETCH need registered metatypes to hold these optional types.
Q_DECLARE_METATYPE(std::optional<SpeedProgress>)
Q_DECLARE_METATYPE(std::optional<SpeedTestResult>)

class TestNetworkTab : public QObject {
  Q_OBJECT
 private slots:
  // The first interface goes on the local card; the rest, from the second
  // on, make the interfaces section.
  void interfaces_data() {
    QTest::addColumn<QList<NetworkInterface>>("interfaces");
    QTest::addColumn<QString>("cardLabel");  // empty: no card, the no-connection row
    QTest::addColumn<QString>("cardValue");
    QTest::addColumn<QStringList>("listed");
    // The first interface goes on the card and never appears in the list; with none there is no
    // card at all.
    QTest::newRow("none") << QList<NetworkInterface>{} << ""
                          << "" << QStringList{};
    QTest::newRow("one") << QList<NetworkInterface>{{"en0", "192.168.1.9"}} << "local ip · en0"
                         << "192.168.1.9" << QStringList{};
    QTest::newRow("three") << QList<NetworkInterface>{{"en0", "192.168.1.9"},
                                                      {"en1", "10.0.0.4"},
                                                      {"utun3", "100.64.0.2"}}
                           << "local ip · en0"
                           << "192.168.1.9" << QStringList{"en1", "utun3"};
  }
  void interfaces() {
    QFETCH(QList<NetworkInterface>, interfaces);
    QFETCH(QString, cardLabel);
    QFETCH(QString, cardValue);
    QFETCH(QStringList, listed);
    const auto card = localCard(interfaces);
    QCOMPARE(card.has_value(), !cardLabel.isEmpty());
    if (card) {
      QCOMPARE(card->label, cardLabel);
      QCOMPARE(card->value, cardValue);
      QCOMPARE(card->color, QStringLiteral("blue"));
    }
    QStringList names;
    for (const NetworkInterface &i : otherInterfaces(interfaces)) names << i.name;
    QCOMPARE(names, listed);
  }

  // The name column fits the longest listed name, and is never below 44.
  void interfaceNameColumn() {
    // The same 11-pixel fixed font is passed to the rule and used for the reference measurement,
    // so the widths compare in the same units.
    QFont font(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    font.setPixelSize(11);
    const QFontMetricsF metrics(font);
    // Both an empty list and a short name give the floor of 44.
    QCOMPARE(interfaceNameWidth({}, font), 44.0);
    QCOMPARE(interfaceNameWidth({{"en1", "10.0.0.4"}}, font), 44.0);
    const QString bridge = "br-1a2b3c4d5e6f";
    // A long bridge name pushes the column above the floor and at least as wide as that name's
    // advance.
    const double wide = interfaceNameWidth({{"en1", "10.0.0.4"}, {bridge, "172.18.0.1"}}, font);
    QVERIFY(wide > 44);
    QVERIFY(wide >= metrics.horizontalAdvance(bridge));
  }

  // A known address keeps its card even while refetching; the spinner and text show only when no
  // address is known yet.
  void publicAddress_data() {
    QTest::addColumn<QString>("address");  // empty: never fetched
    QTest::addColumn<bool>("fetching");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("spinner");
    QTest::addColumn<QString>("text");
    QTest::newRow("known") << "203.0.113.7" << false << "203.0.113.7" << false << "";
    QTest::newRow("known, refetching") << "203.0.113.7" << true << "203.0.113.7" << false << "";
    QTest::newRow("first fetch") << "" << true << "" << true << "fetching public ip…";
    QTest::newRow("unavailable") << "" << false << "" << false << "public ip unavailable";
  }
  void publicAddress() {
    QFETCH(QString, address);
    QFETCH(bool, fetching);
    QFETCH(QString, value);
    QFETCH(bool, spinner);
    QFETCH(QString, text);
    // An empty address becomes std::nullopt, so the rule never sees an empty string.
    const PublicCard c =
        publicCard(address.isEmpty() ? std::nullopt : std::optional<QString>(address), fetching);
    QCOMPARE(c.card.has_value(), !value.isEmpty());
    if (c.card) {
      QCOMPARE(c.card->value, value);
      QCOMPARE(c.card->label, QStringLiteral("public ip"));
    }
    QCOMPARE(c.fetching, spinner);
    QCOMPARE(c.text, text);
  }

  // Only a copied text equal to this button's text marks it copied; the "empty text" row shows
  // that two empty strings do not count as copied.
  void copyButtons_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("copiedText");
    QTest::addColumn<bool>("copied");
    QTest::newRow("nothing copied") << "192.168.1.9"
                                    << "" << false;
    QTest::newRow("this one") << "192.168.1.9"
                              << "192.168.1.9" << true;
    QTest::newRow("another one") << "192.168.1.9"
                                 << "203.0.113.7" << false;
    QTest::newRow("empty text") << ""
                                << "" << false;
  }
  void copyButtons() {
    QFETCH(QString, text);
    QFETCH(QString, copiedText);
    QFETCH(bool, copied);
    const CopyButton b = copyButton(text, copiedText);
    QCOMPARE(b.copied, copied);
    QCOMPARE(b.text, copied ? QStringLiteral("copied") : QStringLiteral("copy"));
    QCOMPARE(b.symbol, copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"));
    QCOMPARE(b.color, copied ? QStringLiteral("green") : QStringLiteral("dim"));
    // The tooltip names the text whatever the copy state is.
    QCOMPARE(b.tooltip, "Copy " + text);
  }

  // Live figures while a test runs, the last result otherwise, else nothing.
  void speedFigures_data() {
    QTest::addColumn<bool>("running");
    QTest::addColumn<std::optional<SpeedProgress>>("live");
    QTest::addColumn<std::optional<SpeedTestResult>>("result");
    QTest::addColumn<Figures>("shown");  // empty: the hint
    QTest::addColumn<QString>("active");

    // Shown as "250", "40" and "18": download, upload and latency, rounded.
    const SpeedTestResult previous{18, 250.2, 40.4};
    QTest::newRow("never run") << false << std::optional<SpeedProgress>() << std::optional<SpeedTestResult>()
                               << Figures{} << "none";
    // Pressing run hides the previous result at once: three dashes, latency enlarged.
    QTest::newRow("run starts") << true << std::optional(SpeedProgress{}) << std::optional(previous)
                                << Figures{"—", "—", "—"} << "latency";
    // 93.5 rounds to "94" and 24.6 to "25"; the missing upload reads as a dash.
    QTest::newRow("downloading") << true
                                 << std::optional(progress(SpeedPhase::download, 24.6, 93.5, std::nullopt))
                                 << std::optional<SpeedTestResult>() << Figures{"94", "—", "25"}
                                 << "download";
    QTest::newRow("uploading") << true << std::optional(progress(SpeedPhase::upload, 24.6, 93.5, 12.49))
                               << std::optional<SpeedTestResult>() << Figures{"94", "12", "25"} << "upload";
    // Running without any progress yet falls back to the previous result, with nothing enlarged.
    QTest::newRow("running, nothing received yet")
        << true << std::optional<SpeedProgress>() << std::optional(previous) << Figures{"250", "40", "18"}
        << "none";
    // After the run: the result, with no metric enlarged.
    const SpeedProgress finished = progress(SpeedPhase::done, 24.6, 93.5, std::nullopt);
    QTest::newRow("result without upload")
        << false << std::optional(finished) << std::optional(SpeedTestResult::from(finished))
        << Figures{"94", "—", "25"} << "none";
    // A run that measured nothing stores 0s; the figures still read as missing.
    const SpeedProgress failed = progress(SpeedPhase::done, std::nullopt, std::nullopt, std::nullopt);
    QTest::newRow("nothing measured")
        << false << std::optional(failed) << std::optional(SpeedTestResult::from(failed))
        << Figures{"—", "—", "—"} << "none";
    // The same 0s without any progress read as "0", so the dashes in the row above come from the
    // run's empty progress, not from the result.
    QTest::newRow("result without its progress")
        << false << std::optional<SpeedProgress>() << std::optional(SpeedTestResult{0, 0, std::nullopt})
        << Figures{"0", "—", "0"} << "none";
    // A progress that does not belong to the stored result is ignored, and the result's own
    // figures show.
    QTest::newRow("progress of another run")
        << false << std::optional(failed) << std::optional(previous) << Figures{"250", "40", "18"} << "none";
  }
  void speedFigures() {
    QFETCH(bool, running);
    QFETCH(std::optional<SpeedProgress>, live);
    QFETCH(std::optional<SpeedTestResult>, result);
    QFETCH(Figures, shown);
    QFETCH(QString, active);
    const auto row = speedRow(running, live, result);
    QCOMPARE(row.has_value(), !shown.isEmpty());
    if (!row) return;
    QCOMPARE(figures(*row), shown);
    QCOMPARE(activeMetric(*row), active);
    // The unit order is fixed regardless of phase or values.
    QCOMPARE(row->metrics[0].unit, QStringLiteral("Mbps"));
    QCOMPARE(row->metrics[1].unit, QStringLiteral("Mbps"));
    QCOMPARE(row->metrics[2].unit, QStringLiteral("ms"));
    // Only the active metric is enlarged, by 1.06.
    for (const SpeedMetric &m : row->metrics) QCOMPARE(metricScale(m.active), m.active ? 1.06 : 1.0);
  }

  // During a run, the curve of the phase in progress; afterwards both curves.
  void speedGraphs_data() {
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("phase");
    QTest::addColumn<QList<double>>("download");
    QTest::addColumn<QList<double>>("upload");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("liveColor");

    const int download = int(SpeedPhase::download), upload = int(SpeedPhase::upload),
              done = int(SpeedPhase::done);
    // A single sample is not a drawable curve; rows "upload starts" and "too few" show the same
    // need for at least two.
    QTest::newRow("first sample") << true << download << QList<double>{40} << QList<double>{} << "none"
                                  << "";
    QTest::newRow("download") << true << download << QList<double>{40, 52} << QList<double>{} << "live"
                              << "green";
    // The upload's first sample: its curve is not drawable yet, and the
    // download curve is not shown in its place.
    QTest::newRow("upload starts") << true << upload << QList<double>{40, 52, 60} << QList<double>{9}
                                   << "none"
                                   << "";
    QTest::newRow("upload") << true << upload << QList<double>{40, 52, 60} << QList<double>{9, 11} << "live"
                            << "cyan";
    // After a run both curves show when either list has two samples or more: three downloads with
    // one upload, or two uploads alone; one of each gives nothing.
    QTest::newRow("download done, upload failed")
        << false << done << QList<double>{40, 52, 60} << QList<double>{9} << "both"
        << "";
    QTest::newRow("upload only") << false << done << QList<double>{} << QList<double>{9, 11} << "both"
                                 << "";
    QTest::newRow("too few") << false << done << QList<double>{40} << QList<double>{9} << "none"
                             << "";
  }
  void speedGraphs() {
    QFETCH(bool, running);
    QFETCH(int, phase);
    QFETCH(QList<double>, download);
    QFETCH(QList<double>, upload);
    QFETCH(QString, kind);
    QFETCH(QString, liveColor);
    // The figures are left empty because only the phase decides which curve is live; the int
    // column is turned back into SpeedPhase here.
    const SpeedGraph g = speedGraph(running, progress(SpeedPhase(phase), {}, {}, {}), download, upload);
    const QString shown = g.kind == SpeedGraph::Kind::live   ? "live"
                          : g.kind == SpeedGraph::Kind::both ? "both"
                                                             : "none";
    QCOMPARE(shown, kind);
    if (kind == u"live") {
      QCOMPARE(g.live.color, liveColor);
      // The live curve carries the samples of its own phase: cyan with upload samples, green with
      // download samples.
      QCOMPARE(g.live.values, liveColor == u"cyan" ? upload : download);
    }
    if (kind == u"both") {
      // Download under upload, each with its own samples, on one scale.
      QCOMPARE(g.series.size(), 2);
      QCOMPARE(g.series[0], (GraphSeries{download, "green"}));
      QCOMPARE(g.series[1], (GraphSeries{upload, "cyan"}));
    }
  }

  void runButtonStates() {
    const RunButton idle = runButton(false), busy = runButton(true);
    QVERIFY(idle.enabled && !idle.spinner);
    QCOMPARE(idle.text, QStringLiteral("run"));
    QVERIFY(!busy.enabled && busy.spinner);
    QCOMPARE(busy.text, QStringLiteral("testing…"));
    // Only the busy state's tooltip is checked.
    QCOMPARE(busy.tooltip, QStringLiteral("Run a download/upload speed test"));
  }

  // The names the rules hand to the view resolve: a typo would show as a
  // question-mark glyph or an invisible colour, with no error anywhere.
  void namesResolve() {
    QStringList symbols, colours;
    const QList<NetworkInterface> two{{"en0", "192.168.1.9"}, {"en1", "10.0.0.4"}};
    // Both calls use inputs that the earlier tests show produce a card, so dereferencing them is
    // valid here.
    for (const auto &card : {*localCard(two), *publicCard(QString("203.0.113.7"), false).card}) {
      symbols << card.symbol;
      colours << card.color;
    }
    for (bool copied : {false, true}) {
      const CopyButton b = copyButton("x", copied ? "x" : "");
      symbols << b.symbol;
      colours << b.color;
    }
    // The figures are arbitrary; only the symbols and colours of the three metrics matter.
    for (const SpeedMetric &m : speedMetrics(1, 2, 3, SpeedPhase::ping)) {
      symbols << m.symbol;
      colours << m.color;
    }
    symbols << runButton(false).symbol;
    for (const LegendEntry &e : legend()) colours << e.color;
    // Both finished-run series and the live upload curve add their colours.
    for (const GraphSeries &s : speedGraph(false, std::nullopt, {1, 2}, {1, 2}).series) colours << s.color;
    colours << speedGraph(true, progress(SpeedPhase::upload, {}, {}, {}), {}, {1, 2}).live.color;

    // Each symbol must be a key of the glyph table and each colour a palette field name.
    for (const QString &s : symbols) QVERIFY2(Symbols::table().contains(s), qPrintable("no glyph for " + s));
    for (const QString &c : colours)
      QVERIFY2(Palette::fieldNames().contains(c), qPrintable("no colour " + c));
  }
};

QTEST_MAIN(TestNetworkTab)
#include "tst_networktab.moc"
