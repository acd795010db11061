/*
 * Drives the settings page end to end: SettingsViewModel against the shared SettingsStore and
 * ThemeStore, the QML page loaded through ViewHarness, and SettingsWindowController's window. Each
 * slot builds a fresh page from deps(), whose lambdas stand in for the token store, the login
 * item, the installed-application lookup, the home path and tab labels. The stores are
 * process-wide and outlive each slot. So initTestCase points their config at a temporary
 * directory, and init clears tab order, disabled tabs, folders and the fakes before each slot;
 * theme and compact mode are not reset. Results that arrive after a call returns are awaited with
 * QTRY checks.
 */
#include "ViewHarness.h"
#include "ViewTree.h"
#include "app/QmlModules.h"
#include "core/SettingsStore.h"
#include "core/ThemeStore.h"
#include "settings/SettingsWindowController.h"

#include <QDir>
#include <QGuiApplication>
#include <QMutex>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using ViewTree::firstVisibleNamed;

namespace {

// The token store as the page sees it: trims what it is given and stores
// nothing for blanks. Called on the I/O pool.
struct FakeTokens {
  // Guards token and saves, since the page's read and save calls may run on a pool thread.
  QMutex lock;
  QString token;
  // Counts save calls, blank ones included, so a refused click can be told apart from an empty
  // save.
  int saves = 0;
};

// Reads the key straight from the ini file, so a passing check proves the order reached the file.
QStringList storedOrder(const QString &iniPath) {
  QSettings file(iniPath, QSettings::IniFormat);
  return file.value("orvane.tabOrder").toStringList();
}

void click(QQuickView *view, QQuickItem *item) {
  QVERIFY(item);
  // Clicks at the item's centre mapped into scene coordinates, since mouseClick takes positions in
  // the window.
  const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
  QTest::mouseClick(view, Qt::LeftButton, {}, centre.toPoint());
}

}  // namespace

class TestSettingsView : public QObject {
  Q_OBJECT
  QTemporaryDir m_config;
  std::shared_ptr<FakeTokens> m_tokens = std::make_shared<FakeTokens>();
  bool m_loginOn = false;
  bool m_loginRefuses = false;

  SettingsViewModel::Deps deps() {
    SettingsViewModel::Deps d;
    // Copies the shared pointer into the lambdas, which keeps the fake alive for any pool task
    // that runs after this object is gone.
    auto tokens = m_tokens;
    d.readToken = [tokens] {
      QMutexLocker l(&tokens->lock);
      return tokens->token;
    };
    d.saveToken = [tokens](const QString &token) {
      QMutexLocker l(&tokens->lock);
      // Trims what it is given, so three spaces store an empty token.
      tokens->token = token.trimmed();
      ++tokens->saves;
    };
    d.loginItemEnabled = [this] { return m_loginOn; };
    d.setLoginItemEnabled = [this](bool on) {
      // With m_loginRefuses set the change is dropped, and loginItemEnabled keeps reporting the
      // old state.
      if (!m_loginRefuses) m_loginOn = on;
    };
    // Only this one id counts as installed, so the page offers the default and one terminal chip
    // and no others.
    d.hasApplication = [](const QString &id) { return id == QLatin1String("com.apple.Terminal"); };
    d.homePath = QStringLiteral("/home/ana");
    d.tabLabel = [](PanelTab tab) {
      // Each label is the raw name upper-cased, so git's row title is "GIT".
      return TabLabel{SettingsTypes::rawValue(tab).toUpper(), QStringLiteral("timer")};
    };
    return d;
  }

  SettingsStore &settings() { return SettingsStore::shared(); }

 private slots:
  void initTestCase() {
    // The shared stores, which the page's QML reads too, on a private file.
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    QmlModules::registerAll();
    QVERIFY(settings().gitFolders().isEmpty());
  }

  void init() {
    // Empty lists bring back the default order with every tab shown, which every later expectation
    // starts from.
    settings().setTabOrder({});
    settings().setDisabledTabs({});
    settings().setGitFolders({});
    m_tokens->token.clear();
    m_tokens->saves = 0;
    m_loginOn = m_loginRefuses = false;
  }

