// The scanner against real repositories: one status per repository must give
// the records that one git process per figure gives, over a table of the
// shapes repositories take.
#include "GitFixture.h"
#include "git/GitPlainScanner.h"
#include "git/GitScanner.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>

using namespace GitFixture;

namespace {
constexpr qint64 kMinute = 60, kHour = 3600, kDay = 86400;

// The runner the program uses, counting the processes it starts.
struct CountingRunner {
  std::shared_ptr<std::atomic<int>> count = std::make_shared<std::atomic<int>>(0);
  GitRunner runner() const {
    return [count = count, git = GitScanner::defaultRunner()](const QString &folder, const QStringList &args) {
      ++*count;
      return git(folder, args);
    };
  }
};
}  // namespace

class TestGitScanner : public QObject {
  Q_OBJECT
  QTemporaryDir m_tmp;
  QString m_root;     // the configured folder of the differential test
  QString m_origin;   // a bare repository the clones push to

  QString repo(const QString &name) { return m_root + u'/' + name; }

  // A clone of the origin, in sync with it, with its remote address set as given.
  QString clone(const QString &name, const QString &remoteURL = {}) {
    const QString dir = repo(name);
    git(m_root, {"clone", "-q", m_origin, name});
    if (!remoteURL.isEmpty()) git(dir, {"remote", "set-url", "origin", remoteURL});
    return dir;
  }

 private slots:
  void initTestCase() {
    QVERIFY(m_tmp.isValid());
    isolate(m_tmp.path() + QStringLiteral("/home"));
    QDir().mkpath(m_tmp.path() + QStringLiteral("/home"));
    m_root = m_tmp.path() + QStringLiteral("/code");
    m_origin = m_tmp.path() + QStringLiteral("/origin.git");
    QDir().mkpath(m_root);

    // The origin: main with two commits, and a branch that will disappear.
    const QString seed = init(m_tmp.path() + QStringLiteral("/seed"));
    commit(seed, "first", 3 * kDay);
    commit(seed, "second", 2 * kHour);
    git(seed, {"branch", "doomed"});
    git(m_tmp.path(), {"clone", "-q", "--bare", seed, m_origin});

    // In sync, web remote with .git; the commit's age in hours.
    clone("web-dotgit", "https://github.com/octo/web-dotgit.git");
    // Web remote without .git and a trailing slash.
    clone("web-plain", "https://github.com/octo/web-plain/");
    // scp-like, with and without .git.
    clone("scp-dotgit", "git@github.com:octo/scp-dotgit.git");
    clone("scp-plain", "git@github.com:octo/scp-plain");
    // Another host: no slug.
    clone("gitlab", "https://gitlab.com/octo/gitlab.git");
    // Two ahead, one behind.
    {
      const QString dir = clone("ahead-behind");
      git(dir, {"reset", "-q", "--hard", "HEAD~1"});
      commit(dir, "local one", 5 * kMinute, "a.txt");
      commit(dir, "local two", 4 * kMinute, "b.txt");
    }
    // Detached head.
    {
      const QString dir = clone("detached");
      git(dir, {"checkout", "-q", "--detach", "HEAD~1"});
    }
    // A branch without upstream, with a slash in its name, committed weeks ago.
    {
      const QString dir = clone("slashed");
      git(dir, {"checkout", "-q", "-b", "feature/login"});
      commit(dir, "start login", 3 * 7 * kDay);
    }
    // Upstream gone: the branch tracked origin/doomed, which was deleted.
    {
      const QString dir = clone("upstream-gone");
      git(dir, {"checkout", "-q", "-b", "doomed", "--track", "origin/doomed"});
      git(dir, {"push", "-q", "origin", "--delete", "doomed"});
      git(dir, {"fetch", "-q", "--prune"});
    }
    // No commits yet.
    init(repo("empty"));
    // Staged, modified, untracked and renamed files, and an untracked folder.
    {
      const QString dir = init(repo("dirty"));
      write(dir + "/keep.txt", "k");
      write(dir + "/old-name.txt", "rename me\nwith enough content to be found again\n");
      write(dir + "/mod.txt", "m");
      git(dir, {"add", "-A"});
      git(dir, {"commit", "-q", "-m", "base"}, QDateTime::currentSecsSinceEpoch() - 5 * 30 * kDay);
      git(dir, {"mv", "old-name.txt", "new-name.txt"});
      write(dir + "/staged.txt", "s");
      git(dir, {"add", "staged.txt"});
      write(dir + "/mod.txt", "changed");
      write(dir + "/untracked.txt", "u");
      write(dir + "/newdir/a.txt", "a");
      write(dir + "/newdir/b.txt", "b");
    }
    // Unicode and blanks in the path; a year and two months old.
    {
      const QString dir = init(repo(QStringLiteral("ünï côde  repo")));
      commit(dir, "très bien", 430 * kDay);
    }
    // Two years old, and a subject with a unit separator-free long text.
    {
      const QString dir = init(repo("old"));
      commit(dir, "an old commit whose subject line is long enough to be interesting", 2 * 365 * kDay + 40 * kDay);
    }
    // A linked worktree: its .git is a file; its origin is the main clone's.
    {
      const QString dir = clone("main-of-worktree", "git@github.com:octo/worktrees.git");
      git(dir, {"worktree", "add", "-q", "-b", "side", m_root + QStringLiteral("/linked")});
    }
    // Hidden folders are skipped even when they are repositories.
    init(repo(".hidden"));
    commit(repo(".hidden"), "x");
    // Two levels down is not listed.
    init(repo("group/deep"));
  }

