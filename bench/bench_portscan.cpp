// CPU cost of one port scan under load, for each way of scanning: lsof + ps,
// ss -ltnp (for reference: it reads every descriptor once, like a first
// native scan), the native scanner's first scan and its steady-state scan,
// and, beside that steady state, the same scanner while one process it
// already knows re-creates its listener before every scan (churn).
//
//   bench_portscan [--procs N] [--fds M] [--listen-every K] [--rounds R]
//   bench_portscan --hold S [--churn-ms T]
//
// --hold keeps the load up for S seconds for the whole-program benchmark
// (idle_minute.py) and takes lines on stdin: "churn" makes the churning
// process re-create its listener every T ms (2000), "still" stops that.
//
// CPU is user + system time of this process and of its waited children
// (getrusage RUSAGE_SELF + RUSAGE_CHILDREN), per scan, averaged.

#include <poll.h>
#include <sys/resource.h>

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <chrono>
#include <cstdio>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "PortScanLoad.h"
#include "core/Shell.h"
#include "servers/NativePortScanner.h"
#include "servers/PortScanner.h"

namespace {

struct Cost {
  double cpuMs = 0;
  double wallMs = 0;
  int rounds = 0;
};

double cpuMs(int who) {
  rusage usage{};
  ::getrusage(who, &usage);
  auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

Cost measure(int rounds, const std::function<void()> &scan) {
  const double cpu0 = cpuMs(RUSAGE_SELF) + cpuMs(RUSAGE_CHILDREN);
  const auto wall0 = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) scan();
  const auto wall =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall0).count();
  const double cpu = cpuMs(RUSAGE_SELF) + cpuMs(RUSAGE_CHILDREN) - cpu0;
  return {cpu / rounds, wall / rounds, rounds};
}

QString ssPath() {
  for (const char *path : {"/usr/bin/ss", "/bin/ss", "/usr/sbin/ss", "/sbin/ss"})
    if (QFileInfo(QString::fromLatin1(path)).isExecutable()) return QString::fromLatin1(path);
  return {};
}

int option(int argc, char **argv, const char *name, int fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return std::atoi(argv[i + 1]);
  return fallback;
}

// The records of the load's processes, in a comparable form.
QStringList loadRecords(const QList<DevServer> &servers, const QSet<qint32> &pids) {
  QStringList out;
  for (const DevServer &s : servers)
    if (pids.contains(s.pid))
      out << s.id() + u' ' + s.command + u' ' + s.address + u' ' + s.cwd.value_or("-");
  return out;
}

int otherProcesses(const QSet<qint32> &load) {
  int n = 0;
  for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool isPid = false;
    const qint32 pid = name.toInt(&isPid);
    n += isPid && !load.contains(pid) ? 1 : 0;
  }
  return n;
}

}  // namespace