  // Dragging git up over each row moves it at once, and every order is stored.
  void dragReordersAndStoresEachStep() {
    SettingsViewModel page(deps(), &settings());
    page.beginDrag("git");
    QCOMPARE(page.draggingTab(), "git");
    const QList<QStringList> steps{
        {"servers", "run", "network", "git", "claude", "ssh", "focus"},
        {"servers", "run", "git", "network", "claude", "ssh", "focus"},
        {"servers", "git", "run", "network", "claude", "ssh", "focus"},
        {"git", "servers", "run", "network", "claude", "ssh", "focus"},
    };
    const QStringList entered{"claude", "network", "run", "servers"};
    for (int i = 0; i < entered.size(); ++i) {
      // Each entered row reorders and is written at once; the file is read after every step, not
      // only after endDrag.
      page.dragEntered(entered[i]);
      QCOMPARE(storedOrder(SettingsStore::defaultFilePath()), steps[i]);
    }
    // Entering the dragged tab's own row leaves the order unchanged.
    page.dragEntered("git");  // its own row
    QCOMPARE(settings().tabOrderRaw(), steps.last());
    page.endDrag();
    QCOMPARE(page.draggingTab(), "");
    // After endDrag no tab is being dragged, so entering a row moves nothing.
    page.dragEntered("focus");  // no drag: nothing moves
    QCOMPARE(settings().tabOrderRaw(), steps.last());

    // The rows follow, labelled by the registry seam.
    const KeyedRowsModel *rows = page.tabRows();
    QCOMPARE(rows->rows().first().key, "git");
    // The rows model follows the stored order and takes each title from the tabLabel lambda.
    QCOMPARE(rows->data(rows->index(0), rows->role("title")).toString(), "GIT");
  }

  // The dot hides and shows a tab; the last enabled tab stays.
  void tabDots() {
    SettingsViewModel page(deps(), &settings());
    const KeyedRowsModel *rows = page.tabRows();
    const auto value = [rows](int row, const char *role) { return rows->data(rows->index(row), rows->role(role)); };
    // run is row 1 in the default order; disabling it empties its dot and dims its title.
    page.toggleTab("run");
    QCOMPARE(value(1, "enabled").toBool(), false);
    QCOMPARE(value(1, "dotSymbol").toString(), "circle");
    QCOMPARE(value(1, "titleColor").toString(), "dim");
    // Five more leave servers, row 0, as the only enabled tab, so its dot can no longer toggle.
    for (const char *tab : {"network", "claude", "git", "ssh", "focus"}) page.toggleTab(tab);
    QCOMPARE(value(0, "canToggle").toBool(), false);
    // The refused toggle must leave servers enabled and its dot filled.
    page.toggleTab("servers");
    QVERIFY(!settings().isTabDisabled(PanelTab::servers));
    QCOMPARE(value(0, "dotSymbol").toString(), "checkmark.circle.fill");
    // Re-enabling another tab makes servers toggleable again.
    page.toggleTab("git");
    QVERIFY(!settings().isTabDisabled(PanelTab::git));
    QCOMPARE(value(0, "canToggle").toBool(), true);
  }

  // One folder picked twice is listed once, shown under "~".
  void folders() {
    SettingsViewModel page(deps(), &settings());
    page.addFolder(QUrl("file:///home/ana/code/shop"));
    // The same folder with a trailing slash normalises to the stored path and is not added twice;
    // the https URL is ignored.
    page.addFolder(QUrl("file:///home/ana/code/shop/"));
    page.addFolder(QUrl("file:///srv/www"));
    page.addFolder(QUrl("https://example.com/"));
    QCOMPARE(settings().gitFolders(), (QStringList{"/home/ana/code/shop", "/srv/www"}));
    const KeyedRowsModel *rows = page.folderRows();
    QCOMPARE(rows->data(rows->index(0), rows->role("shownPath")).toString(), "~/code/shop");
    QCOMPARE(rows->data(rows->index(1), rows->role("shownPath")).toString(), "/srv/www");
    // Removal updates the rows model already held, not only the store.
    page.removeFolder("/home/ana/code/shop");
    QCOMPARE(settings().gitFolders(), QStringList{"/srv/www"});
    QCOMPARE(rows->count(), 1);
  }

  // Save stores the token and re-reads it; blanks store nothing; Clear removes it.
  void token() {
    SettingsViewModel page(deps(), &settings());
    QSignalSpy checked(&page, &SettingsViewModel::tokenChecked);
    // (The store may answer before the page's call returns.)
    page.saveToken("   ");
    // Every save, blank or not, and every clear emits tokenChecked once, so the spy count rises by
    // one per call.
    QTRY_COMPARE(checked.size(), 1);
    QVERIFY(!page.githubConnected());
    page.saveToken("ghp_secret");
    QTRY_COMPARE(checked.size(), 2);
    QVERIFY(page.githubConnected());
    QCOMPARE(m_tokens->token, "ghp_secret");
    page.clearToken();
    QTRY_COMPARE(checked.size(), 3);
    QVERIFY(!page.githubConnected());
    QCOMPARE(m_tokens->token, "");
  }

