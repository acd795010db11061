// The git store with real parts: repositories made with git, a node server
// running inside one, and a GitHub stand-in on loopback that checks the
// headers of every request and counts them.
#include "GitFixture.h"
#include "LoopbackHttpServer.h"
#include "git/GitScanner.h"
#include "git/GitStore.h"
#include "servers/PortScanner.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotask.h>

using namespace GitFixture;

namespace {

const QString kToken = QStringLiteral("ghp_secretTokenThatMustNeverLeak1234");
const QDateTime kStart = QDateTime(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC);

template <typename T>
T await(QCoro::Task<T> task) {
  return QCoro::waitFor(std::move(task));
}
void await(QCoro::Task<> task) { QCoro::waitFor(std::move(task)); }

QByteArray runsBody(qint64 id, const char *status, const char *conclusion, const QDateTime &updated,
                    const char *name = "CI") {
  QJsonObject run{{"id", id},
                  {"status", status},
                  {"html_url", QStringLiteral("https://github.com/octo/x/actions/runs/%1").arg(id)},
                  {"name", name},
                  {"run_number", 42},
                  {"updated_at", updated.toString(Qt::ISODate)},
                  {"head_commit", QJsonObject{{"message", "Fix the flaky test\n\nlonger body"}}}};
  if (conclusion) run.insert("conclusion", conclusion);
  return QJsonDocument(QJsonObject{{"workflow_runs", QJsonArray{run}}}).toJson();
}

GitRepo githubRepo(const QString &name) {
  GitRepo r;
  r.path = "/code/" + name;
  r.branch = "main";
  r.githubSlug = "octo/" + name;
  return r;
}

// The stand-in: one repository per behaviour, ETags on the runs, and every
// request's headers checked.
struct GitHubStandIn {
  LoopbackHttpServer server;
  QStringList headerFaults;
  QDateTime updated = kStart.addSecs(-300);
  int jobsRequests = 0;
  QList<std::pair<QByteArray, QByteArray>> extraHeaders;
  int status = 0;  // when set, every answer has it

  GitHubStandIn() {
    server.answer = [this](const LoopbackHttpServer::Request &r) { return answer(r); };
    server.listen();
  }

  LoopbackHttpServer::Answer answer(const LoopbackHttpServer::Request &r) {
    const auto expect = [&](const QByteArray &name, const QByteArray &value) {
      if (r.header(name) != value) headerFaults << QString::fromLatin1(r.path + " " + name + ": " + r.header(name));
    };
    expect("accept", "application/vnd.github+json");
    expect("x-github-api-version", "2022-11-28");
    expect("user-agent", "Orvane");
    expect("authorization", "Bearer " + kToken.toLatin1());
    LoopbackHttpServer::Answer a;
    a.headers = extraHeaders;
    if (status) {
      a.status = status;
      return a;
    }
    const QByteArray path = r.path;
    const auto withETag = [&](const QByteArray &body) {
      const QByteArray etag = "\"" + QCryptographicHash::hash(body, QCryptographicHash::Md5).toHex() + "\"";
      a.headers.append({"ETag", etag});
      if (r.header("if-none-match") == etag) {
        a.status = 304;
      } else {
        a.body = body;
      }
      return a;
    };
    if (path == "/repos/octo/ok/actions/runs") {
      if (r.query.queryItemValue("branch") != "main" || r.query.queryItemValue("per_page") != "1")
        headerFaults << "query " + r.query.toString();
      return withETag(runsBody(1, "completed", "success", updated));
    }
    if (path == "/repos/octo/fail/actions/runs") return withETag(runsBody(77, "completed", "failure", updated));
    if (path == "/repos/octo/fail/actions/runs/77/jobs") {
      ++jobsRequests;
      a.body = R"({"jobs":[{"name":"build","conclusion":"failure","steps":[{"name":"Run tests","conclusion":"failure"}]}]})";
      return a;
    }
    if (path == "/repos/octo/running/actions/runs") return withETag(runsBody(5, "in_progress", nullptr, updated));
    if (path == "/repos/octo/none/actions/runs") return withETag(R"({"total_count":0,"workflow_runs":[]})");
    if (path == "/repos/octo/garbage/actions/runs") {
      a.body = "{\"workflow_runs\": [ {\"html_url\": ";
      return a;
    }
    if (path == "/repos/octo/unauthorized/actions/runs") a.status = 401;
    else if (path == "/repos/octo/private/actions/runs") a.status = 404;
    else a.status = 500;
    return a;
  }
};

}  // namespace

class TestGitStore : public QObject {
  Q_OBJECT
  QTemporaryDir m_tmp;
  QDateTime m_now = kStart;

  GitStore::Deps ciDeps(const QUrl &base, std::optional<QString> token = kToken) {
    GitStore::Deps d;
    d.readToken = [token] { return token; };
    d.github.baseUrl = base;
    d.wallClock = [this] { return m_now; };
    return d;
  }

 private slots:
  void initTestCase() {
    QVERIFY(m_tmp.isValid());
    isolate(m_tmp.path() + "/home");
    QDir().mkpath(m_tmp.path() + "/home");
  }
  void init() { m_now = kStart; }

