#include "ViewHarness.h"
#include "app/QmlModules.h"
#include "shell/StatusBarRules.h"
#include "ui/Fonts.h"
#include "ui/TabularFigures.h"

#include <QFontMetricsF>
#include <QQuickItem>
#include <QTest>

Q_DECLARE_METATYPE(StatusBarRules::Inputs)

namespace {
QFont uiFont(double pixels, QFont::Weight weight) {
  QFont f(Fonts::family());
  f.setPixelSize(int(pixels));
  f.setWeight(weight);
  return f;
}
bool interInstalled() { return Fonts::pick(QFontDatabase::families(), Fonts::kUi, {}) == Fonts::kUi; }
}  // namespace

// The shipped fonts, their fallback, tabular digits, and the room the ears'
// widest contents take.
class TestFonts : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QmlModules::registerAll(); }

  void pickPrefersTheShippedFamily_data() {
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("present") << QStringList{"DejaVu Sans", "Inter", "Noto Sans"} << "Inter";
    QTest::newRow("other case") << QStringList{"inter"} << "Inter";
    QTest::newRow("with foundry") << QStringList{"Inter [RSMS]"} << "Inter";
    QTest::newRow("absent") << QStringList{"DejaVu Sans", "Inter Display", "Interstate"} << "Desktop Sans";
    QTest::newRow("nothing installed") << QStringList{} << "Desktop Sans";
  }
  void pickPrefersTheShippedFamily() {
    QFETCH(QStringList, installed);
    QFETCH(QString, expected);
    QCOMPARE(Fonts::pick(installed, "Inter", "Desktop Sans"), expected);
  }

  void digitsKeepTheirPlace_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("11 to 88") << "11" << "88";
    QTest::newRow("clock") << "11:11" << "08:59";
    QTest::newRow("with unit") << "1%" << "0%";
  }
  void digitsKeepTheirPlace() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    const QFont font = uiFont(13, QFont::Bold);
    const auto a = TabularFigures::layout(before, font), b = TabularFigures::layout(after, font);
    QCOMPARE(a.width, b.width);
    QCOMPARE(a.cells.size(), b.cells.size());
    for (qsizetype i = 0; i < a.cells.size(); ++i) {
      QCOMPARE(a.cells[i].x, b.cells[i].x);
      QCOMPARE(a.cells[i].width, b.cells[i].width);
    }
    // A proportional "1" is narrower than the cell, so the rule does widen it.
    if (QFontMetricsF(font).horizontalAdvance(u'1') < TabularFigures::digitWidth(font))
      QVERIFY(a.width > QFontMetricsF(font).horizontalAdvance(QStringLiteral("1")) * 2);
  }

  void textBetweenDigitsKeepsItsAdvance() {
    const QFont font = uiFont(9, QFont::Medium);
    const auto l = TabularFigures::layout(QStringLiteral("· 23:59"), font);
    const qreal cell = TabularFigures::digitWidth(font);
    QCOMPARE(l.cells.size(), 6);  // "· ", 2, 3, ":", 5, 9
    QCOMPARE(l.cells[0].text, QStringLiteral("· "));
    QCOMPARE(l.cells[1].x, QFontMetricsF(font).horizontalAdvance(QStringLiteral("· ")));
    QCOMPARE(l.cells[5].x + cell, l.width);
    QCOMPARE(TabularFigures::layout(QString(), font).width, 0.0);
  }

  // The rolling ear figure keeps its width from 11 to 88 on screen too.
  void rollingNumberKeepsItsWidth() {
    ViewHarness view;
    QVERIFY2(view.load("Ui/RollingNumber.qml", {{"text", "11"}}, {80, 30}), qPrintable(view.problem()));
    const qreal eleven = view.root()->implicitWidth();
    view.root()->setProperty("text", "88");
    QCOMPARE(view.root()->implicitWidth(), eleven);
    QVERIFY(eleven > 0);
    QVERIFY2(view.warnings().isEmpty(), qPrintable(view.firstWarning()));
  }

  // The widest realistic contents of each ear, drawn by the ear's own view
  // from the status bar's rules: a badge beside the island covers the outer
  // 30 points of a 100-point ear, so each must stay within 70.
  void earContentsFitBesideABadge_data() {
    QTest::addColumn<StatusBarRules::Inputs>("in");
    QTest::addColumn<bool>("left");
    StatusBarRules::Inputs servers;
    servers.mode = CompactMode::servers;
    servers.devServers = 100;
    servers.conflicts = 100;
    StatusBarRules::Inputs claude;
    claude.mode = CompactMode::claude;
    claude.fiveHourPct = 100;
    claude.fiveHourReset = QStringLiteral("23:59");
    StatusBarRules::Inputs git;
    git.mode = CompactMode::git;
    git.reposNeedingAttention = 100;
    git.ahead = 100;
    git.behind = 100;
    QTest::newRow("servers left: ❯ 100") << servers << true;
    QTest::newRow("servers right: ⚠ 100") << servers << false;
    QTest::newRow("claude right: 100% · 23:59") << claude << false;
    QTest::newRow("git left: ⑂ 100") << git << true;
    QTest::newRow("git right: ↑ 100 ↓100") << git << false;
  }
  void earContentsFitBesideABadge() {
    QFETCH(StatusBarRules::Inputs, in);
    QFETCH(bool, left);
    if (!interInstalled()) QSKIP("Inter is not installed (fonts-inter)");
    const EarSlot slot = left ? StatusBarRules::leftSlot(in) : StatusBarRules::rightSlot(in);
    // A collapsed ear of 100 whose outer 30 a badge covers.
    ViewHarness view;
    QVERIFY2(view.load("Shell/EarSlotView.qml",
                       {{"slot", QVariant::fromValue(slot)}, {"leftEar", left}, {"earWidth", 100.0},
                        {"progress", 0.0}, {"covered", 30.0}},
                       {100, 32}),
             qPrintable(view.problem()));
    const qreal x = view.root()->property("contentX").toReal();
    const qreal width = view.root()->property("contentWidth").toReal();
    qInfo("%s: %.1f wide at %.1f", QTest::currentDataTag(), width, x);
    QVERIFY(width > 20);
    // Clear of the badge, and at most a few points into the camera's gap
    // when it is wider than the 70 the badge leaves.
    if (left) {
      QVERIFY2(x >= 30 && x + width <= 105, qPrintable(QStringLiteral("%1 wide at %2").arg(width).arg(x)));
    } else {
      QVERIFY2(x + width <= 70.5 && x >= -5, qPrintable(QStringLiteral("%1 wide at %2").arg(width).arg(x)));
    }
    QVERIFY2(view.warnings().isEmpty(), qPrintable(view.firstWarning()));
  }
};

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
