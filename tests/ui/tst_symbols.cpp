/*
 * Checks that the icon font covers every symbol name the app can draw. Names come from two
 * sources: a regex scan of the QML files under the source tree, and direct calls into the rules
 * code with inputs chosen to reach their symbol variants. Each such name must be a key of
 * Symbols::table. Each table entry's ligature is then looked up in the font package's code point
 * list and shaped with the installed font, and the shaped glyphs must equal the glyph of that code
 * point.
 */
#include "git/GitRules.h"
#include "network/NetworkTabRules.h"
#include "servers/DevServer.h"
#include "servers/ServerRowRules.h"
#include "settings/SettingsRules.h"
#include "shell/PanelTabs.h"
#include "shell/StatusBarRules.h"
#include "shell/TabRegistry.h"
#include "ui/Symbols.h"
#include "ui/WidgetStyle.h"

#include <QDirIterator>
#include <QFont>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextLayout>

namespace {

// The font package's own list of glyph names and their code points.
constexpr const char *kCodepoints = "/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss";

QHash<QString, char32_t> fontCodepoints() {
  QHash<QString, char32_t> points;
  QFile f(QString::fromLatin1(kCodepoints));
  // A missing list gives an empty hash, which glyphIsInTheFont reports as a failure of its own
  // rather than as a missing glyph in each row.
  if (!f.open(QIODevice::ReadOnly)) return points;
  // Each row pairs a quoted lowercase glyph name with a hexadecimal code point, read with base 16.
  static const QRegularExpression row(QStringLiteral("\"([a-z0-9_]+)\":\\s*([0-9a-f]+)"));
  for (auto m = row.globalMatch(QString::fromUtf8(f.readAll())); m.hasNext();) {
    const auto hit = m.next();
    points.insert(hit.captured(1), char32_t(hit.captured(2).toUInt(nullptr, 16)));
  }
  return points;
}

// Symbol names written in the QML, as Symbols.glyph("name") or a `symbol: "name"` binding.
QSet<QString> qmlSymbols() {
  static const QRegularExpression use(
      QStringLiteral("(?:Symbols\\.glyph\\(|symbol:\\s*(?:[^\"\\n]*\\?\\s*)?)\"([a-z][a-z0-9.]*)\""));
  QSet<QString> names;
  // ORVANE_SOURCE_DIR is a path prefix macro; every .qml file in all subdirectories of src is
  // scanned, and files that cannot be opened are skipped.
  QDirIterator it(QStringLiteral(ORVANE_SOURCE_DIR "/src"), {"*.qml"}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile f(it.next());
    if (!f.open(QIODevice::ReadOnly)) continue;
    for (auto m = use.globalMatch(QString::fromUtf8(f.readAll())); m.hasNext();) names << m.next().captured(1);
  }
  return names;
}

// Symbol names the rules hand to the views, asked of the rules themselves.
QSet<QString> ruleSymbols() {
  QSet<QString> names;
  for (const TabInfo &t : TabRegistry::all()) names << t.symbol;
  for (ServerKind k : {ServerKind::vite, ServerKind::expo, ServerKind::next, ServerKind::node, ServerKind::python,
                       ServerKind::docker, ServerKind::other})
    names << ServerKinds::symbol(k);
  names << PanelFormat::keepAwakeSymbol(true) << PanelFormat::keepAwakeSymbol(false);
  names << SettingsRules::dotSymbol(true) << SettingsRules::dotSymbol(false);
  for (auto s : {CIRun::State::success, CIRun::State::failure, CIRun::State::running, CIRun::State::other})
    names << GitRules::badge(s).symbol;
  // A default repo and one that is dirty, ahead and behind at once, so statusLine is asked for its
  // symbols in both states.
  GitRepo clean, busy;
  busy.dirtyCount = 2;
  busy.ahead = 1;
  busy.behind = 1;
  for (const GitRepo &r : {clean, busy})
    for (const auto &item : GitRules::statusLine(r)) names << item.symbol;
  for (const auto &m : NetworkTabRules::speedMetrics(1, 1, 1, SpeedPhase::ping)) names << m.symbol;
  names << NetworkTabRules::copyButton("a", "a").symbol << NetworkTabRules::copyButton("a", "").symbol;
  names << NetworkTabRules::localCard({NetworkInterface{"eth0", "10.0.0.2"}})->symbol;
  names << NetworkTabRules::publicCard(QStringLiteral("1.2.3.4"), false).card->symbol;
  names << NetworkTabRules::runButton(false).symbol;
  DevServer web;
  web.kind = ServerKind::vite;
  for (bool copied : {false, true}) names << ServerRowRules::tunnelButton(web, true, false, copied, copied).symbol;
  for (bool copied : {false, true}) names << WidgetStyle::copyButton(copied).value("symbol").toString();
  StatusBarRules::Inputs all;
  all.mode = CompactMode::claude;
  all.conflicts = 1;
  all.behind = 1;
  all.focusRunning = true;
  all.keepAwake = true;
  // Each compact mode is crossed with zero and one commits ahead, while conflicts, behind, focus
  // and keep-awake stay set, to collect the slot symbols for every mode.
  for (CompactMode mode : {CompactMode::servers, CompactMode::claude, CompactMode::git}) {
    all.mode = mode;
    for (bool ahead : {false, true}) {
      all.ahead = ahead ? 1 : 0;
      names << StatusBarRules::leftSlot(all).symbol << StatusBarRules::rightSlot(all).symbol;
    }
  }
  // Indicators are collected once with focus on a break and once without.
  for (bool onBreak : {false, true}) {
    all.focusOnBreak = onBreak;
    for (const auto &i : StatusBarRules::indicators(all)) names << i.symbol;
  }
  names.remove(QString());  // slots and indicators that draw a logo or nothing
  return names;
}

}  // namespace