  void shorten_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("seconds") << "45 seconds ago" << "ahora";
    QTest::newRow("minutes") << "3 minutes ago" << "3m";
    QTest::newRow("hours") << "2 hours ago" << "2h";
    QTest::newRow("days") << "4 days ago" << "4d";
    QTest::newRow("weeks") << "3 weeks ago" << "3sem";
    QTest::newRow("months") << "5 months ago" << "5mes";
    QTest::newRow("years") << "2 years ago" << "2a";
    QTest::newRow("year and months: year wins") << "1 year, 2 months ago" << "1a";
    QTest::newRow("capitals") << "1 Hour ago" << "1h";
    QTest::newRow("future: unchanged") << "in the future" << "in the future";
    QTest::newRow("empty") << "" << "";
  }
  void shorten() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(GitScanner::shorten(text), expected);
  }

  void relativeDate_data() {
    QTest::addColumn<qint64>("age");
    QTest::addColumn<QString>("expected");
    QTest::newRow("89 s") << qint64(89) << "89 seconds ago";
    QTest::newRow("1 s") << qint64(1) << "1 second ago";
    QTest::newRow("90 s is 2 minutes") << qint64(90) << "2 minutes ago";
    QTest::newRow("89 min") << 89 * kMinute << "89 minutes ago";
    QTest::newRow("35 h") << 35 * kHour << "35 hours ago";
    QTest::newRow("36 h is 2 days") << 36 * kHour << "2 days ago";
    QTest::newRow("13 days") << 13 * kDay << "13 days ago";
    QTest::newRow("14 days is 2 weeks") << 14 * kDay << "2 weeks ago";
    QTest::newRow("70 days is 2 months") << 70 * kDay << "2 months ago";
    QTest::newRow("14 months") << 430 * kDay << "1 year, 2 months ago";
    QTest::newRow("exactly 2 years") << 730 * kDay << "2 years ago";
    QTest::newRow("6 years") << 6 * 365 * kDay << "6 years ago";
    QTest::newRow("future") << qint64(-5) << "in the future";
  }
  void relativeDate() {
    QFETCH(qint64, age);
    QFETCH(QString, expected);
    const qint64 now = 1'750'000'000;
    QCOMPARE(GitScanner::relativeDate(now - age, now), expected);
  }

  void githubSlug_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("slug");  // empty: none
    QTest::newRow("web .git") << "https://github.com/octo/app.git" << "octo/app";
    QTest::newRow("web") << "https://github.com/octo/app" << "octo/app";
    QTest::newRow("web trailing slash") << "https://github.com/octo/app/" << "octo/app";
    QTest::newRow("web .git and slash") << "https://github.com/octo/app.git/" << "octo/app";
    QTest::newRow("scp .git") << "git@github.com:octo/app.git" << "octo/app";
    QTest::newRow("scp") << "git@github.com:octo/app" << "octo/app";
    QTest::newRow("ssh scheme") << "ssh://git@github.com/octo/app.git" << "octo/app";
    QTest::newRow("with credentials") << "https://user@github.com/octo/app.git" << "octo/app";
    QTest::newRow("further pieces ignored") << "https://github.com/octo/app/tree/main" << "octo/app";
    QTest::newRow("dots in name") << "https://github.com/octo/app.js.git" << "octo/app.js";
    QTest::newRow("other host") << "https://gitlab.com/octo/app.git" << "";
    QTest::newRow("look-alike host") << "https://notgithub.com/octo/app.git" << "";
    QTest::newRow("host as a subdomain") << "https://github.com.example.org/octo/app" << "";
    QTest::newRow("owner only") << "https://github.com/octo" << "";
    QTest::newRow("query characters") << "https://github.com/octo/app?x=1" << "";
    QTest::newRow("dot-dot") << "https://github.com/octo/.." << "";
    QTest::newRow("empty") << "" << "";
  }
  void githubSlug() {
    QFETCH(QString, url);
    QFETCH(QString, slug);
    QCOMPARE(GitScanner::githubSlug(url).value_or(QString()), slug);
  }

  void sortOrder() {
    const auto r = [](QString path, bool active, int dirty) {
      GitRepo g;
      g.path = path;
      g.isActive = active;
      g.dirtyCount = dirty;
      return g;
    };
    QList<GitRepo> repos{r("/x/Web", false, 0), r("/x/api", false, 0), r("/y/api", false, 0),
                         r("/x/dirty", false, 1), r("/x/zactive", true, 0)};
    GitScanner::sort(repos);
    QStringList paths;
    for (const GitRepo &g : repos) paths << g.path;
    // Active clean before inactive dirty; dirty before clean; api before Web
    // (case ignored); equal names keep their order.
    QCOMPARE(paths, (QStringList{"/x/zactive", "/x/dirty", "/x/api", "/y/api", "/x/Web"}));
  }

  void findRepos() {
    QStringList found = GitScanner::findRepos(m_root, {});
    QVERIFY(found.contains(repo("dirty")));
    QVERIFY(found.contains(repo("linked")));  // .git is a file
    QVERIFY(!found.contains(repo(".hidden")));
    QVERIFY(!found.contains(repo("group/deep")));
    QVERIFY(!found.contains(repo("group")));
    // The folder itself, and "~" and a trailing slash.
    QCOMPARE(GitScanner::findRepos(repo("dirty") + u'/', {}), QStringList{repo("dirty")});
    QCOMPARE(GitScanner::findRepos(QStringLiteral("~/dirty"), m_root), QStringList{repo("dirty")});
    QVERIFY(GitScanner::findRepos(m_tmp.path() + QStringLiteral("/missing"), {}).isEmpty());
    QCOMPARE(GitScanner::topFolder(repo("dirty") + QStringLiteral("/newdir")), repo("dirty"));
    QCOMPARE(GitScanner::topFolder(m_tmp.path()), QString());
  }

  void differential_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("branch");
    QTest::addColumn<int>("dirty");
    QTest::addColumn<int>("ahead");
    QTest::addColumn<int>("behind");
    QTest::addColumn<QString>("age");   // empty: no commit
    QTest::addColumn<QString>("slug");  // empty: none
    QTest::newRow("web remote, .git") << "web-dotgit" << "main" << 0 << 0 << 0 << "2h" << "octo/web-dotgit";
    QTest::newRow("web remote, slash") << "web-plain" << "main" << 0 << 0 << 0 << "2h" << "octo/web-plain";
    QTest::newRow("scp remote, .git") << "scp-dotgit" << "main" << 0 << 0 << 0 << "2h" << "octo/scp-dotgit";
    QTest::newRow("scp remote") << "scp-plain" << "main" << 0 << 0 << 0 << "2h" << "octo/scp-plain";
    QTest::newRow("other host") << "gitlab" << "main" << 0 << 0 << 0 << "2h" << "";
    QTest::newRow("ahead and behind") << "ahead-behind" << "main" << 0 << 2 << 1 << "4m" << "";
    QTest::newRow("detached head") << "detached" << "HEAD" << 0 << 0 << 0 << "3d" << "";
    QTest::newRow("no upstream, slash in branch") << "slashed" << "feature/login" << 0 << 0 << 0 << "3sem" << "";
    QTest::newRow("upstream gone") << "upstream-gone" << "doomed" << 0 << 0 << 0 << "2h" << "";
    QTest::newRow("staged, modified, untracked, renamed, untracked folder")
        << "dirty" << "main" << 5 << 0 << 0 << "5mes" << "";
    QTest::newRow("unicode and blanks in the path") << "ünï côde  repo" << "main" << 0 << 0 << 0 << "1a" << "";
    QTest::newRow("years old") << "old" << "main" << 0 << 0 << 0 << "2a" << "";
    QTest::newRow("linked worktree") << "linked" << "side" << 0 << 0 << 0 << "2h" << "octo/worktrees";
    // Before the first commit the plain path reads HEAD's name as "HEAD";
    // the status names the branch that the first commit will make.
    QTest::newRow("no commits yet") << "empty" << "main" << 0 << 0 << 0 << "" << "";
  }
  void differential() {
    QFETCH(QString, name);
    QFETCH(QString, branch);
    QFETCH(int, dirty);
    QFETCH(int, ahead);
    QFETCH(int, behind);
    QFETCH(QString, age);
    QFETCH(QString, slug);
    const QString path = repo(name);
    CountingRunner plainCount, mineCount;
    GitScanCache cache;
    const auto plain = GitPlainScanner::status(path, false, plainCount.runner());
    const auto mine = GitScanner::status(path, false, mineCount.runner(), cache, QDateTime::currentSecsSinceEpoch());
    QVERIFY(plain);
    QVERIFY(mine);
    GitRepo expectedPlain = *mine;
    if (name == QLatin1String("empty")) expectedPlain.branch = QStringLiteral("HEAD");
    QCOMPARE(*plain, expectedPlain);
    QCOMPARE(plainCount.count->load(), 5);

    QCOMPARE(mine->branch, branch);
    QCOMPARE(mine->dirtyCount, dirty);
    QCOMPARE(mine->ahead, ahead);
    QCOMPARE(mine->behind, behind);
    QCOMPARE(mine->lastCommit.value_or(QString()), age);
    QCOMPARE(mine->lastCommitHash.has_value(), !age.isEmpty());
    QCOMPARE(mine->lastCommitMessage.has_value(), !age.isEmpty());
    QCOMPARE(mine->githubSlug.value_or(QString()), slug);

    // Steady state: the same repository again costs one process.
    const int first = mineCount.count->load();
    QVERIFY2(first <= 3, qPrintable(QString::number(first)));
    const auto again = GitScanner::status(path, false, mineCount.runner(), cache, QDateTime::currentSecsSinceEpoch());
    QCOMPARE(again, mine);
    QCOMPARE(mineCount.count->load() - first, 1);
  }

  // A new commit and a new origin are seen at once, though both are cached.
  void cacheFollowsChanges() {
    const QString dir = clone("moving", "https://github.com/octo/before.git");
    GitScanCache cache;
    const GitRunner runner = GitScanner::defaultRunner();
    const auto before = GitScanner::status(dir, false, runner, cache, QDateTime::currentSecsSinceEpoch());
    QVERIFY(before);
    QCOMPARE(before->githubSlug.value_or(QString()), "octo/before");
    commit(dir, "moved on");
    git(dir, {"remote", "set-url", "origin", "git@github.com:octo/after.git"});
    const auto after = GitScanner::status(dir, false, runner, cache, QDateTime::currentSecsSinceEpoch());
    QVERIFY(after);
    QCOMPARE(after->lastCommitMessage.value_or(QString()), "moved on");
    QCOMPARE(after->lastCommit.value_or(QString()), "ahora");
    QCOMPARE(after->ahead, 1);
    QCOMPARE(after->githubSlug.value_or(QString()), "octo/after");
    QCOMPARE(*after, *GitPlainScanner::status(dir, false, runner));
    QDir(dir).removeRecursively();
  }

  // Whole scans agree, server folders included, and the active repository
  // comes first: the plain path asks git for a server folder's top, the
  // scanner walks up to the nearest .git.
  void wholeScanAgrees() {
    const QStringList cwds{repo("gitlab") + QStringLiteral("/sub/dir"), repo("linked"), m_tmp.path()};
    QDir().mkpath(repo("gitlab") + QStringLiteral("/sub/dir"));
    GitScanCache cache;
    QList<GitRepo> mine = GitScanner::scanSync(cwds, {m_root}, {}, GitScanner::defaultRunner(), cache,
                                               QDateTime::currentSecsSinceEpoch());
    QList<GitRepo> plain = GitPlainScanner::scanSync(cwds, {m_root}, {}, GitScanner::defaultRunner());
    for (GitRepo &r : plain)
      if (r.path == repo("empty")) r.branch = QStringLiteral("main");
    QCOMPARE(mine, plain);
    QCOMPARE(mine.value(0).path, repo("gitlab"));
    QVERIFY(mine.value(0).isActive);
    QCOMPARE(mine.value(1).path, repo("linked"));
    QVERIFY(mine.value(1).isActive);
    QVERIFY(!mine.value(2).isActive);
    QDir(repo("gitlab") + QStringLiteral("/sub")).removeRecursively();
  }

  // A hung git costs its time-out, then the repository reads as nothing.
  void hungGitTimesOut() {
    const QString fake = m_tmp.path() + QStringLiteral("/slow-git");
    write(fake, "#!/bin/sh\nsleep 30\n");
    QFile::setPermissions(fake, QFile::permissions(fake) | QFileDevice::ExeOwner);
    GitScanCache cache;
    QElapsedTimer t;
    t.start();
    QVERIFY(!GitScanner::status(repo("dirty"), false, GitScanner::defaultRunner(fake, std::chrono::milliseconds(300)),
                                cache, 0));
    QVERIFY(t.elapsed() < 5000);
  }
};

QTEST_GUILESS_MAIN(TestGitScanner)
#include "tst_gitscanner.moc"
