/*
 * Tests SettingsStore against real INI files in a temporary directory. Each test writes values
 * with QSettings, hands the store an uncached copy, and then checks its getters, setters and Qt
 * properties. IniFiles gives out numbered paths inside one QTemporaryDir owned by the test object,
 * so every file lasts for the whole run. The tests cover several areas: the literal raw forms of
 * each enum, defaults, tolerant loading of mistyped values, and round trips of unusual folder
 * paths. They also cover the rules that setters notify only on change, always write their key,
 * never disable every tab, and always keep the tab order complete.
 */
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "core/SettingsStore.h"

namespace {

// The raw values of PanelTab in declaration order, which is also the full tab order expected when
// nothing valid is stored.
const QStringList kDefaultOrder{"servers", "run", "network", "claude", "git", "ssh", "focus"};

// Settings files as a later launch finds them. QSettings caches a file's parsed
// values per process, typed as they were written; a copy under a new name is
// parsed from disk, so the store sees what INI really keeps (a bool as text, a
// one-item string list as a plain string).
class IniFiles {
 public:
  // A fresh file holding the given values (none: no file at all).
  QString with(const QVariantMap &values) {
    // sync() flushes the values to disk before the copy is taken. The path returned is the copy,
    // so the store parses the file rather than seeing the values cached when they were written.
    const QString path = nextPath();
    QSettings settings(path, QSettings::IniFormat);
    for (auto it = values.begin(); it != values.end(); ++it) settings.setValue(it.key(), it.value());
    settings.sync();
    return reopened(path);
  }

  // An uncached copy of the file at path.
  QString reopened(const QString &path) {
    const QString copy = nextPath();
    // Each copy gets a name not used before in the run, so QSettings holds no cached entry for it.
    QFile::copy(path, copy);
    return copy;
  }

  // Overwrites one key the way another program (or an older version) would.
  static void tamper(const QString &path, const QString &key, const QVariant &value) {
    // Writes into the file a live store is using. The tests then read a reopened copy to see
    // whether the store's next write replaced this value.
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
  }

 private:
  // The pre-increment makes names start at settings1.ini. The counter belongs to the single
  // IniFiles the test object holds, so names never repeat within a run.
  QString nextPath() { return m_dir.filePath(QStringLiteral("settings%1.ini").arg(++m_count)); }

  // QTemporaryDir removes the directory and its files when it is destroyed.
  QTemporaryDir m_dir;
  int m_count = 0;
};

// Whether every case parses back from its raw value, and a raw value in the
// wrong letter case does not.
template <class E>
bool parsesBackExactly() {
  // For each case, the raw string must map back to the same value, and its upper-cased form must
  // give a result that tests false; for example "git" parses but "GIT" must not.
  for (E value : SettingsTypes::allCases<E>()) {
    const QString raw = rawValue(value);
    if (SettingsTypes::fromRaw<E>(raw) != value) return false;
    if (SettingsTypes::fromRaw<E>(raw.toUpper())) return false;
  }
  return true;
}

// Spies on whatever notify signal the named property declares, so one data-driven test can cover
// every property. The "2" prefix is the marker Qt's SIGNAL() macro puts before a signal signature.
// The caller owns the returned spy.
QSignalSpy *notifySpy(QObject *object, const char *property) {
  const QMetaObject *meta = object->metaObject();
  const QMetaMethod signal = meta->property(meta->indexOfProperty(property)).notifySignal();
  return new QSignalSpy(object, QByteArray("2" + signal.methodSignature()).constData());
}

}  // namespace

class TestSettingsStore : public QObject {
  Q_OBJECT
  IniFiles m_files;

