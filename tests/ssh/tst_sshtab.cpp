/*
 * Tests of the SSH tab: the pure SSHRules helpers, the SSHStore that reloads hosts and runs
 * actions, and SSHTabView.qml loaded with a NotchViewModel. Every effect goes through injected
 * callbacks (readHosts, runInTerminal, openInEditor) that record into local lists, so no file is
 * read and no ssh or editor is started.
 */
#include "ViewHarness.h"
#include "ViewTree.h"
#include "app/NotchViewModel.h"
#include "app/QmlModules.h"
#include "ssh/SSHRules.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <qcoro/qcorotask.h>

namespace {
using ViewTree::visibleNamed;
SSHHost host(const QString &alias, std::optional<QString> hostName = {}, std::optional<QString> user = {}) {
  return SSHHost{alias, std::move(hostName), std::move(user)};
}
QStringList aliases(const QList<SSHHost> &hosts) {
  QStringList out;
  for (const SSHHost &h : hosts) out << h.alias;
  return out;
}
// grabWindow renders a frame first so the item's scene position is laid out, then the click lands
// on the item's centre in window coordinates; a null item fails the check before any click.
void click(ViewHarness &h, QQuickItem *item) {
  QVERIFY(item);
  h.view()->grabWindow();
  QTest::mouseClick(h.view(), Qt::LeftButton, {}, item->mapToScene({item->width() / 2, item->height() / 2}).toPoint());
}
}  // namespace

