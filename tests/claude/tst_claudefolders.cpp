#include "claude/ClaudeFolders.h"

#include <QTest>

class TestClaudeFolders : public QObject {
  Q_OBJECT
 private slots:
  void resolve_data() {
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("xdgConfigHome");
    QTest::addColumn<QString>("claudeConfigDir");
    QTest::addColumn<QStringList>("folders");
    const QString h = QStringLiteral("/home/me");
    const QString xdg = QStringLiteral("/home/me/.config/claude");
    const QString legacy = QStringLiteral("/home/me/.claude");
    QTest::newRow("nothing set: XDG folder, then legacy") << h << "" << "" << QStringList{xdg, legacy};
    QTest::newRow("XDG_CONFIG_HOME set")
        << h << "/srv/cfg" << "" << QStringList{QStringLiteral("/srv/cfg/claude"), legacy};
    QTest::newRow("relative XDG_CONFIG_HOME ignored") << h << "cfg" << "" << QStringList{xdg, legacy};
    QTest::newRow("variable first") << h << "" << "/data/claude"
                                    << QStringList{QStringLiteral("/data/claude"), xdg, legacy};
    QTest::newRow("comma-separated, spaces and empty entries")
        << h << "" << " /a , ,/b/,"
        << QStringList{QStringLiteral("/a"), QStringLiteral("/b"), xdg, legacy};
    QTest::newRow("tilde means home") << h << "" << "~/work-claude,~"
                                      << QStringList{QStringLiteral("/home/me/work-claude"), h, xdg, legacy};
    QTest::newRow("relative entries dropped")
        << h << "" << "claude,./x,~other/y,/a" << QStringList{QStringLiteral("/a"), xdg, legacy};
    QTest::newRow("variable names the legacy folder") << h << "" << "/home/me/.claude/"
                                                      << QStringList{legacy, xdg};
    QTest::newRow("the same folder spelt differently")
        << h << "/home/me/.config/" << "/a/,/a/./,/a/b/..,/home/me/.config/claude"
        << QStringList{QStringLiteral("/a"), xdg, legacy};
    QTest::newRow("home with a trailing slash") << "/home/me/" << "" << "" << QStringList{xdg, legacy};
    QTest::newRow("no home") << "" << "/cfg" << "~/x,/a"
                             << QStringList{QStringLiteral("/a"), QStringLiteral("/cfg/claude")};
  }
  void resolve() {
    QFETCH(QString, home);
    QFETCH(QString, xdgConfigHome);
    QFETCH(QString, claudeConfigDir);
    QFETCH(QStringList, folders);
    QCOMPARE(ClaudeFolders::resolve(home, xdgConfigHome, claudeConfigDir), folders);
  }
};

QTEST_GUILESS_MAIN(TestClaudeFolders)
#include "tst_claudefolders.moc"
