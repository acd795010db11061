/*
 * Tests the rules that decide what the collapsed notch shows: the left and right ear slots for
 * each compact mode, the side indicators and their dominant colour, the second ear's offsets,
 * covered width and pill sizes, and which panel tabs are visible and selected. The helpers
 * servers, claude and git each build an Inputs for one mode, and describe flattens an EarSlot into
 * one line that can be compared. Only tabsFollowTheSettings uses a real SettingsStore, on an INI
 * file in a temporary directory. rulesUseKnownSymbols checks every symbol name the rules produce
 * against the glyph table.
 */
#include "core/SettingsStore.h"
#include "shell/PanelTabs.h"
#include "shell/StatusBarRules.h"
#include "ui/Symbols.h"

#include <QTemporaryDir>
#include <QTest>

using namespace StatusBarRules;
// Lets Inputs travel as a QTest data column.
Q_DECLARE_METATYPE(StatusBarRules::Inputs)

namespace {
// Sets no mode, so the servers rows run in the default mode of Inputs.
Inputs servers(int dev, int conflicts = 0, bool showAll = false) {
  Inputs in;
  in.devServers = dev;
  in.conflicts = conflicts;
  in.showAll = showAll;
  return in;
}
Inputs claude(std::optional<double> pct, QString reset = {}) {
  Inputs in;
  in.mode = CompactMode::claude;
  in.fiveHourPct = pct;
  in.fiveHourReset = reset;
  return in;
}
Inputs git(int attention, int ahead, int behind) {
  Inputs in;
  in.mode = CompactMode::git;
  in.reposNeedingAttention = attention;
  in.ahead = ahead;
  in.behind = behind;
  return in;
}
// "symbol|prefix value suffix label color" of a slot, or "empty".
QString describe(const EarSlot &s) {
  if (s.isEmpty) return "empty";
  // The icon is the first present of logo, symbol and prefix. A logo is reported only as the word
  // "logo".
  QString icon = !s.logoPath.isEmpty() ? "logo" : !s.symbol.isEmpty() ? s.symbol : s.prefix;
  // simplified() drops the gaps that empty fields leave behind.
  return QStringList{icon, s.value, s.suffix, s.label, s.color}.join(' ').simplified();
}
}  // namespace

class TestStatusBar : public QObject {
  Q_OBJECT
 private slots:
  void ears_data() {
    QTest::addColumn<Inputs>("in");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::newRow("servers: three, no conflicts") << servers(3) << "❯ 3 dev servers green" << "empty";
    // A zero count still fills the left slot, in the comment colour.
    QTest::newRow("servers: none") << servers(0) << "❯ 0 dev servers comment" << "empty";
    // Showing all with a conflict renames the left label to ports and puts the conflict count in
    // the right ear.
    QTest::newRow("servers: conflicts, show all")
        << servers(2, 1, true) << "❯ 2 ports amber" << "exclamationmark.triangle.fill 1 conflicts amber";
    QTest::newRow("claude: no data") << claude(std::nullopt) << "logo claude comment" << "— 5h window comment";
    // 61.6 rounds to 62, and the reset time follows after a dot. Both ears turn orange at this
    // level.
    QTest::newRow("claude: 61.6 with reset")
        << claude(61.6, "14:05") << "logo claude orange" << "62% · 14:05 5h left orange";
    // 39.9 rounds to 40 and stays green.
    QTest::newRow("claude: 39.9") << claude(39.9) << "logo claude green" << "40% 5h left green";
    QTest::newRow("claude: 85 is red") << claude(85) << "logo claude red" << "85% 5h left red";
    QTest::newRow("git: clean") << git(0, 0, 0) << "arrow.triangle.branch 0 need attention green" << "empty";
    // Behind only shows as unpulled, in amber.
    QTest::newRow("git: behind only")
        << git(1, 0, 4) << "arrow.triangle.branch 1 need attention amber" << "arrow.down 4 unpulled amber";
    // Ahead takes the right ear and behind is appended as ↓1, in the accent colour.
    QTest::newRow("git: ahead 2 behind 1")
        << git(1, 2, 1) << "arrow.triangle.branch 1 need attention amber" << "arrow.up 2 ↓1 unpushed accent";
  }
  void ears() {
    QFETCH(Inputs, in);
    QFETCH(QString, left);
    QFETCH(QString, right);
    QCOMPARE(describe(leftSlot(in)), left);
    QCOMPARE(describe(rightSlot(in)), right);
  }

