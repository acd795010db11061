/*
 * Tests the run tab at three levels: RunTabRules' plain functions for filtering, labels, commands
 * and chip colours; ScriptsStore scanning real temporary folders, marking active projects from
 * server folders, filtering rows and handing commands to a terminal callback; and RunTabView.qml
 * driven through a NotchViewModel. The store and view tests write package.json files under one
 * shared QTemporaryDir before each refresh. They record runs in a captured list rather than
 * opening a terminal. Each asynchronous refresh is awaited with QCoro::waitFor before its results
 * are checked.
 */
#include "ViewHarness.h"
#include "ViewTree.h"
#include "app/NotchViewModel.h"
#include "app/QmlModules.h"
#include "scripts/RunTabRules.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotask.h>

namespace {
using ViewTree::texts;
using ViewTree::visibleNamed;

// Builds a NodeProject whose scripts each get the command "run <name>"; by default it has one
// "dev" script, is inactive and uses pnpm. For example, project("/q/site", {"lint"}) holds lint:
// "run lint".
NodeProject project(const QString &path, QStringList scripts = {"dev"}, bool active = false,
                    PackageManager manager = PackageManager::pnpm) {
  NodeProject p{path, {}, manager, active};
  for (const QString &s : scripts) p.scripts.append({s, "run " + s});
  return p;
}
// Folder names in list order, so the comparisons check order as well as membership.
QStringList folders(const QList<NodeProject> &projects) {
  QStringList out;
  for (const NodeProject &p : projects) out << p.folderName();
  return out;
}
// A failed QVERIFY here returns only from this helper, but the failure is still recorded against
// the running test.
void writeFile(const QString &path, const QByteArray &text) {
  QVERIFY(QDir().mkpath(QFileInfo(path).path()));
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(text);
}
}  // namespace

// The run tab: its rules, the store's refresh, rows and run action, and the
// view in each state with a click that runs a script.
class TestRunTab : public QObject {
  Q_OBJECT
  QTemporaryDir m_tmp;

 private slots:
  void initTestCase() {
    // Test mode points QStandardPaths at test locations, so the user's own files are left alone.
    QStandardPaths::setTestModeEnabled(true);
    // The QML modules must be registered before the view test loads RunTabView.qml.
    QmlModules::registerAll();
  }

