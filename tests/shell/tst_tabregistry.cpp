#include "app/QmlModules.h"
#include "core/SettingsTypes.h"
#include "shell/PanelTabs.h"
#include "shell/TabRegistry.h"

#include <QFile>
#include <QTest>

// The one table of tabs: a row for every tab, in order, and every view it
// names is a file of its module (a typo would show an empty tab).
class TestTabRegistry : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QmlModules::registerAll(); }

  void everyTabHasARow() {
    QList<PanelTab> tabs;
    for (const TabInfo &t : TabRegistry::all()) {
      tabs.append(t.tab);
      QVERIFY2(!t.title.isEmpty() && !t.symbol.isEmpty(), qPrintable(SettingsTypes::rawValue(t.tab)));
      const QString file = TabRegistry::viewSource(t.tab).toString().mid(3);  // ":/Orvane/<Module>/…"
      QVERIFY2(QFile::exists(file), qPrintable(file));
    }
    QCOMPARE(tabs, SettingsTypes::allCases<PanelTab>());
  }

  void viewSource_data() {
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("view");
    QTest::newRow("servers") << "servers" << "qrc:/Orvane/Servers/ServersTabView.qml";
    QTest::newRow("network") << "network" << "qrc:/Orvane/Network/NetworkTabView.qml";
    QTest::newRow("claude") << "claude" << "qrc:/Orvane/Claude/ClaudeTabView.qml";
    QTest::newRow("git") << "git" << "qrc:/Orvane/Git/GitTabView.qml";
    QTest::newRow("unknown tab") << "nope" << "qrc:/Orvane/Servers/ServersTabView.qml";
  }
  void viewSource() {
    QFETCH(QString, tab);
    QFETCH(QString, view);
    QCOMPARE(PanelFormat::viewSource(tab), QUrl(view));
  }
};

QTEST_GUILESS_MAIN(TestTabRegistry)
#include "tst_tabregistry.moc"
