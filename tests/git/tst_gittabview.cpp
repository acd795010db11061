// The git tab loads without QML warnings and shows the states of the store:
// empty, a list with badges and details, the filter, and its actions.
#include "ViewHarness.h"
#include "ViewTree.h"
#include "app/NotchViewModel.h"
#include "app/QmlModules.h"

#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QTest>

namespace {
using ViewTree::texts;
using ViewTree::visibleNamed;

// Builds a repository with only path, branch and dirty count set; other fields keep their
// defaults, and tests set flags such as isActive, ahead or githubSlug afterwards.
GitRepo repo(const QString &path, int dirty = 0, const QString &branch = QStringLiteral("main")) {
  GitRepo r;
  r.path = path;
  r.branch = branch;
  r.dirtyCount = dirty;
  return r;
}
}  // namespace

// init gives every slot a fresh model and view, and cleanup destroys both, so store state never
// carries over between slots.
class TestGitTabView : public QObject {
  Q_OBJECT
  std::unique_ptr<NotchViewModel> m_model;
  std::unique_ptr<ViewHarness> m_view;
  // Each call of the three injected desktop hooks is appended as "editor <path>", "terminal
  // <path>" or "url <url>", so a test can compare the exact sequence of actions its clicks caused.
  QStringList m_opened;

  QQuickItem *root() { return m_view->root(); }
  GitStore *git() { return m_model->git(); }

  void click(QQuickItem *item) {
    QVERIFY(item);
    // Grabbing the window renders a frame first, so item positions are current before the click
    // point is computed.
    m_view->view()->grabWindow();
    // The point is the item's centre in scene coordinates, which for the view's root scene are
    // window coordinates.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_view->view(), Qt::LeftButton, {}, centre.toPoint());
  }

 private slots:
  void initTestCase() {
    // Test mode points standard locations at test-only folders, so anything the model stores does
    // not touch the user's real files.
    QStandardPaths::setTestModeEnabled(true);
    QmlModules::registerAll();
  }

  void init() {
    NotchViewModel::Deps deps;
    deps.git.openInEditor = [this](const QString &p) { m_opened << "editor " + p; };
    deps.git.openInTerminal = [this](const QString &p) { m_opened << "terminal " + p; };
    deps.git.openUrl = [this](const QUrl &u) { m_opened << "url " + u.toString(); };
    m_model = std::make_unique<NotchViewModel>(deps);
    m_opened.clear();
    m_view = std::make_unique<ViewHarness>();
    // The root item follows the window's size instead of its own implicit size.
    m_view->view()->setResizeMode(QQuickView::SizeRootObjectToView);
    QVERIFY2(m_view->load("Git/GitTabView.qml", {{"model", QVariant::fromValue(m_model.get())}}, {510, 520}),
             qPrintable(m_view->problem()));
  }

  void cleanup() {
    // A QML warning raised during a slot fails it here even when all its checks passed; the view
    // is reset before the model because the view was given a pointer to the model.
    QVERIFY2(m_view->warnings().isEmpty(), qPrintable(m_view->firstWarning()));
    m_view.reset();
    m_model.reset();
  }

  // With no repositories, the section header and the empty hint show, and there is no filter
  // field.
  void emptyState() {
    const QStringList t = texts(root());
    QVERIFY2(t.contains("REPOSITORIES"), qPrintable(t.join('|')));
    QVERIFY(t.contains(QStringLiteral("No repos — run a server or add folders in ⚙︎")));
    QVERIFY(visibleNamed(root(), "filterField").isEmpty());
  }