  void runsOfEveryRepository() {
    GitHubStandIn gh;
    GitStore store(ciDeps(gh.server.url()));
    QList<GitRepo> repos;
    for (const char *name : {"ok", "fail", "running", "none", "garbage", "unauthorized", "private", "broken"})
      repos << githubRepo(name);
    GitRepo local;
    local.path = "/code/local";  // no slug: never asked about
    repos << local;
    store.setGitRepos(repos);

    await(store.refreshCI());
    QVERIFY2(gh.headerFaults.isEmpty(), qPrintable(gh.headerFaults.join('\n')));
    QCOMPARE(gh.server.requests.size(), 9);  // 8 runs + the failed run's jobs
    const CIRunMap runs = store.ciRuns();
    QCOMPARE(QSet<QString>(runs.keyBegin(), runs.keyEnd()),
             (QSet<QString>{"/code/ok", "/code/fail", "/code/running"}));
    const CIRun fail = runs.value("/code/fail");
    QCOMPARE(fail.state, CIRun::State::failure);
    QCOMPARE(fail.failedStep.value_or(""), QStringLiteral("build → Run tests"));
    QCOMPARE(fail.commitMessage.value_or(""), QStringLiteral("Fix the flaky test"));
    QCOMPARE(fail.relativeTime.value_or(""), QStringLiteral("5m"));
    QCOMPARE(fail.runNumber.value_or(0), 42);
    QCOMPARE(runs.value("/code/running").state, CIRun::State::running);
    QVERIFY(!runs.value("/code/ok").failedStep);

    // The next poll: every run answered 304 (no quota spent), the failed
    // run's jobs are not asked again, and the ages keep growing.
    m_now = kStart.addSecs(120);
    gh.server.requests.clear();
    await(store.refreshCI());
    QCOMPARE(gh.server.requests.size(), 8);
    QCOMPARE(gh.jobsRequests, 1);
    QCOMPARE(store.ciRuns().value("/code/fail").relativeTime.value_or(""), QStringLiteral("7m"));
    QCOMPARE(store.ciRuns().value("/code/fail").failedStep.value_or(""), QStringLiteral("build → Run tests"));
    QCOMPARE(store.ciRuns().size(), 3);

    // A re-run that failed again is a new update: its jobs are asked once more.
    gh.updated = kStart.addSecs(60);
    await(store.refreshCI());
    QCOMPARE(gh.jobsRequests, 2);
  }

  // Out of quota: nothing is sent until the reset, and the runs stay.
  void quotaAndRetryAfter() {
    GitHubStandIn gh;
    GitStore store(ciDeps(gh.server.url()));
    store.setGitRepos({githubRepo("ok"), githubRepo("fail")});
    gh.extraHeaders = {{"X-RateLimit-Remaining", "0"},
                       {"X-RateLimit-Reset", QByteArray::number(kStart.toSecsSinceEpoch() + 600)}};
    await(store.refreshCI());
    QCOMPARE(store.ciRuns().size(), 2);
    const qsizetype sent = gh.server.requests.size();
    m_now = kStart.addSecs(300);
    await(store.refreshCI());
    QCOMPARE(gh.server.requests.size(), sent);
    QCOMPARE(store.ciRuns().size(), 2);
    QCOMPARE(store.ciRuns().value("/code/ok").relativeTime.value_or(""), QStringLiteral("5m"));

    // After the reset GitHub asks to wait with a 403 and Retry-After: the
    // runs stay, and nothing goes out for those seconds.
    m_now = kStart.addSecs(601);
    gh.extraHeaders = {{"Retry-After", "30"}};
    gh.status = 403;
    await(store.refreshCI());
    QCOMPARE(store.ciRuns().size(), 2);
    const qsizetype afterWait = gh.server.requests.size();
    QVERIFY(afterWait > sent);
    m_now = kStart.addSecs(620);
    await(store.refreshCI());
    QCOMPARE(gh.server.requests.size(), afterWait);
    // Past the wait a plain 403 is a real error: no run.
    m_now = kStart.addSecs(640);
    gh.extraHeaders.clear();
    await(store.refreshCI());
    QVERIFY(gh.server.requests.size() > afterWait);
    QVERIFY(store.ciRuns().isEmpty());
  }

  void withoutTokenNothingIsSent() {
    GitHubStandIn gh;
    GitStore withToken(ciDeps(gh.server.url()));
    withToken.setGitRepos({githubRepo("ok")});
    await(withToken.refreshCI());
    QCOMPARE(withToken.ciRuns().size(), 1);

    GitStore store(ciDeps(gh.server.url(), std::nullopt));
    store.setGitRepos({githubRepo("ok")});
    store.setCiRuns(withToken.ciRuns());
    gh.server.requests.clear();
    await(store.refreshCI());
    QVERIFY(store.ciRuns().isEmpty());
    QVERIFY(gh.server.requests.isEmpty());

    // The client itself sends no Authorization without a token.
    GitHubCI ci({gh.server.url()});
    await(ci.fetch("octo/ok", "main", QString()));
    QCOMPARE(gh.server.requests.size(), 1);
    QVERIFY(!gh.server.requests.first().hasHeader("authorization"));
  }

