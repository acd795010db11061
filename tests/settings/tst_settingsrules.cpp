/*
 * Table-driven checks of SettingsRules, the pure functions behind the settings page. They cover
 * tab reordering during a drag, which tab dots may toggle, how folder paths are normalised and
 * shown, and which terminal chips appear. They also cover version ordering, the update status
 * line, which pages may be opened, and the colours and labels of chips, theme cards and the token
 * section. Each _data slot lists rows, and the matching slot feeds them through one function and
 * compares the result. The tabs helper turns raw names into PanelTab values so the rows stay
 * readable.
 */
#include <QTest>

#include "core/ThemeStore.h"
#include "settings/SettingsRules.h"

using Tabs = QList<PanelTab>;
using Choices = QList<TerminalChoice>;
using Kind = UpdateStatus::Kind;

namespace {
// The seven tabs in their default order; the reorder and toggle rows start from it and count
// positions against it.
const Tabs kDefault{PanelTab::servers, PanelTab::run,  PanelTab::network, PanelTab::claude,
                    PanelTab::git,     PanelTab::ssh, PanelTab::focus};

Tabs tabs(const QStringList &raws) {
  Tabs out;
  // Dereferences fromRaw's result unchecked, so every raw name used in the rows must be a known
  // tab.
  for (const QString &raw : raws) out.append(*SettingsTypes::fromRaw<PanelTab>(raw));
  return out;
}
}  // namespace

class TestSettingsRules : public QObject {
  Q_OBJECT

 private slots:
  // A drag enters rows one after another; each entered row reorders at once.
  void reorderTabs_data() {
    QTest::addColumn<Tabs>("start");
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QStringList>("entered");
    QTest::addColumn<QList<Tabs>>("orders");  // after each entered row
    // Dragging up inserts at the target's index: git, at index 4, dropped onto servers at 0
    // becomes the first tab, ahead of servers.
    QTest::newRow("git up onto servers: lands before it")
        << kDefault << "git" << QStringList{"servers"}
        << QList<Tabs>{tabs({"git", "servers", "run", "network", "claude", "ssh", "focus"})};
    // Dragging down also takes the target's index after removal: servers, at 0, dropped onto
    // network at 2 ends up with run and network ahead of it.
    QTest::newRow("servers down onto network: lands after it")
        << kDefault << "servers" << QStringList{"network"}
        << QList<Tabs>{tabs({"run", "network", "servers", "claude", "git", "ssh", "focus"})};
    // Each step starts from the previous step's result, so each entered row swaps git with the row
    // just above it.
    QTest::newRow("git up row by row: every step")
        << kDefault << "git" << QStringList{"claude", "network", "run", "servers"}
        << QList<Tabs>{tabs({"servers", "run", "network", "git", "claude", "ssh", "focus"}),
                       tabs({"servers", "run", "git", "network", "claude", "ssh", "focus"}),
                       tabs({"servers", "git", "run", "network", "claude", "ssh", "focus"}),
                       tabs({"git", "servers", "run", "network", "claude", "ssh", "focus"})};
    QTest::newRow("its own row changes nothing") << kDefault << "run" << QStringList{"run"} << QList<Tabs>{kDefault};
    QTest::newRow("down to the last row")
        << kDefault << "servers" << QStringList{"focus"}
        << QList<Tabs>{tabs({"run", "network", "claude", "git", "ssh", "focus", "servers"})};
  }
  void reorderTabs() {
    QFETCH(Tabs, start);
    QFETCH(QString, dragged);
    QFETCH(QStringList, entered);
    QFETCH(QList<Tabs>, orders);
    Tabs order = start;
    for (int i = 0; i < entered.size(); ++i) {
      // The order is fed back in, so a wrong intermediate order fails at the step where it first
      // appears.
      order = SettingsRules::reorderTabs(order, tabs({dragged}).first(), tabs({entered[i]}).first());
      QCOMPARE(order, orders[i]);
    }
  }