  // Three repositories: an active GitHub one, a dirty one two commits ahead with a failing CI run,
  // and a top-level path. Only the dirty one has a run, so exactly one CI badge is expected.
  void rowsBadgesAndDetail() {
    GitRepo active = repo("/code/site");
    active.isActive = true;
    active.githubSlug = "octo/site";
    GitRepo dirty = repo("/code/api", 3);
    dirty.ahead = 2;
    dirty.lastCommit = "3h";
    dirty.lastCommitHash = "abc1234";
    dirty.lastCommitMessage = "Fix it";
    dirty.githubSlug = "octo/api";
    git()->setGitRepos({active, dirty, repo("/top")});
    CIRun failed;
    failed.state = CIRun::State::failure;
    failed.name = "CI";
    failed.runNumber = 42;
    failed.conclusion = "failure";
    failed.url = "https://github.com/octo/api/actions/runs/9";
    failed.failedStep = "build → Run tests";
    git()->setCiRuns({{"/code/api", failed}});

    // QTRY waits, because rows appear only after the store change has reached the QML list.
    QTRY_COMPARE(visibleNamed(root(), "gitRepoRow").size(), 3);
    const QStringList t = texts(root());
    for (const char *want : {"code/", "site", "api", "top", "3 uncommitted", "2", "clean", "3h"})
      QVERIFY2(t.contains(QString::fromUtf8(want)), qPrintable(QString::fromUtf8(want) + " not in " + t.join('|')));
    QCOMPARE(visibleNamed(root(), "ciBadge").size(), 1);
    QVERIFY(visibleNamed(root(), "filterField").isEmpty());  // fewer than five

    // Unfold the failed one: the headline, the failed step, commit and sync.
    QQuickItem *apiRow = nullptr;
    // Finds the row by its path property instead of its position, so the check does not depend on
    // list order.
    for (QQuickItem *row : visibleNamed(root(), "gitRepoRow"))
      if (row->property("path").toString() == "/code/api") apiRow = row;
    QVERIFY(apiRow);
    click(visibleNamed(apiRow, "mainLine").value(0));
    QTRY_VERIFY(!visibleNamed(apiRow, "detail").isEmpty());
    // The row unfolds with an animation; its clip takes clicks only inside.
    QTRY_COMPARE(apiRow->height(), apiRow->implicitHeight());
    const QStringList d = texts(apiRow);
    for (const char *want : {"CI #42 · failure", "failed", "build → Run tests", "commit",
                             "abc1234  “Fix it” · 3h", "↑2 unpushed · ↓0 unpulled · 3 uncommitted"})
      QVERIFY2(d.contains(QString::fromUtf8(want)), qPrintable(QString::fromUtf8(want) + " not in " + d.join('|')));
    // The click order matches the expected m_opened order; the folder button opens the path as a
    // file URL.
    click(visibleNamed(apiRow, "runButton").value(0));
    click(visibleNamed(apiRow, "editorButton").value(0));
    click(visibleNamed(apiRow, "terminalButton").value(0));
    click(visibleNamed(apiRow, "folderButton").value(0));
    QCOMPARE(m_opened, (QStringList{"url https://github.com/octo/api/actions/runs/9", "editor /code/api",
                                    "terminal /code/api", "url file:///code/api"}));

    // A refresh that keeps the repository keeps its row unfolded; a GitHub
    // repository without a run shows the token hint.
    git()->setCiRuns({});
    QVERIFY(!visibleNamed(apiRow, "detail").isEmpty());
    QVERIFY(texts(apiRow).contains(QStringLiteral("no runs yet · needs a token in ⚙ GitHub")));
  }

  // The filter field appears once there are five repositories. "xyz" matches nothing and shows the
  // no-match text; "FEAT" leaves one row, epsilon, whose branch is "feature", although upper case
  // and no name contains it.
  void filter() {
    QList<GitRepo> repos;
    for (const char *name : {"alpha", "beta", "gamma", "delta"}) repos << repo(QStringLiteral("/code/") + name);
    git()->setGitRepos(repos);
    QTRY_COMPARE(visibleNamed(root(), "gitRepoRow").size(), 4);
    QVERIFY(visibleNamed(root(), "filterField").isEmpty());
    repos << repo("/code/epsilon", 0, "feature");
    git()->setGitRepos(repos);
    QTRY_COMPARE(visibleNamed(root(), "filterField").size(), 1);
    git()->setGitFilter("xyz");
    QTRY_VERIFY(texts(root()).contains(QStringLiteral("No repos match “xyz”.")));
    QVERIFY(visibleNamed(root(), "gitRepoRow").isEmpty());
    git()->setGitFilter("FEAT");
    QTRY_COMPARE(visibleNamed(root(), "gitRepoRow").size(), 1);
    // Fewer than five but text in the field: it stays.
    git()->setGitRepos(repos.mid(2));
    QCOMPARE(visibleNamed(root(), "filterField").size(), 1);
  }
};

QTEST_MAIN(TestGitTabView)
#include "tst_gittabview.moc"