// Every symbol name the views draw has a glyph of the icon font, and every
// glyph of the table is really in the font (its name shapes to the glyph of
// its own code point, not to its letters or to another glyph).
class TestSymbols : public QObject {
  Q_OBJECT
 private slots:
  void usedSymbolHasAGlyph_data() {
    QTest::addColumn<QString>("symbol");
    const QSet<QString> qml = qmlSymbols(), rules = ruleSymbols();
    QVERIFY(qml.size() > 20 && rules.size() > 20);  // the greps and the rules still find them
    QStringList names = (qml + rules).values();
    names.sort();
    // Sorting gives a stable row order, and each row is named after its symbol, so a failure shows
    // the name.
    for (const QString &n : names) QTest::newRow(qPrintable(n)) << n;
  }
  void usedSymbolHasAGlyph() {
    QFETCH(QString, symbol);
    QVERIFY2(Symbols::table().contains(symbol), qPrintable("no glyph for " + symbol));
  }

  void glyphIsInTheFont_data() {
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("ligature");
    QStringList names = Symbols::table().keys();
    names.sort();
    for (const QString &n : names) QTest::newRow(qPrintable(n)) << n << Symbols::table().value(n);
    // The unknown-name row checks that whatever Symbols::glyph returns as its fallback is itself a
    // real glyph of the font.
    QTest::newRow("(unknown name)") << QStringLiteral("no.such.symbol") << Symbols::glyph("no.such.symbol");
  }
  void glyphIsInTheFont() {
    QFETCH(QString, ligature);
    // Static, so the package list is read only once for all rows.
    static const QHash<QString, char32_t> points = fontCodepoints();
    QVERIFY2(!points.isEmpty(), "no code point list of the icon font (fonts-material-design-icons-iconfont)");
    const QString family = Symbols::fontFamily();
    QVERIFY2(!family.isEmpty(), "Material Icons font not installed (fonts-material-design-icons-iconfont)");
    QVERIFY2(points.contains(ligature), qPrintable(ligature + " is not a glyph name of the font"));

    const QRawFont raw(QString::fromLatin1(Symbols::kFontPath), 24);
    const char32_t cp = points.value(ligature);
    QVERIFY2(raw.supportsCharacter(uint(cp)), qPrintable(ligature + ": code point not in the font"));
    // The glyph list for the bare code point is the reference the ligature must shape to.
    const QList<quint32> own = raw.glyphIndexesForString(QString::fromUcs4(&cp, 1));

    QFont font(family);
    font.setPixelSize(24);
    QTextLayout layout(ligature, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QList<quint32> shaped;
    // Shaping may split the text into several runs, so the indexes of all runs are joined; without
    // a ligature for the name, each letter would give its own glyph and the lists would differ.
    for (const QGlyphRun &run : layout.glyphRuns()) shaped += run.glyphIndexes();
    QCOMPARE(shaped, own);
  }
};

QTEST_MAIN(TestSymbols)
#include "tst_symbols.moc"
