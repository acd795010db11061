// Cost of one pass over N generated repositories (50 by default), the plain
// way (one git process per figure) against the scanner (one status per
// repository once its cache is warm), in one run: git processes per
// repository, CPU (this process and its waited children) and wall time per
// pass. Also the requests that polling GitHub costs with and without ETags:
// R repositories (20) over P polls (10) against a loopback stand-in that
// answers 304 to a matching If-None-Match.
//
//   bench_gitscan [--repos N] [--rounds K] [--ci-repos R] [--polls P]

#include <sys/resource.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <qcoro/qcorotask.h>

#include "../tests/support/LoopbackHttpServer.h"
#include "git/GitHubCI.h"
#include "git/GitPlainScanner.h"
#include "git/GitScanner.h"

namespace {

// Adds user and system time of this process and of its children, in milliseconds; a child's time
// counts only once it has ended and been waited for, so every git process must be finished before
// the figure is read.
double cpuMs() {
  double total = 0;
  for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
    rusage u{};
    ::getrusage(who, &u);
    // Seconds are scaled by 1e3 and microseconds divided by 1e3: 1 s and 500000 µs give 1000 + 500
    // = 1500 ms.
    total += double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
  }
  return total;
}

// Runs /usr/bin/git in `dir` and waits up to 30 s; the exit status and output are ignored, so a
// failing step does not stop the setup.
void git(const QString &dir, const QStringList &args) {
  QProcess p;
  p.setWorkingDirectory(dir);
  p.start("/usr/bin/git", args);
  p.waitForFinished(30000);
}

// Repositories like a developer's: a few commits, an upstream, some with
// changes, some ahead, a GitHub origin.
void makeRepos(const QString &root, int n) {
  // Seed and bare origin sit beside `root`, not under it, so scanning `root` sees only the clones.
  const QString origin = root + "/../origin.git";
  const QString seed = root + "/../seed";
  QDir().mkpath(seed);
  git(seed, {"init", "-q", "-b", "main"});
  // Five commits, each adding a 2000-byte file of one letter: file0.txt holds 'a', file4.txt holds
  // 'e'.
  for (int c = 0; c < 5; ++c) {
    QFile f(seed + QStringLiteral("/file%1.txt").arg(c));
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray(2000, 'a' + char(c)));
    f.close();
    git(seed, {"add", "-A"});
    git(seed, {"commit", "-q", "-m", QStringLiteral("commit %1").arg(c)});
  }
  // The bare clone is the shared upstream that every repository below is cloned from.
  git(root + "/..", {"clone", "-q", "--bare", seed, origin});
  for (int i = 0; i < n; ++i) {
    // Names are padded to two digits, so i = 7 gives "repo07".
    const QString name = QStringLiteral("repo%1").arg(i, 2, 10, QLatin1Char('0'));
    git(root, {"clone", "-q", origin, name});
    const QString dir = root + "/" + name;
    // Rewriting the URL after cloning keeps the remote-tracking refs from the local origin, so
    // upstream comparisons need no network.
    git(dir, {"remote", "set-url", "origin", QStringLiteral("git@github.com:octo/%1.git").arg(name)});
    git(dir, {"config", "remote.origin.fetch", "+refs/heads/*:refs/remotes/origin/*"});
    // Every third repository (0, 3, 6, …) gets an untracked file and every fourth (0, 4, 8, …) a
    // commit ahead of upstream; repo00 and repo12 get both.
    if (i % 3 == 0) {
      QFile f(dir + "/scratch.txt");
      f.open(QIODevice::WriteOnly);
      f.write("x");
    }
    if (i % 4 == 0) {
      QFile f(dir + "/file0.txt");
      f.open(QIODevice::Append);
      f.write("y");
      f.close();
      git(dir, {"commit", "-qam", "local"});
    }
  }
}

// The figures are means per pass, not totals.
struct Cost {
  double cpuMs = 0, wallMs = 0, processes = 0;
};

// Wraps the default runner so that each git call made through it bumps one counter shared by all
// copies of the runner; the totals are then divided by `rounds`, e.g. 600 calls over 5 rounds give
// 120 processes per pass.
Cost measure(int rounds, const std::function<void(const GitRunner &)> &pass) {
  auto count = std::make_shared<std::atomic<int>>(0);
  const GitRunner counting = [count, run = GitScanner::defaultRunner()](const QString &f, const QStringList &a) {
    ++*count;
    return run(f, a);
  };
  const double cpu0 = cpuMs();
  QElapsedTimer wall;
  wall.start();
  for (int r = 0; r < rounds; ++r) pass(counting);
  return {(cpuMs() - cpu0) / rounds, double(wall.nsecsElapsed()) / 1e6 / rounds, double(count->load()) / rounds};
}

int ciRequests(int repos, int polls, bool withETags) {
  LoopbackHttpServer server;
  server.answer = [withETags](const LoopbackHttpServer::Request &r) {
    LoopbackHttpServer::Answer a;
    const QByteArray body = R"({"workflow_runs":[{"id":1,"status":"completed","conclusion":"success","html_url":"https://github.com/o/r/actions/runs/1","updated_at":"2025-06-01T10:00:00Z"}]})";
    const QByteArray etag = "\"" + QCryptographicHash::hash(r.path + body, QCryptographicHash::Md5).toHex() + "\"";
    if (withETags) a.headers.append({"ETag", etag});
    if (withETags && r.header("if-none-match") == etag)
      a.status = 304;
    else
      a.body = body;
    return a;
  };
  server.listen();
  GitHubCI ci({server.url()});
  for (int p = 0; p < polls; ++p)
    for (int i = 0; i < repos; ++i) QCoro::waitFor(ci.fetch(QStringLiteral("octo/repo%1").arg(i), "main", "token"));
  return int(server.requests.size());
}