  void sideIndicator_data() {
    QTest::addColumn<Inputs>("in");
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QString>("dominant");
    Inputs idle = servers(1);
    // With nothing to indicate, the dominant colour still comes back as red.
    QTest::newRow("nothing to show") << idle << QStringList{} << "red";
    Inputs conflictsInServers = servers(2, 1);
    // Conflicts already shown by the servers ears add no indicator. In git mode they do, coloured
    // amber.
    QTest::newRow("conflicts already in the ears") << conflictsInServers << QStringList{} << "red";
    Inputs conflictsInGit = git(0, 0, 0);
    conflictsInGit.conflicts = 1;
    QTest::newRow("conflicts in git mode") << conflictsInGit << QStringList{"conflicts"} << "amber";
    // Likewise, claude usage becomes an indicator only outside claude mode.
    QTest::newRow("claude 95 in claude mode") << claude(95) << QStringList{} << "red";
    Inputs claudeInServers = servers(1);
    claudeInServers.fiveHourPct = 95;
    QTest::newRow("claude 95 in servers mode") << claudeInServers << QStringList{"claude"} << "red";
    Inputs everything = git(0, 0, 0);
    everything.conflicts = 2;
    everything.fiveHourPct = 90;
    everything.keepAwake = true;
    everything.focusRunning = true;
    everything.focusClock = "24:10";
    // Indicators come in the order focus, keep-awake, conflicts, claude. The dominant colour here
    // is accent, the same as for a running focus.
    QTest::newRow("all four, focus first")
        << everything << QStringList{"focus", "keepAwake", "conflicts", "claude"} << "accent";
    Inputs onBreak = servers(0);
    // Focus on a break keeps the same kind but turns green.
    onBreak.focusRunning = onBreak.focusOnBreak = true;
    QTest::newRow("break") << onBreak << QStringList{"focus"} << "green";
    Inputs awake = servers(0);
    awake.keepAwake = true;
    QTest::newRow("keep-awake") << awake << QStringList{"keepAwake"} << "accent";
  }
  void sideIndicator() {
    QFETCH(Inputs, in);
    QFETCH(QStringList, kinds);
    QFETCH(QString, dominant);
    QStringList got;
    for (const Indicator &i : indicators(in)) got << i.kind;
    QCOMPARE(got, kinds);
    QCOMPARE(hasIndicators(in), !kinds.isEmpty());
    QCOMPARE(dominantColor(in), dominant);
  }

  void secondEarPlacement() {
    // Offsets are signed by side: for the same 40, the left notch sits at -43 and the right island
    // at +43.
    QCOMPARE(secondEarOffset(SecondEarStyle::badge, SecondEarSide::right, 40), 10.0);
    QCOMPARE(secondEarOffset(SecondEarStyle::notch, SecondEarSide::left, 40), -43.0);
    QCOMPARE(secondEarOffset(SecondEarStyle::island, SecondEarSide::right, 40), 43.0);
    // It appears from behind the island's edge; the badge, drawn over it, moves a little.
    QCOMPARE(secondEarSlide(SecondEarStyle::notch, 40), 43.0);
    QCOMPARE(secondEarSlide(SecondEarStyle::badge, 40), 12.0);
    // A badge covers the outer 30 points of the ear on its side, and only that one.
    QCOMPARE(earCovered(SecondEarStyle::badge, SecondEarSide::right, false), 30.0);
    QCOMPARE(earCovered(SecondEarStyle::badge, SecondEarSide::right, true), 0.0);
    QCOMPARE(earCovered(SecondEarStyle::badge, SecondEarSide::left, true), 30.0);
    QCOMPARE(earCovered(SecondEarStyle::notch, SecondEarSide::left, true), 0.0);
    const Pill badge = pill(SecondEarStyle::badge, SecondEarSide::left, 32);
    QCOMPARE(badge.height, 21.0);
    QCOMPARE(badge.trailingMargin, 33.0);  // the island's side stays clear
    QCOMPARE(pill(SecondEarStyle::island, SecondEarSide::left, 32).height, 22.0);
    QCOMPARE(pill(SecondEarStyle::notch, SecondEarSide::left, 32).height, 24.0);
  }