 private slots:
  // Test mode points QStandardPaths at test-only locations, so no run touches real user settings.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // The raw values are the stored form: changing one loses users' settings.
  void storedForms_data() {
    QTest::addColumn<QStringList>("raws");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("parsesBack");
    using namespace SettingsTypes;
    // Each row pairs an enum's raw values with the literal strings they must stay equal to, and
    // evaluates the parse-back check while the row is built.
    QTest::newRow("PanelTab") << rawValues(allCases<PanelTab>()) << kDefaultOrder
                              << parsesBackExactly<PanelTab>();
    QTest::newRow("CompactMode") << rawValues(allCases<CompactMode>())
                                 << QStringList{"servers", "claude", "git"}
                                 << parsesBackExactly<CompactMode>();
    // TerminalChoice::systemDefault is stored as "default", not under the enum member's name.
    QTest::newRow("TerminalChoice") << rawValues(allCases<TerminalChoice>())
                                    << QStringList{"default", "terminal", "iterm", "warp"}
                                    << parsesBackExactly<TerminalChoice>();
    QTest::newRow("SecondEarStyle") << rawValues(allCases<SecondEarStyle>())
                                    << QStringList{"badge", "notch", "island"}
                                    << parsesBackExactly<SecondEarStyle>();
    QTest::newRow("SecondEarSide") << rawValues(allCases<SecondEarSide>()) << QStringList{"left", "right"}
                                   << parsesBackExactly<SecondEarSide>();
    QTest::newRow("NotchDisplayMode")
        << rawValues(allCases<NotchDisplayMode>()) << QStringList{"builtin", "all"}
        << parsesBackExactly<NotchDisplayMode>();
  }
  void storedForms() {
    QFETCH(QStringList, raws);
    QFETCH(QStringList, expected);
    QFETCH(bool, parsesBack);
    QCOMPARE(raws, expected);
    QVERIFY(parsesBack);
  }

  // An empty map gives the store a path with no stored values, so every getter falls back to its
  // default. keepAwakeAuto defaults to true, and the tab order to every tab in declaration order.
  void defaultsWithNothingStored() {
    SettingsStore store(m_files.with({}));
    QCOMPARE(store.gitFolders(), QStringList{});
    QCOMPARE(store.compactMode(), CompactMode::servers);
    QCOMPARE(store.terminalApp(), TerminalChoice::systemDefault);
    QCOMPARE(store.keepAwakeAuto(), true);
    QCOMPARE(store.disabledTabs(), QList<PanelTab>{});
    QCOMPARE(store.tabOrder(), SettingsTypes::allCases<PanelTab>());
    QCOMPARE(store.secondEarStyle(), SecondEarStyle::badge);
    QCOMPARE(store.secondEarSide(), SecondEarSide::left);
    QCOMPARE(store.displayMode(), NotchDisplayMode::builtin);
  }

  // One stored value per row; every other field stays at its default.
  void load_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("expected");  // the QML-facing property value

