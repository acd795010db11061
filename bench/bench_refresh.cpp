// CPU cost of one servers-loop pass (port scan, interfaces, CPU history, visible
// list), next to the cost of spawning one trivial process as a yardstick.
#include "app/NotchViewModel.h"
#include "core/Shell.h"
#include "network/NetworkInfo.h"
#include "servers/PortScanner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <sys/resource.h>

namespace {
// User + system CPU seconds of this process and of its waited-for children.
double cpuSeconds() {
  auto secs = [](const rusage &u) {
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
  };
  rusage self{}, children{};
  getrusage(RUSAGE_SELF, &self);
  getrusage(RUSAGE_CHILDREN, &children);
  return secs(self) + secs(children);
}

template <typename F>
double perRun(int runs, F f) {
  const double before = cpuSeconds();
  for (int i = 0; i < runs; ++i) f();
  return (cpuSeconds() - before) / runs;
}
}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const int runs = argc > 1 ? std::atoi(argv[1]) : 10;

  NotchViewModel::Deps services;
  services.servers.scanPorts = [] { return PortScanner::scan(); };
  services.network.interfaces = [] { return NetworkInfo::allInterfaces(); };
  NotchViewModel model(services);

  auto onePass = [&] {
    bool done = false;
    QCoro::connect(model.refresh(), &model, [&] { done = true; });
    while (!done) app.processEvents(QEventLoop::WaitForMoreEvents);
  };
  onePass();  // warm up: thread pool, first allocations

  const double pass = perRun(runs, onePass);
  const double spawn = perRun(runs, [] { Shell::run("/bin/true", {}); });
  std::printf("refresh pass     %8.2f ms CPU  (%d servers listening)\n", pass * 1e3,
              int(model.servers()->allServers().size()));
  std::printf("spawn /bin/true  %8.2f ms CPU  (yardstick)\n", spawn * 1e3);
  std::printf("ratio            %8.1f x\n", pass / spawn);
  std::printf("RESULT refresh_ms=%.3f spawn_ms=%.3f ratio=%.2f\n", pass * 1e3, spawn * 1e3, pass / spawn);
  return 0;
}