  void visibleTabsAndSelection() {
    using T = PanelTab;
    const QList<T> order{T::git, T::servers, T::run, T::network, T::claude, T::ssh, T::focus};
    // Hiding git removes it and keeps the rest in the given order.
    QCOMPARE(PanelTabs::visibleTabs(order, {T::git}),
             (QList<T>{T::servers, T::run, T::network, T::claude, T::ssh, T::focus}));
    // A selection that is still visible is kept. Otherwise the first visible tab is taken, and
    // servers when none is visible.
    QCOMPARE(PanelTabs::ensureValidTab(T::ssh, {T::servers, T::ssh}), T::ssh);
    QCOMPARE(PanelTabs::ensureValidTab(T::git, {T::run, T::ssh}), T::run);
    QCOMPARE(PanelTabs::ensureValidTab(T::git, {}), T::servers);
  }

  // Switching off the selected tab in the settings moves the selection at once.
  void tabsFollowTheSettings() {
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath("orvane.ini"));
    PanelTabsModel tabs;
    tabs.setSettings(&settings);
    tabs.setSelectedTab("network");
    settings.toggleTab(PanelTab::servers);
    settings.toggleTab(PanelTab::network);
    // Turning off servers and then the selected network moves the selection to run, the first tab
    // still visible. The settings' own order puts git after claude.
    QCOMPARE(tabs.selectedTab(), QStringLiteral("run"));
    QCOMPARE(tabs.visibleTabs(), (QStringList{"run", "claude", "git", "ssh", "focus"}));
  }

  void tabLooks() {
    // fg appears only when both flags are true.
    QCOMPARE(PanelFormat::buttonColor(true, true), QStringLiteral("fg"));
    QCOMPARE(PanelFormat::buttonColor(false, true), QStringLiteral("dim"));
    QCOMPARE(PanelFormat::buttonColor(false, false), QStringLiteral("comment"));
    // Only some tabs have a logo image; ssh has none.
    QVERIFY(!PanelFormat::logoPath("claude").isEmpty());
    QVERIFY(!PanelFormat::logoPath("git").isEmpty());
    QVERIFY(PanelFormat::logoPath("ssh").isEmpty());
  }

  // Every symbol the rules hand to the views has a glyph.
  void rulesUseKnownSymbols() {
    QStringList names;
    for (PanelTab t : SettingsTypes::allCases<PanelTab>()) names << PanelFormat::symbol(SettingsTypes::rawValue(t));
    names << PanelFormat::keepAwakeSymbol(true) << PanelFormat::keepAwakeSymbol(false);
    // These inputs make each ear show a symbol: a conflict in servers mode, git behind only and
    // git ahead only.
    for (const Inputs &in : {servers(1, 1), git(1, 0, 1), git(1, 1, 0)})
      names << leftSlot(in).symbol << rightSlot(in).symbol;
    Inputs all = git(0, 0, 0);
    // Chained assignment of 1 sets conflicts to 1 and keepAwake and focusRunning to true.
    all.conflicts = all.keepAwake = all.focusRunning = 1;
    for (const Indicator &i : indicators(all)) names << i.symbol;
    all.focusOnBreak = true;
    // On a break the focus indicator, first in the list, is read again to collect its break
    // symbol.
    names << indicators(all).first().symbol;
    for (const QString &n : names)
      if (!n.isEmpty()) QVERIFY2(Symbols::table().contains(n), qPrintable(n));
  }
};

QTEST_GUILESS_MAIN(TestStatusBar)
#include "tst_statusbar.moc"
