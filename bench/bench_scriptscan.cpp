// Project scan: 300 JavaScript projects in two project folders (package.json
// files of a few kilobytes with a dozen scripts, a lock file, a node_modules
// folder each, and some folders that are no project), generated under /tmp.
// Reports the CPU time of
//   - a full pass that reads and parses every package.json (no cache),
//   - an unchanged pass that reuses the last pass's cache,
// each the median of 25 passes after one warm-up, side by side in the same
// run, and removes the folder.
//
// Target: an unchanged pass under 5 ms of CPU.

#include "scripts/ScriptScanner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int kProjects = 300;
constexpr int kRuns = 25;

double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

void write(const QString &path, const QByteArray &text) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) std::abort();
  f.write(text);
}

QByteArray packageJson(int i) {
  QJsonObject scripts{{"dev", "vite --port 5173"},       {"build", "tsc -b && vite build"},
                      {"preview", "vite preview"},        {"test", "vitest run"},
                      {"test:watch", "vitest"},           {"lint", "eslint . --ext ts,tsx"},
                      {"format", "prettier --write ."},   {"typecheck", "tsc --noEmit"},
                      {"storybook", "storybook dev -p 6006"}, {"e2e", "playwright test"},
                      {"clean", "rm -rf dist"},           {"release", "changeset publish"}};
  QJsonObject deps;
  for (int d = 0; d < 40; ++d) deps.insert(QString("package-%1-%2").arg(i).arg(d), "^1.2.3");
  return QJsonDocument(QJsonObject{{"name", QString("project-%1").arg(i)},
                                   {"version", "1.0.0"},
                                   {"private", true},
                                   {"scripts", scripts},
                                   {"dependencies", deps}})
      .toJson();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  QTemporaryDir root(QDir::tempPath() + "/orvane-bench-scripts-XXXXXX");
  const char *locks[] = {"pnpm-lock.yaml", "yarn.lock", "package-lock.json", "bun.lock", nullptr};
  for (int i = 0; i < kProjects; ++i) {
    const QString project = root.filePath(QString("folder-%1/project-%2").arg(i % 2).arg(i));
    write(project + "/package.json", packageJson(i));
    if (const char *lock = locks[i % 5]) write(project + "/" + lock, "");
    QDir().mkpath(project + "/node_modules");
  }
  for (int i = 0; i < 20; ++i) QDir().mkpath(root.filePath(QString("folder-%1/not-a-project-%2").arg(i % 2).arg(i)));
  const ScriptScanner::Input input{{root.filePath("folder-0"), root.filePath("folder-1")}, {}, QDir::homePath()};

  ScriptScanner::Result warm = ScriptScanner::scanSync(input);
  if (warm.projects.size() != kProjects) {
    std::fprintf(stderr, "found %lld projects, expected %d\n", (long long)warm.projects.size(), kProjects);
    return 1;
  }
  std::vector<double> full, unchanged;
  for (int r = 0; r < kRuns; ++r) {
    const double t0 = threadCpuMs();
    const ScriptScanner::Result fresh = ScriptScanner::scanSync(input);
    const double t1 = threadCpuMs();
    const ScriptScanner::Result cached = ScriptScanner::scanSync(input, warm.cache);
    const double t2 = threadCpuMs();
    if (fresh.projects != cached.projects) {
      std::fprintf(stderr, "the cached pass differs from the full one\n");
      return 1;
    }
    full.push_back(t1 - t0);
    unchanged.push_back(t2 - t1);
  }
  const double f = median(full), u = median(unchanged);
  std::printf("%d projects: full read %.2f ms CPU, unchanged pass %.2f ms CPU (%.1fx less); target under 5 ms: %s\n",
              kProjects, f, u, f / u, u < 5 ? "met" : "MISSED");
  return u < 5 ? 0 : 2;
}