  void filter_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("empty keeps all, in order") << "" << QStringList{"api-server", "web", "site", "Tools"};
    // "API" keeps api-server by its folder name and web by its parent folder api, ignoring case;
    // site and Tools match neither.
    QTest::newRow("folder or parent, any case") << "API" << QStringList{"api-server", "web"};
    // site has a lint script, yet it is dropped, because only folders are matched.
    QTest::newRow("script names are not searched") << "lint" << QStringList{};
    QTest::newRow("nothing") << "xyz" << QStringList{};
  }
  void filter() {
    QFETCH(QString, filter);
    QFETCH(QStringList, kept);
    const QList<NodeProject> all{project("/p/api-server"), project("/p/api/web"), project("/q/site", {"lint"}),
                                 project("/q/Tools")};
    QCOMPARE(folders(RunTabRules::filtered(all, filter)), kept);
  }

  void texts() {
    // With an empty filter the field appears from five projects on; a non-empty filter keeps it
    // shown even with one project.
    QVERIFY(!RunTabRules::searchVisible(4, ""));
    QVERIFY(RunTabRules::searchVisible(5, ""));
    QVERIFY(RunTabRules::searchVisible(1, "a"));  // stays while typing
    QCOMPARE(RunTabRules::noMatchText("xyz"), QString("No projects match \u201Cxyz\u201D."));
    QCOMPARE(RunTabRules::emptyText(), QString("No scripts \u2014 add project folders in \u2699\uFE0E"));
    QCOMPARE(RunTabRules::parentLabel(project("/p/api/web")), QString("api/"));
    QCOMPARE(RunTabRules::parentLabel(project("/web")), QString());
    QCOMPARE(RunTabRules::managerLabel(PackageManager::bun), QString("[bun]"));
    QCOMPARE(RunTabRules::tooltip({"dev", "vite --port 3000"}), QString("dev: vite --port 3000"));
    QVERIFY(RunTabRules::highlighted("dev") && RunTabRules::highlighted("start"));
    QVERIFY(!RunTabRules::highlighted("build") && !RunTabRules::highlighted("Dev"));
    QCOMPARE(RunTabRules::command(PackageManager::pnpm, "dev"), (QStringList{"pnpm", "run", "dev"}));
    // A script name starting with "-" gets "--" before it, so yarn does not read it as an option.
    QCOMPARE(RunTabRules::command(PackageManager::yarn, "-x"), (QStringList{"yarn", "run", "--", "-x"}));
  }

  void chipStyles() {
    const QColor fg(200, 200, 200), dim(120, 120, 120), accent(250, 100, 50);
    const auto alpha = [](QColor c, double a) { c.setAlphaF(float(a)); return c; };
    using S = RunTabRules::ChipStyle;
    // Only the first flag switches from fg and dim to the accent colours; the second alone raises
    // the fill alpha from 0.06 to 0.16.
    QCOMPARE(RunTabRules::chipStyle(false, false, fg, dim, accent), (S{dim, alpha(fg, 0.06), alpha(fg, 0.12)}));
    QCOMPARE(RunTabRules::chipStyle(true, false, fg, dim, accent), (S{accent, alpha(accent, 0.14), alpha(accent, 0.4)}));
    QCOMPARE(RunTabRules::chipStyle(false, true, fg, dim, accent), (S{fg, alpha(fg, 0.16), alpha(fg, 0.12)}));
    QCOMPARE(RunTabRules::chipStyle(true, true, fg, dim, accent),
             (S{QColor(22, 22, 30), alpha(accent, 0.9), alpha(accent, 0.4)}));
  }

  // The store: a refresh publishes the scan (an equal one notifies nobody),
  // the servers' folders mark projects active, the filter narrows the rows,
  // and a run hands the manager's words and the folder to the terminal.
  void store() {
    const QString root = m_tmp.filePath("store");
    // The yarn.lock beside it makes web a yarn project, which the run check at the end expects.
    writeFile(root + "/web/package.json", R"({"scripts":{"dev":"vite","build":"vite build"}})");
    writeFile(root + "/web/yarn.lock", "");
    writeFile(root + "/api/package.json", R"({"scripts":{"start":"node ."}})");
    QList<std::pair<QStringList, QString>> runs;
    ScriptsStore store({.projectFolders = [root] { return QStringList{root}; },
                        .home = {},
                        .runInTerminal = [&](const QStringList &c, const QString &d) { runs.append({c, d}); }});
    // The server works in web/src, so web is marked active and sorts ahead of api.
    store.setLinks({.serverCwds = [root] { return QStringList{root + "/web/src"}; }});
    QSignalSpy changed(&store, &ScriptsStore::nodeProjectsChanged);
    QCoro::waitFor(store.refreshProjects());
    QCOMPARE(folders(store.nodeProjects()), (QStringList{"web", "api"}));
    QVERIFY(store.nodeProjects().first().isActive);
    // The second scan equals the first, so the change signal still counts one.
    QCoro::waitFor(store.refreshProjects());
    QCOMPARE(changed.size(), 1);

    QCOMPARE(store.rows()->count(), 2);
    // "AP" keeps api only, since web's folder and parent are web and store.
    store.setRunFilter("AP");
    QCOMPARE(store.rows()->count(), 1);
    QCOMPARE(store.rows()->rows().first().key, root + "/api");

    store.runScript(root + "/web", "build");
    // An unknown script, or a folder that is not a scanned project, starts no run.
    store.runScript(root + "/web", "missing");  // not a script of the project: nothing
    store.runScript(root + "/gone", "dev");
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs[0].first, (QStringList{"yarn", "run", "build"}));
    QCOMPARE(runs[0].second, root + "/web");
  }

  // The view: the empty state, cards with chips, the search field from five
  // projects on, the no-match line, and a chip's click.
  void view() {
    const QString root = m_tmp.filePath("view");
    QVERIFY(QDir().mkpath(root));
    QList<std::pair<QStringList, QString>> runs;
    NotchViewModel::Deps deps;
    deps.scripts.projectFolders = [root] { return QStringList{root}; };
    deps.scripts.runInTerminal = [&](const QStringList &c, const QString &d) { runs.append({c, d}); };
    NotchViewModel model(deps);
    ViewHarness h;
    // The root item follows the view, so the 510 by 500 size given to load applies to it.
    h.view()->setResizeMode(QQuickView::SizeRootObjectToView);
    QVERIFY2(h.load("Scripts/RunTabView.qml", {{"model", QVariant::fromValue(&model)}}, {510, 500}), qPrintable(h.problem()));

    QVERIFY(ViewTree::texts(h.root()).contains(RunTabRules::emptyText()));
    // With no projects there is no search field, only the empty text.
    QVERIFY(visibleNamed(h.root(), "filter").isEmpty());

    for (const char *name : {"alpha", "beta", "gamma", "delta"})
      writeFile(root + "/" + name + "/package.json", R"({"scripts":{"test":"t","dev":"d","start":"s","build":"b"}})");
    QCoro::waitFor(model.scripts()->refreshProjects());
    // Each card shows one activeDot, so the count is the number of cards; QTRY waits for the view
    // to catch up with the refresh.
    QTRY_COMPARE(visibleNamed(h.root(), "activeDot").size(), 4);
    QVERIFY(visibleNamed(h.root(), "filter").isEmpty());  // four projects
    const QStringList shown = ViewTree::texts(h.root());
    // "view/" is the parent label, because every project lies in the root folder named view.
    QVERIFY2(shown.contains("SCRIPTS") && shown.contains("[pnpm]") && shown.contains("view/") &&
                 shown.contains("alpha"),
             qPrintable(shown.join("|")));
    QVERIFY(!shown.contains(RunTabRules::emptyText()));
    QQuickItem *dev = visibleNamed(h.root(), "chip:dev").value(0);
    QVERIFY(dev);
    QVERIFY(dev->property("highlighted").toBool());
    QVERIFY(!visibleNamed(h.root(), "chip:build").value(0)->property("highlighted").toBool());

    writeFile(root + "/epsilon/package.json", R"({"scripts":{"dev":"d"}})");
    QCoro::waitFor(model.scripts()->refreshProjects());
    QTRY_COMPARE(visibleNamed(h.root(), "filter").size(), 1);  // five projects

    // The first card is alpha's: its dev chip runs pnpm run dev in its folder.
    h.view()->grabWindow();
    QQuickItem *chip = visibleNamed(h.root(), "chip:dev").value(0);
    // Clicks the chip's centre, mapped to window coordinates.
    QTest::mouseClick(h.view(), Qt::LeftButton, {}, chip->mapToScene({chip->width() / 2, chip->height() / 2}).toPoint());
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs[0].first, (QStringList{"pnpm", "run", "dev"}));
    // No project is active, so the cards sort by name and alpha comes first.
    QCOMPARE(runs[0].second, root + "/alpha");

    model.scripts()->setRunFilter("xyz");
    QTRY_VERIFY(ViewTree::texts(h.root()).contains("No projects match \u201Cxyz\u201D."));
    // No card matches "xyz", but the field stays because the filter is not empty.
    QVERIFY(visibleNamed(h.root(), "activeDot").isEmpty());
    QCOMPARE(visibleNamed(h.root(), "filter").size(), 1);
    // Any QML warning during the test fails it.
    QVERIFY2(h.warnings().isEmpty(), qPrintable(h.firstWarning()));
  }
};

// A full GUI application object is needed here, because the view test shows a QQuickView.
QTEST_MAIN(TestRunTab)
#include "tst_runtab.moc"