  void reorderWithAMissingTab() {
    const Tabs partial{PanelTab::servers, PanelTab::run};
    // If either the dragged tab or the target is absent from the list, the list comes back
    // unchanged.
    QCOMPARE(SettingsRules::reorderTabs(partial, PanelTab::git, PanelTab::servers), partial);
    QCOMPARE(SettingsRules::reorderTabs(partial, PanelTab::run, PanelTab::git), partial);
  }

  // The dot of the last enabled tab does nothing; every other dot toggles.
  void canToggleTab_data() {
    QTest::addColumn<QString>("tab");
    QTest::addColumn<Tabs>("disabled");
    QTest::addColumn<bool>("toggles");
    const Tabs sixOff = tabs({"run", "network", "claude", "git", "ssh", "focus"});
    QTest::newRow("nothing hidden") << "git" << Tabs{} << true;
    // sixOff disables six of the seven default tabs, leaving servers as the only enabled one.
    QTest::newRow("the last enabled tab") << "servers" << sixOff << false;
    // A disabled tab can always be turned back on, even while just one tab is enabled.
    QTest::newRow("a hidden tab beside the last") << "git" << sixOff << true;
    QTest::newRow("two enabled") << "servers" << tabs({"network", "claude", "git", "ssh", "focus"}) << true;
  }
  void canToggleTab() {
    QFETCH(QString, tab);
    QFETCH(Tabs, disabled);
    QFETCH(bool, toggles);
    QCOMPARE(SettingsRules::canToggleTab(tabs({tab}).first(), disabled), toggles);
  }

  void tabRowLooks() {
    QCOMPARE(SettingsRules::dotSymbol(true), "checkmark.circle.fill");
    QCOMPARE(SettingsRules::dotColor(true), "green");
    QCOMPARE(SettingsRules::dotSymbol(false), "circle");
    QCOMPARE(SettingsRules::dotColor(false), "comment");
    QCOMPARE(SettingsRules::symbolColor(true), "accent");
    QCOMPARE(SettingsRules::symbolColor(false), "dim");
    QCOMPARE(SettingsRules::titleColor(true), "fg");
    QCOMPARE(SettingsRules::titleColor(false), "dim");
  }