    auto row = [](const char *name, const char *key, const QVariant &stored, const QVariant &expected) {
      QTest::newRow(name) << QString::fromLatin1(key) << stored << expected;
    };
    row("compact mode", "orvane.compactMode", "git", "git");
    // Parsing is case-sensitive, so a capitalised name falls back to the default servers.
    row("compact mode in wrong case", "orvane.compactMode", "Claude", "servers");
    row("terminal", "orvane.terminalApp", "warp", "warp");
    row("terminal as a list", "orvane.terminalApp", QVariantList{"warp"}, "default");
    row("unknown ear style", "orvane.secondEarStyle", "bubble", "badge");
    row("ear side", "orvane.secondEarSide", "right", "right");
    row("display mode", "orvane.displayMode", "all", "all");
    // A stored false comes back from INI as text and must still read as false. The word "no" and
    // the number 0 are not accepted and give the default true.
    row("keep-awake off", "orvane.keepAwakeAuto", false, false);
    row("keep-awake as a word", "orvane.keepAwakeAuto", "no", true);
    row("keep-awake as a number", "orvane.keepAwakeAuto", 0, true);
    row("one folder", "orvane.gitFolders", QVariantList{"/src/a"}, QStringList{"/src/a"});
    row("two folders", "orvane.gitFolders", QStringList{"/src/a", "/src/b"}, QStringList{"/src/a", "/src/b"});
    // A plain string, or a list holding a non-string, yields no folders at all.
    row("folder as a plain string", "orvane.gitFolders", "/src/a", QStringList{});
    row("folder list holding a number", "orvane.gitFolders", QVariantList{5}, QStringList{});
    // Unknown names are dropped. When every tab is named, the result is empty, so at least one tab
    // always stays enabled.
    row("disabled tabs drop unknown names", "orvane.disabledTabs", QStringList{"git", "bogus"},
        QStringList{"git"});
    row("disabled tabs as a plain string", "orvane.disabledTabs", "git", QStringList{});
    row("every tab disabled", "orvane.disabledTabs", kDefaultOrder, QStringList{});
    // Named tabs come first in their stored order, unknown names and repeats are dropped, and
    // every missing tab is appended in default order; for example git, focus is followed by the
    // other five tabs in default order.
    row("partial tab order", "orvane.tabOrder", QStringList{"git", "focus"},
        QStringList{"git", "focus", "servers", "run", "network", "claude", "ssh"});
    row("tab order with an unknown name", "orvane.tabOrder", QStringList{"ssh", "bogus", "run"},
        QStringList{"ssh", "run", "servers", "network", "claude", "git", "focus"});
    row("tab order naming a tab twice", "orvane.tabOrder", QStringList{"git", "run", "git"},
        QStringList{"git", "run", "servers", "network", "claude", "ssh", "focus"});
    // A plain string is not a list and gives the full default order.
    row("tab order as a plain string", "orvane.tabOrder", "git", kDefaultOrder);
  }
  void load() {
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, expected);
    SettingsStore store(m_files.with({{key, stored}}));
    // The property name is the key with its prefix removed, so every row relies on each key being
    // the prefix followed by the Qt property name.
    const QString property = key.mid(QStringLiteral("orvane.").size());
    QCOMPARE(store.property(property.toLatin1()), expected);
  }

  // Odd paths must survive INI's list syntax and its "@" and quote escapes.
  void foldersRoundTrip_data() {
    QTest::addColumn<QStringList>("folders");
    QTest::newRow("none") << QStringList{};
    QTest::newRow("one") << QStringList{"/home/me/src"};
    QTest::newRow("comma and blanks") << QStringList{"/a, b", " /c "};
    QTest::newRow("leading at-sign") << QStringList{"@work"};
    QTest::newRow("quotes, backslash, unicode")
        << QStringList{"/tmp/it's \"x\"", "C:\\dir", "/home/zoë/项目"};
  }
  void foldersRoundTrip() {
    QFETCH(QStringList, folders);
    const QString path = m_files.with({});
    // The temporary store writes and is destroyed before the reopened copy is read, so the round
    // trip passes through the file and not through memory.
    SettingsStore(path).setGitFolders(folders);
    QCOMPARE(SettingsStore(m_files.reopened(path)).gitFolders(), folders);
  }

  void everyFieldRoundTrips() {
    const QString path = m_files.with({});
    {
      SettingsStore store(path);
      store.setCompactMode(CompactMode::claude);
      store.setTerminalApp(TerminalChoice::iterm);
      store.setKeepAwakeAuto(false);
      store.setDisabledTabs({PanelTab::ssh, PanelTab::run});
      store.setTabOrder({PanelTab::focus, PanelTab::git, PanelTab::servers, PanelTab::claude, PanelTab::run,
                         PanelTab::network, PanelTab::ssh});
      store.setSecondEarStyle(SecondEarStyle::island);
      store.setSecondEarSide(SecondEarSide::right);
      store.setDisplayMode(NotchDisplayMode::all);
    }
    SettingsStore next(m_files.reopened(path));
    QCOMPARE(next.compactMode(), CompactMode::claude);
    QCOMPARE(next.terminalApp(), TerminalChoice::iterm);
    QCOMPARE(next.keepAwakeAuto(), false);
    // Disabled tabs come back in default tab order (run before ssh), not in the order they were
    // set.
    QCOMPARE(next.disabledTabs(), (QList<PanelTab>{PanelTab::run, PanelTab::ssh}));
    QCOMPARE(next.tabOrderRaw(), (QStringList{"focus", "git", "servers", "claude", "run", "network", "ssh"}));
    QCOMPARE(next.secondEarStyle(), SecondEarStyle::island);
    QCOMPARE(next.secondEarSide(), SecondEarSide::right);
    QCOMPARE(next.displayMode(), NotchDisplayMode::all);
  }

  // A change notifies once; assigning the same value again notifies no one
  // but still rewrites the key (here replacing a value spoiled meanwhile).
  void assignmentNotifiesOnceAndAlwaysWrites_data() {
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("gitFolders") << QByteArray("gitFolders") << QVariant(QStringList{"/src/a"});
    QTest::newRow("compactMode") << QByteArray("compactMode") << QVariant("claude");
    QTest::newRow("terminalApp") << QByteArray("terminalApp") << QVariant("warp");
    QTest::newRow("keepAwakeAuto") << QByteArray("keepAwakeAuto") << QVariant(false);
    QTest::newRow("disabledTabs") << QByteArray("disabledTabs") << QVariant(QStringList{"ssh"});
    QTest::newRow("tabOrder") << QByteArray("tabOrder")
                              << QVariant(QStringList{"ssh", "run", "servers", "network", "claude", "git",
                                                      "focus"});
    QTest::newRow("secondEarStyle") << QByteArray("secondEarStyle") << QVariant("notch");
    QTest::newRow("secondEarSide") << QByteArray("secondEarSide") << QVariant("right");
    QTest::newRow("displayMode") << QByteArray("displayMode") << QVariant("all");
  }
  void assignmentNotifiesOnceAndAlwaysWrites() {
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);
    const QString path = m_files.with({});
    SettingsStore store(path);
    std::unique_ptr<QSignalSpy> spy(notifySpy(&store, property));

    // Enum properties are set and read through their raw strings, so the value read back must
    // equal the QVariant that was assigned.
    QVERIFY(store.setProperty(property, value));
    QCOMPARE(spy->count(), 1);
    QCOMPARE(store.property(property), value);

    // After the key is spoiled, assigning the same value again must emit no second signal. The
    // reopened copy must still show the value, which proves the write happens even when nothing
    // changed.
    IniFiles::tamper(path, QString::fromLatin1("orvane." + property), "spoiled");
    QVERIFY(store.setProperty(property, value));
    QCOMPARE(spy->count(), 1);
    QCOMPARE(SettingsStore(m_files.reopened(path)).property(property), value);
  }

  void assignmentsKeepTheInvariants() {
    SettingsStore store(m_files.with({}));
    QSignalSpy modeSpy(&store, &SettingsStore::compactModeChanged);
    // A value that is not an exact raw form is ignored and emits no signal.
    store.setProperty("compactMode", "Claude");  // not a raw value: ignored
    QCOMPARE(store.compactMode(), CompactMode::servers);
    QCOMPARE(modeSpy.count(), 0);

    // The duplicate collapses to one git, and the remaining tabs follow in default order.
    store.setTabOrder({PanelTab::git, PanelTab::git});
    QCOMPARE(store.tabOrderRaw(),
             (QStringList{"git", "servers", "run", "network", "claude", "ssh", "focus"}));

    // Disabling every tab collapses to none disabled.
    store.setDisabledTabs(SettingsTypes::allCases<PanelTab>());
    QCOMPARE(store.disabledTabs(), QList<PanelTab>{});
  }

  void toggleTabKeepsOneEnabled() {
    const QString path = m_files.with({});
    SettingsStore store(path);
    QSignalSpy spy(&store, &SettingsStore::disabledTabsChanged);
    // The first six tabs in default order are toggled off one signal at a time, leaving focus as
    // the only enabled tab.
    const QStringList six = kDefaultOrder.mid(0, 6);
    for (const QString &tab : six) store.toggleTab(tab);
    QCOMPARE(spy.count(), 6);

    IniFiles::tamper(path, "orvane.disabledTabs", "spoiled");
    // Because the refused toggle writes nothing, the spoiled text stays in the file and parses to
    // an empty list.
    store.toggleTab(PanelTab::focus);  // the last enabled tab: refused, nothing written
    QCOMPARE(spy.count(), 6);
    QVERIFY(!store.isTabDisabled(PanelTab::focus));
    QCOMPARE(SettingsStore(m_files.reopened(path)).disabledTabs(), QList<PanelTab>{});

    // Re-enabling git leaves the other five, written in default order.
    store.toggleTab(PanelTab::git);  // enabling one of the six works
    QCOMPARE(spy.count(), 7);
    QCOMPARE(SettingsStore(m_files.reopened(path)).disabledTabsRaw(),
             (QStringList{"servers", "run", "network", "claude", "ssh"}));
  }

  void gitFolderListEdits() {
    const QString path = m_files.with({});
    SettingsStore store(path);
    QSignalSpy spy(&store, &SettingsStore::gitFoldersChanged);
    store.addGitFolder("/src/a");
    // Adding a path already in the list changes nothing and emits no second signal.
    store.addGitFolder("/src/a");
    QCOMPARE(store.gitFolders(), QStringList{"/src/a"});
    QCOMPARE(spy.count(), 1);

    IniFiles::tamper(path, "orvane.gitFolders", "spoiled");
    // Although nothing is removed, the key is rewritten, replacing the spoiled value with the
    // current list.
    store.removeGitFolder("/src/elsewhere");  // not in the list: unchanged, but written
    QCOMPARE(spy.count(), 1);
    QCOMPARE(SettingsStore(m_files.reopened(path)).gitFolders(), QStringList{"/src/a"});

    store.setGitFolders({"/a", "/b", "/a", "/c"});
    // Removal leaves no /a even though it was set twice, and the other paths keep their order.
    store.removeGitFolder("/a");
    QCOMPARE(store.gitFolders(), (QStringList{"/b", "/c"}));
  }
};

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