int main(int argc, char **argv) {
  const int procs = option(argc, argv, "--procs", 400);
  const int fds = option(argc, argv, "--fds", 200);
  const int listenEvery = option(argc, argv, "--listen-every", 20);
  const int rounds = std::max(1, option(argc, argv, "--rounds", 3));
  const QString ss = ssPath();
  if (ss.isEmpty() || PortScanner::lsofPath().isEmpty() || PortScanner::psPath().isEmpty()) {
    std::fprintf(stderr, "bench_portscan: needs lsof, ps and ss (packages lsof, procps, iproute2)\n");
    return 2;
  }
  if (!NativePortScanner::isAvailable()) {
    std::fprintf(stderr, "bench_portscan: the kernel's sock_diag interface is not available\n");
    return 2;
  }

  // Forked before anything starts a thread.
  PortScanLoad load(procs, fds, listenEvery, /*churn=*/true);
  if (!load.ready()) {
    std::fprintf(stderr, "bench_portscan: the load processes did not start\n");
    return 1;
  }
  const QSet<qint32> pids(load.pids().begin(), load.pids().end());

  // --hold S: only keep the load up for S seconds (for the idle benchmark of
  // the whole program), saying when it is ready.
  if (const int hold = option(argc, argv, "--hold", 0); hold > 0) {
    const int churnMs = option(argc, argv, "--churn-ms", 2000);
    std::printf("ready\n");
    std::fflush(stdout);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(hold);
    char line[64];
    size_t used = 0;
    bool input = true;
    while (std::chrono::steady_clock::now() < end) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      pollfd p{0, POLLIN, 0};
      if (!input || ::poll(&p, 1, int(std::max<qint64>(1, left.count()))) <= 0) {
        if (!input) ::usleep(100000);
        continue;
      }
      const ssize_t n = ::read(0, line + used, sizeof line - 1 - used);
      if (n <= 0) {
        input = false;
        continue;
      }
      used += size_t(n);
      line[used] = 0;
      while (char *newline = std::strchr(line, '\n')) {
        *newline = 0;
        if (std::strcmp(line, "churn") == 0) load.startChurn(churnMs);
        if (std::strcmp(line, "still") == 0) load.stopChurn();
        std::printf("%s\n", line);
        std::fflush(stdout);
        used -= size_t(newline + 1 - line);
        std::memmove(line, newline + 1, used + 1);
      }
      if (used == sizeof line - 1) used = 0;
    }
    return 0;
  }

  // Warm-up, and a check that the two scanners agree on the load's listeners
  // (a fast scan that misses them would prove nothing).
  const QStringList viaLsof = loadRecords(PortScanner::scanSync(), pids);
  NativePortScanner steady;
  const QStringList viaNative = loadRecords(steady.scan(), pids);
  if (viaLsof != viaNative || viaNative.size() != load.listeners()) {
    std::fprintf(stderr, "bench_portscan: scanners disagree (lsof %lld, native %lld, expected %d records)\n",
                 qlonglong(viaLsof.size()), qlonglong(viaNative.size()), load.listeners());
    return 1;
  }

  const Cost lsof = measure(rounds, [] { PortScanner::scanSync(); });
  const Cost ssRef = measure(rounds * 2, [&] { Shell::run(ss, {QStringLiteral("-ltnp")}); });
  const Cost first = measure(rounds * 2, [] {
    NativePortScanner fresh;
    fresh.scan();
  });
  int walked = 0;
  const Cost steadyCost = measure(rounds * 100, [&] {
    steady.scan();
    walked += steady.lastWalkedProcesses();
  });

  // Churn: the churning process gets a new listener before each scan. Waiting
  // for it costs this process nothing; the churner's own CPU is not counted
  // (it is not waited for until the end).
  int churnWalked = 0;
  int churnPort = 0;
  int churnMissed = 0;
  const Cost churnCost = measure(rounds * 20, [&] {
    churnPort = load.churnOnce();
    bool found = false;
    for (const DevServer &s : steady.scan())
      found = found || (s.pid == load.churner() && s.port == churnPort);
    churnMissed += found ? 0 : 1;
    churnWalked += steady.lastWalkedProcesses();
  });
  if (churnPort <= 0 || churnMissed > 0) {
    std::fprintf(stderr, "bench_portscan: the native scanner missed %d re-created listeners of %d\n", churnMissed,
                 churnCost.rounds);
    return 1;
  }

  const double lsofRatio = lsof.cpuMs / steadyCost.cpuMs;
  const double ssRatio = ssRef.cpuMs / steadyCost.cpuMs;
  const double firstRatio = first.cpuMs / ssRef.cpuMs;
  const bool ok = lsofRatio >= 100 && ssRatio >= 10 && firstRatio <= 1;

  std::printf("port scan, %d processes x %d descriptors, %d listening (+ %d other processes)\n", procs, fds,
              load.listeners(), otherProcesses(pids));
  std::printf("  %-16s %12s %12s %7s\n", "scan", "cpu ms/scan", "wall ms/scan", "scans");
  auto row = [](const char *name, const Cost &c) {
    std::printf("  %-16s %12.3f %12.3f %7d\n", name, c.cpuMs, c.wallMs, c.rounds);
  };
  row("lsof + ps", lsof);
  row("ss -ltnp", ssRef);
  row("native first", first);
  row("native steady", steadyCost);
  row("native churn", churnCost);
  std::printf("  lsof/steady %.0f (>= 100 %s)  ss/steady %.1f (>= 10 %s)  first/ss %.2f (<= 1 %s)\n",
              lsofRatio, lsofRatio >= 100 ? "ok" : "FAIL", ssRatio, ssRatio >= 10 ? "ok" : "FAIL", firstRatio,
              firstRatio <= 1 ? "ok" : "FAIL");
  std::printf("  steady scans walked %.2f processes each on average, churn scans %.2f\n",
              double(walked) / steadyCost.rounds, double(churnWalked) / churnCost.rounds);
  const double churnRatio = churnCost.cpuMs / steadyCost.cpuMs;
  // What one scan every 10 s (collapsed) and every 3 s (expanded) costs, in
  // percent of a core, for the scanner alone.
  std::printf("  churn/steady %.2f; scanner alone: steady %.3f %% / %.3f %%, churn %.3f %% / %.3f %% of a core "
              "(collapsed every 10 s / expanded every 3 s)\n",
              churnRatio, steadyCost.cpuMs / 100, steadyCost.cpuMs / 30, churnCost.cpuMs / 100,
              churnCost.cpuMs / 30);
  std::printf(
      "BENCH portscan procs=%d fds=%d listeners=%d lsof_cpu_ms=%.3f ss_cpu_ms=%.3f first_cpu_ms=%.3f "
      "steady_cpu_ms=%.4f churn_cpu_ms=%.4f churn_over_steady=%.2f lsof_over_steady=%.1f ss_over_steady=%.1f "
      "first_over_ss=%.3f ok=%d\n",
      procs, fds, load.listeners(), lsof.cpuMs, ssRef.cpuMs, first.cpuMs, steadyCost.cpuMs, churnCost.cpuMs,
      churnRatio, lsofRatio, ssRatio, firstRatio, ok ? 1 : 0);
  return 0;
}