  void displayPath_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("shown");
    QTest::newRow("inside home") << "/home/ana/code/shop" << "/home/ana" << "~/code/shop";
    QTest::newRow("home itself") << "/home/ana" << "/home/ana" << "~";
    // A trailing slash on home is ignored when matching, so the remainder still begins with a
    // slash.
    QTest::newRow("home given with a slash") << "/home/ana/code" << "/home/ana/" << "~/code";
    // The prefix must end at a directory boundary; a directory whose name merely starts with
    // home's name stays as given.
    QTest::newRow("a sibling sharing the prefix") << "/home/anabel/code" << "/home/ana" << "/home/anabel/code";
    QTest::newRow("outside home") << "/srv/projects" << "/home/ana" << "/srv/projects";
    // A home of "/" would prefix every path, and the row expects no replacement in that case.
    QTest::newRow("home is the root") << "/srv/projects" << "/" << "/srv/projects";
    QTest::newRow("no home") << "/srv/projects" << "" << "/srv/projects";
  }
  void displayPath() {
    QFETCH(QString, path);
    QFETCH(QString, home);
    QFETCH(QString, shown);
    QCOMPARE(SettingsRules::displayPath(path, home), shown);
  }

  // One folder picked in different spellings is stored as one path.
  void chosenFolder_data() {
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("path");  // empty: nothing to add
    QTest::newRow("plain") << QUrl("file:///home/ana/code") << "/home/ana/code";
    QTest::newRow("trailing slash") << QUrl("file:///home/ana/code/") << "/home/ana/code";
    QTest::newRow("dot segments") << QUrl("file:///home/ana/./x/../code") << "/home/ana/code";
    QTest::newRow("blank in the name") << QUrl::fromLocalFile("/home/ana/my code") << "/home/ana/my code";
    // Non-file URLs and an empty URL yield no path; value_or turns that into the empty string
    // these rows expect.
    QTest::newRow("not a local file") << QUrl("https://example.com/code") << "";
    QTest::newRow("empty") << QUrl() << "";
  }
  void chosenFolder() {
    QFETCH(QUrl, url);
    QFETCH(QString, path);
    QCOMPARE(SettingsRules::chosenFolder(url).value_or(QString()), path);
  }

  void terminalChoices_data() {
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<Choices>("chips");
    QTest::newRow("nothing installed") << QStringList{} << Choices{TerminalChoice::systemDefault};
    QTest::newRow("a terminal only") << QStringList{"com.apple.Terminal"}
                                     << Choices{TerminalChoice::systemDefault, TerminalChoice::terminal};
    // After systemDefault, which is always present, the chips follow a fixed order, not the order
    // of the installed list.
    QTest::newRow("all, in their order")
        << QStringList{"dev.warp.Warp-Stable", "com.googlecode.iterm2", "com.apple.Terminal"}
        << Choices{TerminalChoice::systemDefault, TerminalChoice::terminal, TerminalChoice::iterm,
                   TerminalChoice::warp};
    QTest::newRow("warp without a terminal") << QStringList{"dev.warp.Warp-Stable"}
                                             << Choices{TerminalChoice::systemDefault, TerminalChoice::warp};
  }
  void terminalChoices() {
    QFETCH(QStringList, installed);
    QFETCH(Choices, chips);
    // The predicate answers from the row's list alone, standing in for the installed-application
    // lookup.
    QCOMPARE(SettingsRules::terminalChoices([&](const QString &id) { return installed.contains(id); }), chips);
  }

  void compareVersions_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    // nullopt maps to 2 through value_or; -1, 0 and 1 mean a is older than, equal to, or newer
    // than b.
    QTest::addColumn<int>("order");  // 2: not comparable
    QTest::newRow("numeric, not text") << "1.10.0" << "1.9.0" << 1;
    QTest::newRow("equal") << "1.3.0" << "1.3.0" << 0;
    QTest::newRow("missing parts are zero") << "1.4" << "1.4.0" << 0;
    QTest::newRow("a leading v") << "v2.0.1" << "2.0.0" << 1;
    QTest::newRow("older") << "0.9.12" << "1.0" << -1;
    // Precedence follows semantic versioning: a pre-release sorts before its own release but after
    // any lower release.
    QTest::newRow("pre-release before its release") << "1.4.0-beta.1" << "1.4.0" << -1;
    QTest::newRow("pre-release after the one before") << "1.4.0-beta.1" << "1.3.9" << 1;
    // Numeric identifiers compare as numbers, so 10 sorts after 9, and they sort before
    // alphanumeric identifiers.
    QTest::newRow("pre-release numbers as numbers") << "1.4.0-beta.10" << "1.4.0-beta.9" << 1;
    QTest::newRow("alpha before beta") << "1.4.0-alpha" << "1.4.0-beta" << -1;
    QTest::newRow("numbers before words") << "1.4.0-1" << "1.4.0-alpha" << -1;
    // With all shared fields equal, the pre-release with fewer fields sorts first.
    QTest::newRow("fewer fields first") << "1.4.0-rc" << "1.4.0-rc.1" << -1;
    // Anything after "+" is left out of the comparison.
    QTest::newRow("build metadata ignored") << "1.4.0+abc" << "1.4.0+def" << 0;
    // Non-numeric text, empty input, an empty field, an empty pre-release and a leading minus all
    // give no order.
    QTest::newRow("garbage") << "latest" << "1.0" << 2;
    QTest::newRow("empty") << "" << "1.0" << 2;
    QTest::newRow("empty part") << "1..0" << "1.0" << 2;
    QTest::newRow("empty pre-release") << "1.0-" << "1.0" << 2;
    QTest::newRow("negative") << "-1.0" << "1.0" << 2;
  }
  void compareVersions() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    QCOMPARE(SettingsRules::compareVersions(a, b).value_or(2), order);
    // Each comparable pair is also checked reversed, where the result must flip sign; 0 stays 0.
    if (order != 2) QCOMPARE(SettingsRules::compareVersions(b, a).value_or(2), -order);
  }

  void updateStatus_data() {
    QTest::addColumn<UpdateStatus>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("download");
    QTest::newRow("before any check") << UpdateStatus{} << "" << false;
    QTest::newRow("off in this build") << UpdateStatus{Kind::off, {}, {}, {}} << "Update checks are off in this build"
                                       << false;
    QTest::newRow("checking") << UpdateStatus{Kind::checking, {}, {}, {}} << "Checking for updates…" << false;
    // Download shows only for an available update that carries a non-empty page URL.
    QTest::newRow("newer") << UpdateStatus{Kind::available, "1.4.0", QUrl("https://example.com/r/1.4.0"), {}}
                           << "Orvane 1.4.0 is available —" << true;
    QTest::newRow("newer, no page to open") << UpdateStatus{Kind::available, "1.4.0", QUrl(), {}}
                                            << "Orvane 1.4.0 is available —" << false;
    QTest::newRow("up to date") << UpdateStatus{Kind::upToDate, "1.3.0", {}, {}} << "Orvane is up to date (1.3.0)"
                                << false;
    QTest::newRow("failed") << UpdateStatus{Kind::failed, {}, {}, "the update server answered 404"}
                            << "Could not check: the update server answered 404" << false;
  }
  void updateStatus() {
    QFETCH(UpdateStatus, status);
    QFETCH(QString, text);
    QFETCH(bool, download);
    QCOMPARE(SettingsRules::updateStatusText(status), text);
    QCOMPARE(SettingsRules::showsDownload(status), download);
  }

  // Only a web page is ever handed to the browser.
  void openablePage_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("opens");
    QTest::newRow("https") << "https://example.com/releases/1.4.0" << true;
    QTest::newRow("http") << "http://example.com/r" << true;
    // Schemes other than http and https are refused, and so is a URL without a host.
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("no host") << "https:///x" << false;
    QTest::newRow("empty") << "" << false;
  }
  void openablePage() {
    QFETCH(QString, page);
    QFETCH(bool, opens);
    QCOMPARE(SettingsRules::openablePage(page).has_value(), opens);
  }

  void chipsCardsAndToken() {
    const Palette p = Themes::palette(AppTheme::monokai);
    // A selected chip uses black text on a fixed fill colour; Colors and Border values are
    // compared whole.
    QCOMPARE(SettingsRules::chip(p, true), (SettingsRules::Colors{Qt::black, QColor(0xA6, 0xE2, 0x2E)}));
    QCOMPARE(SettingsRules::chip(p, false).text, p.dim());
    // An unselected chip keeps the palette's dim text over a fill with an alpha of about 0.06; the
    // 0.002 margin absorbs float rounding.
    QVERIFY(qAbs(SettingsRules::chip(p, false).fill.alphaF() - 0.06) < 0.002);
    // A selected theme card gets a 2-wide accent border, an unselected one a 1-wide border.
    QCOMPARE(SettingsRules::themeCard(p, true), (SettingsRules::Border{p.accent(), 2}));
    QCOMPARE(SettingsRules::themeCard(p, false).width, 1);
    // The swatches are exactly these five palette colours, in this order.
    QCOMPARE(SettingsRules::themeSwatches(p), (QList<QColor>{p.accent(), p.purple(), p.cyan(), p.green(), p.red()}));
    QCOMPARE(SettingsRules::githubExplanation(true), "Connected — CI status shows on each repo in the Git tab.");
    QCOMPARE(SettingsRules::githubExplanationColor(true), "green");
    QCOMPARE(SettingsRules::githubExplanation(false),
             "Paste a token (fine-grained · Actions: read-only) to show CI status per repo.");
    QCOMPARE(SettingsRules::githubExplanationColor(false), "comment");
    QCOMPARE(SettingsRules::autoCheckLabel(true), "Auto-check on");
    QCOMPARE(SettingsRules::autoCheckLabel(false), "Auto-check off");
  }
};

QTEST_GUILESS_MAIN(TestSettingsRules)
#include "tst_settingsrules.moc"