// Counts only full answers; the tag hashes the path alone, so it stays the same for a repository
// across polls.
int quotaSpent(int repos, int polls) {
  // Requests that GitHub counts: every 200; a 304 costs nothing.
  LoopbackHttpServer server;
  int full = 0;
  server.answer = [&full](const LoopbackHttpServer::Request &r) {
    LoopbackHttpServer::Answer a;
    const QByteArray body = R"({"workflow_runs":[{"id":1,"status":"completed","conclusion":"success","html_url":"https://github.com/o/r/actions/runs/1"}]})";
    const QByteArray etag = "\"" + QCryptographicHash::hash(r.path, QCryptographicHash::Md5).toHex() + "\"";
    a.headers.append({"ETag", etag});
    if (r.header("if-none-match") == etag) {
      a.status = 304;
    } else {
      a.body = body;
      ++full;
    }
    return a;
  };
  server.listen();
  GitHubCI ci({server.url()});
  for (int p = 0; p < polls; ++p)
    for (int i = 0; i < repos; ++i) QCoro::waitFor(ci.fetch(QStringLiteral("octo/repo%1").arg(i), "main", "token"));
  return full;
}

}  // namespace

// Options are read as name–value pairs; unknown names are skipped, a final name without a value is
// ignored, and a non-numeric value becomes 0.
int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  int repos = 50, rounds = 5, ciRepos = 20, polls = 10;
  for (int i = 1; i + 1 < argc; i += 2) {
    const int v = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--repos")) repos = v;
    if (!std::strcmp(argv[i], "--rounds")) rounds = v;
    if (!std::strcmp(argv[i], "--ci-repos")) ciRepos = v;
    if (!std::strcmp(argv[i], "--polls")) polls = v;
  }
  // HOME and GIT_CONFIG_NOSYSTEM point git away from the user's and the system's configuration,
  // and the fixed identity lets commits succeed; the directory is removed when `tmp` goes out of
  // scope.
  QTemporaryDir tmp;
  qputenv("HOME", tmp.path().toLocal8Bit());
  qputenv("GIT_CONFIG_NOSYSTEM", "1");
  qputenv("GIT_AUTHOR_NAME", "B");
  qputenv("GIT_AUTHOR_EMAIL", "b@example.invalid");
  qputenv("GIT_COMMITTER_NAME", "B");
  qputenv("GIT_COMMITTER_EMAIL", "b@example.invalid");
  const QString root = tmp.path() + "/code";
  QDir().mkpath(root);
  std::printf("making %d repositories...\n", repos);
  makeRepos(root, repos);

  const QStringList folders{root};
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  // The cache lives across the warm passes below; the warm-up scan fills it, so the measured
  // passes start warm.
  auto cache = std::make_shared<GitScanCache>();
  // One pass to fill the cache (and the page cache) before measuring.
  GitScanner::scanSync({}, folders, {}, GitScanner::defaultRunner(), *cache, now);
  GitPlainScanner::scanSync({}, folders, {}, GitScanner::defaultRunner());

  // Plain and warm scans are averaged over `rounds`; the cold case builds a fresh cache inside its
  // single pass, so it pays for filling the cache.
  const Cost plain = measure(rounds, [&](const GitRunner &g) { GitPlainScanner::scanSync({}, folders, {}, g); });
  const Cost mine = measure(rounds, [&](const GitRunner &g) { GitScanner::scanSync({}, folders, {}, g, *cache, now); });
  const Cost cold = measure(1, [&](const GitRunner &g) {
    GitScanCache fresh;
    GitScanner::scanSync({}, folders, {}, g, fresh, now);
  });
  std::printf("one pass over %d repositories (mean of %d)\n", repos, rounds);
  std::printf("  %-28s %6.2f git/repo  cpu %8.1f ms  wall %8.1f ms\n", "one process per figure", plain.processes / repos,
              plain.cpuMs, plain.wallMs);
  std::printf("  %-28s %6.2f git/repo  cpu %8.1f ms  wall %8.1f ms\n", "status, warm cache", mine.processes / repos,
              mine.cpuMs, mine.wallMs);
  std::printf("  %-28s %6.2f git/repo  cpu %8.1f ms  wall %8.1f ms\n", "status, first pass", cold.processes / repos,
              cold.cpuMs, cold.wallMs);
  // A ratio below 1 means the scanner with a warm cache costs less than one git process per
  // figure.
  std::printf("  cpu ratio (warm / plain): %.2f   wall ratio: %.2f\n", mine.cpuMs / plain.cpuMs, mine.wallMs / plain.wallMs);

  std::printf("GitHub polling, %d repositories x %d polls\n", ciRepos, polls);
  std::printf("  requests without ETags: %d (all count against the quota)\n", ciRequests(ciRepos, polls, false));
  // Each call starts its own loopback server and its own GitHubCI, so no ETag carries over from
  // one count to another.
  std::printf("  requests with ETags:    %d, of which %d count against the quota (the rest are 304s)\n",
              ciRequests(ciRepos, polls, true), quotaSpent(ciRepos, polls));
  return 0;
}