  // The startup chips show the real state, also after a refused change.
  void login() {
    SettingsViewModel page(deps(), &settings());
    page.chooseLogin(true);
    QVERIFY(page.loginEnabled());
    page.chooseLogin(false);
    QVERIFY(!page.loginEnabled());
    m_loginRefuses = true;
    // The page must report the refused state, not the one it asked for.
    page.chooseLogin(true);
    QVERIFY(!page.loginEnabled());
  }

  // The page loads without warnings and shows every section, the themes across
  // the top and the rest in two columns; its controls act at once.
  void pageShowsEverySection() {
    SettingsViewModel page(deps(), &settings());
    page.reload();
    ViewHarness h;
    QVERIFY2(h.load("Settings/SettingsView.qml", {{"page", QVariant::fromValue(&page)}}, {700, 580}),
             qPrintable(h.problem()));
    // Any QML warning while loading fails the slot, with the first one as the message.
    QVERIFY2(h.warnings().isEmpty(), qPrintable(h.firstWarning()));
    const QStringList texts = ViewTree::texts(h.root());
    const QStringList left{"// COMPACT NOTCH", "// DISPLAY", "// SIDE INDICATORS", "// TABS", "// KEEP AWAKE"};
    const QStringList right{"// TERMINAL", "// PROJECT FOLDERS", "// GITHUB · CI STATUS", "// STARTUP", "// UPDATES", "// APP"};
    for (const QString &shown : QStringList{"Orvane · settings", "// THEME"} + left + right +
                                    QStringList{"Tokyo Night", "Catppuccin", "Dev servers", "All displays", "Island",
                                                "Right", "Auto", "Default", "Terminal", "Launch at login",
                                                "Auto-check on", "Check now", "Quit Orvane",
                                                "None — only repos with a running server are shown.",
                                                "Stop the computer from sleeping while a dev server is running.",
                                                "Orvane has no taskbar entry — quit from here.", "GIT"})
      QVERIFY2(texts.contains(shown), qPrintable(shown + " not in " + texts.join(" | ")));
    // These must be absent: one terminal only is installed, no token is stored and no update has
    // been found.
    for (const QString &hidden : QStringList{"iTerm", "Warp", "Clear", "Download"})
      QVERIFY2(!texts.contains(hidden), qPrintable(hidden));

    // Column by column, in their order.
    auto headerX = [&](const QString &title) -> qreal {
      // Matches on the text property across all items and returns the first hit's scene x, or -1
      // when nothing matches.
      for (QQuickItem *item : h.root()->findChildren<QQuickItem *>())
        if (item->property("text").toString() == title) return item->mapToScene({0, 0}).x();
      return -1;
    };
    // Left headers share one x of 22; right headers sit past 350 in the 700-wide window.
    for (const QString &t : left) QCOMPARE(headerX(t), 22.0);
    for (const QString &t : right) QVERIFY2(headerX(t) > 350, qPrintable(t));
    QVERIFY(texts.indexOf("// COMPACT NOTCH") < texts.indexOf("// KEEP AWAKE"));
    QVERIFY(texts.indexOf("// TERMINAL") < texts.indexOf("// APP"));

    // A theme card sets the theme.
    click(h.view(), firstVisibleNamed(h.root(), "themeCard_monokai"));
    // The click changes the shared ThemeStore, which init does not reset.
    QCOMPARE(ThemeStore::shared().theme(), AppTheme::monokai);
    click(h.view(), firstVisibleNamed(h.root(), "themeCard_synthwave"));
    QCOMPARE(ThemeStore::shared().theme(), AppTheme::synthwave);
    // A chip sets its setting.
    click(h.view(), firstVisibleNamed(h.root(), "compactModeChip_git"));
    QCOMPARE(settings().compactMode(), CompactMode::git);
    // Clicking servers again leaves compact mode as servers for later slots, since init does not
    // reset it.
    click(h.view(), firstVisibleNamed(h.root(), "compactModeChip_servers"));
    // The dot hides its tab.
    QQuickItem *flick = firstVisibleNamed(h.root(), "settingsPage");
    QQuickItem *dot = firstVisibleNamed(h.root(), "tabDot_run");
    // Scrolls so the dot sits 200 pixels below the top of the view, where a click reaches it; the
    // offset is measured in the flickable's content item.
    flick->setProperty("contentY", dot->mapToItem(flick->childItems().first(), {0, 0}).y() - 200);
    click(h.view(), dot);
    QVERIFY(settings().isTabDisabled(PanelTab::run));
  }