// The SSH tab: its rules, the store's reload and actions, and the view.
class TestSSHTab : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QmlModules::registerAll();
  }

  void filter_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("empty") << "" << QStringList{"web", "db", "ci"};
    // Matching ignores case, and the user is found here as part of the target alice@example-a.
    QTest::newRow("the user of the target") << "ALICE" << QStringList{"web"};
    QTest::newRow("the alias") << "db" << QStringList{"db"};
    // ci has a user but no host name, so its target is empty and bob matches nothing.
    QTest::newRow("a user without host name is not searched") << "bob" << QStringList{};
    QTest::newRow("the host name") << "example-a" << QStringList{"web"};
  }
  void filter() {
    QFETCH(QString, filter);
    QFETCH(QStringList, kept);
    const QList<SSHHost> hosts{host("web", "example-a", "alice"), host("db"), host("ci", {}, "bob")};
    QCOMPARE(aliases(SSHRules::filtered(hosts, filter)), kept);
  }

  void rules() {
    // target is user@host, or the host alone, and is empty when only a user is set, whatever the
    // alias.
    QCOMPARE(SSHRules::target(host("web", "h", "u")), QString("u@h"));
    QCOMPARE(SSHRules::target(host("web", "h")), QString("h"));
    QCOMPARE(SSHRules::target(host("web", {}, "u")), QString());
    QCOMPARE(SSHRules::command("web"), (QStringList{"ssh", "web"}));
    // An alias starting with '-' gets "--" before it so ssh takes it as a destination, not as an
    // option.
    QCOMPARE(SSHRules::command("-oProxyCommand"), (QStringList{"ssh", "--", "-oProxyCommand"}));
    QCOMPARE(SSHRules::noMatchText("zz"), QString("No hosts match \u201Czz\u201D."));
    QCOMPARE(SSHRules::emptyText(), QString("No SSH hosts \u2014 add them to ~/.ssh/config"));
    // The search field shows from five hosts up, or at any count once a filter is typed.
    QVERIFY(!SSHRules::searchVisible(4, "") && SSHRules::searchVisible(5, "") && SSHRules::searchVisible(0, "x"));
  }

  // Hosts are read off the main thread and replaced only when they differ;
  // a repeated alias keeps its two rows; connecting runs ssh in the home folder.
  void store() {
    // Two rows share the alias web, and -v checks the "--" guard in the run command.
    QList<SSHHost> onDisk{host("web", "w"), host("web", "w2"), host("-v")};
    QList<std::pair<QStringList, QString>> runs;
    QStringList edited;
    SSHStore store({.readHosts = [&] { return onDisk; },
                    .home = "/home/me",
                    .runInTerminal = [&](const QStringList &c, const QString &d) { runs.append({c, d}); },
                    .openInEditor = [&](const QString &p) { edited << p; }});
    QSignalSpy changed(&store, &SSHStore::sshHostsChanged);
    // The second reload reads the same list, so only one change signal is expected, and rows keeps
    // both web entries.
    QCoro::waitFor(store.reloadHosts());
    QCoro::waitFor(store.reloadHosts());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(store.rows()->count(), 3);

    store.connectTo("-v");
    // An alias not among the hosts runs nothing, so only the -v run is recorded.
    store.connectTo("unknown");
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs[0].first, (QStringList{"ssh", "--", "-v"}));
    QCOMPARE(runs[0].second, QString("/home/me"));
    store.openConfig();
    QCOMPARE(edited, QStringList{"/home/me/.ssh/config"});

    // A store with no callbacks at all must reload, connect and open without effect and keep no
    // hosts.
    SSHStore inert({});
    QCoro::waitFor(inert.reloadHosts());
    inert.connectTo("web");
    inert.openConfig();
    QVERIFY(inert.sshHosts().isEmpty());
  }

  void view() {
    QList<SSHHost> onDisk;
    QList<QStringList> runs;
    QStringList edited;
    NotchViewModel::Deps deps;
    deps.ssh.readHosts = [&] { return onDisk; };
    deps.ssh.home = "/home/me";
    deps.ssh.runInTerminal = [&](const QStringList &c, const QString &) { runs << c; };
    deps.ssh.openInEditor = [&](const QString &p) { edited << p; };
    NotchViewModel model(deps);
    ViewHarness h;
    // The root item takes the view's 510 x 500 size, so the list has room to lay out its rows.
    h.view()->setResizeMode(QQuickView::SizeRootObjectToView);
    QVERIFY2(h.load("Ssh/SSHTabView.qml", {{"model", QVariant::fromValue(&model)}}, {510, 500}), qPrintable(h.problem()));
    QVERIFY(ViewTree::texts(h.root()).contains(SSHRules::emptyText()));
    click(h, visibleNamed(h.root(), "configButton").value(0));
    QCOMPARE(edited, QStringList{"/home/me/.ssh/config"});

    onDisk = {host("web", "example-a", "alice"), host("db")};
    QCoro::waitFor(model.ssh()->reloadHosts());
    QTRY_COMPARE(visibleNamed(h.root(), "host:web").size(), 1);
    const QStringList shown = ViewTree::texts(h.root());
    QVERIFY2(shown.contains("SSH HOSTS") && shown.contains("alice@example-a") && shown.contains("db") &&
                 shown.contains("connect") && !shown.contains(SSHRules::emptyText()),
             qPrintable(shown.join("|")));
    // Two hosts are below the five that show the filter field.
    QVERIFY(visibleNamed(h.root(), "filter").isEmpty());
    click(h, visibleNamed(h.root(), "host:db").value(0));
    QCOMPARE(runs, QList<QStringList>{(QStringList{"ssh", "db"})});

    // Adding three makes five hosts, the count at which the filter field appears.
    for (const char *a : {"a1", "a2", "a3"}) onDisk << host(a);
    QCoro::waitFor(model.ssh()->reloadHosts());
    QTRY_COMPARE(visibleNamed(h.root(), "filter").size(), 1);
    model.ssh()->setSshFilter("nothing");
    QTRY_VERIFY(ViewTree::texts(h.root()).contains("No hosts match \u201Cnothing\u201D."));
    QVERIFY2(h.warnings().isEmpty(), qPrintable(h.firstWarning()));
  }
};

QTEST_MAIN(TestSSHTab)
#include "tst_sshtab.moc"