  // Nothing the store does writes the token to the log or to a file.
  void tokenNeverLeaks() {
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &m) { messages << m; });
    {
      GitHubStandIn gh;
      GitStore store(ciDeps(gh.server.url()));
      QList<GitRepo> repos;
      for (const char *name : {"ok", "fail", "garbage", "unauthorized", "private", "broken"}) repos << githubRepo(name);
      store.setGitRepos(repos);
      await(store.refreshCI());
      GitStore refused(ciDeps(LoopbackHttpServer::refusingUrl()));
      refused.setGitRepos(repos);
      await(refused.refreshCI());
    }
    qInstallMessageHandler(previous);
    for (const QString &m : std::as_const(messages)) QVERIFY2(!m.contains(kToken), qPrintable(m));
    QDirIterator files(m_tmp.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
      QFile f(files.next());
      QVERIFY(f.open(QIODevice::ReadOnly));
      QVERIFY2(!f.readAll().contains(kToken.toLatin1()), qPrintable(f.fileName()));
    }
  }

  // The repositories: a configured folder, and a node server running in a
  // subfolder of a repository elsewhere, which is listed first and active.
  void repositoriesWithARunningServer() {
    const QString code = m_tmp.path() + "/code";
    GitFixture::init(code + "/api");
    commit(code + "/api", "api start");
    GitFixture::init(code + "/web");
    commit(code + "/web", "web start");
    write(code + "/web/dirty.txt", "x");
    const QString served = GitFixture::init(m_tmp.path() + "/elsewhere/site");
    commit(served, "site start");
    QDir().mkpath(served + "/src");

    QProcess node;
    node.setWorkingDirectory(served + "/src");
    node.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // node wherever install-deps (or the machine) put it.
    node.start(QStandardPaths::findExecutable("node"), {"-e", "const s=require('http').createServer(()=>{}).listen(0,'127.0.0.1',"
                                       "()=>console.log(s.address().port))"});
    QVERIFY(node.waitForReadyRead(10000));
    const int port = node.readAllStandardOutput().trimmed().toInt();
    QVERIFY(port > 0);
    const auto stopNode = qScopeGuard([&] {
      node.kill();
      node.waitForFinished();
    });

    QFuture<QList<DevServer>> scan = PortScanner::scan();
    scan.waitForFinished();
    const QList<DevServer> servers = scan.result();
    // Only this test's server: other listeners on the machine may run from
    // repositories of their own.
    QStringList cwds;
    for (const DevServer &s : servers)
      if (s.cwd && s.pid == node.processId()) cwds << *s.cwd;
    QCOMPARE(cwds.size(), 1);

    GitStore::Deps d;
    auto cache = std::make_shared<GitScanCache>();
    d.scanRepos = [cache](QStringList serverCwds, QStringList folders) {
      return GitScanner::scan(serverCwds, folders, QDir::homePath(), GitScanner::defaultRunner(), cache,
                              QDateTime::currentSecsSinceEpoch());
    };
    d.gitFolders = [code] { return QStringList{code}; };
    GitStore store(d);
    store.setLinks({.serverCwds = [cwds] { return cwds; }});
    QSignalSpy changed(&store, &GitStore::gitReposChanged);
    await(store.refreshGit());
    QStringList names;
    for (const GitRepo &r : store.gitRepos()) names << r.name() + (r.isActive ? "*" : "");
    QCOMPARE(names, (QStringList{"site*", "web", "api"}));
    QCOMPARE(store.rows()->count(), 3);
    QCOMPARE(changed.count(), 1);
    await(store.refreshGit());  // nothing changed: no signal, no row work
    QCOMPARE(changed.count(), 1);

    store.setGitFilter("WE");
    QCOMPARE(store.rows()->count(), 1);
    QCOMPARE(store.rows()->rows().first().key, code + "/web");
    QVERIFY(store.showsFilter());
  }

  void actions() {
    GitStore::Deps d;
    QStringList opened;
    d.openInEditor = [&](const QString &p) { opened << "editor " + p; };
    d.openInTerminal = [&](const QString &p) { opened << "terminal " + p; };
    d.openUrl = [&](const QUrl &u) { opened << "url " + u.toString(); };
    GitStore store(d);
    store.openInEditor("/code/a");
    store.openInTerminal("/code/a");
    store.revealInFileManager("/code/a b");
    store.openCI("https://github.com/octo/a/actions/runs/1");
    store.openCI("not a url at all ::");
    store.openCI("file:///etc/passwd");  // only web pages
    QCOMPARE(opened, (QStringList{"editor /code/a", "terminal /code/a", "url file:///code/a b",
                                  "url https://github.com/octo/a/actions/runs/1"}));
  }
};

QTEST_GUILESS_MAIN(TestGitStore)
#include "tst_gitstore.moc"