  // "Add folder" opens the chooser in the window, at home, listing its folders.
  void folderChooserOpens() {
    // The temporary home holds one folder, "shop", which the chooser must list.
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkdir("shop"));
    SettingsViewModel::Deps d = deps();
    d.homePath = home.path();
    SettingsViewModel page(d, &settings());
    ViewHarness h;
    QVERIFY2(h.load("Settings/SettingsView.qml", {{"page", QVariant::fromValue(&page)}}, {700, 580}),
             qPrintable(h.problem()));
    click(h.view(), firstVisibleNamed(h.root(), "addFolderButton"));
    QObject *dialog = h.root()->findChild<QObject *>("folderDialog");
    // The dialog opens and fills later than the click, so both checks wait.
    QTRY_VERIFY(dialog->property("visible").toBool());
    QTRY_VERIFY(ViewTree::texts(h.view()->contentItem()).contains("shop"));
    QVERIFY(ViewTree::texts(h.view()->contentItem()).contains("Add"));
    QVERIFY2(h.warnings().isEmpty(), qPrintable(h.firstWarning()));
  }

  // Save is off while the field is empty; saving empties the field and turns
  // the explanation to the green "Connected" line.
  void tokenField() {
    SettingsViewModel page(deps(), &settings());
    ViewHarness h;
    QVERIFY2(h.load("Settings/SettingsView.qml", {{"page", QVariant::fromValue(&page)}}, {700, 580}),
             qPrintable(h.problem()));
    QQuickItem *flick = firstVisibleNamed(h.root(), "settingsPage");
    QQuickItem *field = firstVisibleNamed(h.root(), "tokenField");
    QQuickItem *save = firstVisibleNamed(h.root(), "saveTokenButton");
    // Scrolled so the section is in view.
    flick->setProperty("contentY", field->mapToItem(flick->childItems().first(), {0, 0}).y() - 200);
    // With an empty field Save is inactive, and clicking it must not reach the save lambda.
    QCOMPARE(save->property("active").toBool(), false);
    click(h.view(), save);
    QCOMPARE(m_tokens->saves, 0);

    field->forceActiveFocus();
    // Types one key at a time into the focused field; displayText must stay masked while text
    // holds the token.
    for (const char c : QByteArray("ghp_abc")) QTest::keyClick(h.view(), c);
    QCOMPARE(field->property("text").toString(), "ghp_abc");
    QVERIFY(!field->property("displayText").toString().contains("ghp"));  // masked
    QCOMPARE(save->property("active").toBool(), true);
    QSignalSpy checked(&page, &SettingsViewModel::tokenChecked);
    click(h.view(), save);
    QTRY_COMPARE(checked.size(), 1);
    QCOMPARE(m_tokens->token, "ghp_abc");
    // A successful save empties the field, switches the explanation to the connected line and
    // shows the clear button.
    QCOMPARE(field->property("text").toString(), "");
    QVERIFY(ViewTree::texts(h.root()).contains("Connected — CI status shows on each repo in the Git tab."));
    QVERIFY(firstVisibleNamed(h.root(), "clearTokenButton"));
    QVERIFY2(h.warnings().isEmpty(), qPrintable(h.firstWarning()));
  }

  // Opening twice shows one window, centred, titled, of the fixed size;
  // closing only hides it.
  void windowOpensOnceCentred() {
    SettingsWindowController controller(deps(), &settings());
    // No window exists until the first show.
    QVERIFY(!controller.window());
    controller.show();
    QQuickView *window = controller.window();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->title(), "Orvane — Settings");
    QCOMPARE(window->size(), QSize(700, 580));
    // Equal minimum and maximum sizes fix the size; the window must stay managed, not bypass the
    // window manager.
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QVERIFY(!(window->flags() & Qt::X11BypassWindowManagerHint));
    const QRect area = window->screen()->availableGeometry();
    QCOMPARE(window->position(), SettingsWindowController::centredIn(area, QSize(700, 580)));
    // Closing only hides it; the next show brings back the same QQuickView.
    window->close();
    QVERIFY(!window->isVisible());
    controller.show();
    QCOMPARE(controller.window(), window);
    QVERIFY(window->isVisible());
    // Centring adds half the free space to the area's origin: x 0 + (1440 − 700) / 2 = 370, y 24 +
    // (876 − 580) / 2 = 172.
    QCOMPARE(SettingsWindowController::centredIn(QRect(0, 24, 1440, 876), QSize(700, 580)), QPoint(370, 172));
    // With an odd free width, 1920 + 581 / 2 gives 2210.5, and the expected 2211 pins rounding up;
    // y is (800 − 580) / 2 = 110.
    QCOMPARE(SettingsWindowController::centredIn(QRect(1920, 0, 1281, 800), QSize(700, 580)), QPoint(2211, 110));
  }
};

QTEST_MAIN(TestSettingsView)
#include "tst_settingsview.moc"
