// CPU cost of one servers-tab frame update with 30 servers: the new scan is
// applied (list diff, every row's figures changed) and the panel is redrawn.
// Beside it, an unchanged refresh, and the cost of redrawing the same panel
// with nothing changed (the baseline).
#include "app/NotchViewModel.h"
#include "app/QmlModules.h"
#include "shell/NotchHover.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QtConcurrent>
#include <cstdio>
#include <ctime>

namespace {
double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

QList<DevServer> scan(int count, int round) {
  static const ServerKind kinds[] = {ServerKind::vite, ServerKind::next, ServerKind::node, ServerKind::python,
                                     ServerKind::expo, ServerKind::docker};
  QList<DevServer> list;
  for (int i = 0; i < count; ++i) {
    DevServer s;
    s.pid = 1000 + i;
    s.port = 3000 + i;
    s.kind = kinds[i % 6];
    s.command = ServerKinds::rawValue(s.kind);
    s.address = i % 2 ? "*" : "127.0.0.1";
    s.cwd = QStringLiteral("/home/dev/projects/app-%1").arg(i);
    s.uptime = QStringLiteral("%1m").arg(5 + round);
    s.cpuPercent = (i * 7 + round * 3) % 100;
    s.memMB = 50 + (i * 13 + round) % 900;
    list.append(s);
  }
  return list;
}
}  // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  QGuiApplication app(argc, argv);
  QmlModules::registerAll();
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;

  QList<DevServer> current = scan(30, 0);
  NotchViewModel::Deps services;
  services.servers.scanPorts = [&] { return QtFuture::makeReadyFuture(current); };
  services.network.interfaces = [] { return QList<NetworkInterface>{{"eth0", "192.168.1.9"}}; };
  NotchViewModel model(services);

  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  QQuickView view(&engine, nullptr);
  view.setInitialProperties(
      {{"model", QVariant::fromValue(&model)}, {"notchWidth", 200.0}, {"notchHeight", 32.0}});
  view.setSource(QUrl("qrc:/Orvane/Shell/NotchRootView.qml"));
  view.resize(720, 520);
  view.show();
  view.rootObject()->findChild<NotchHover *>()->handleHover(true);

  auto pass = [&] {
    bool done = false;
    QCoro::connect(model.refresh(), &model, [&] { done = true; });
    while (!done) app.processEvents();
  };
  pass();
  for (int i = 0; i < 50; ++i) app.processEvents();  // let the spring settle
  QThread::msleep(700);
  app.processEvents();
  (void)view.grabWindow();

  // Redraw only: the same frame, nothing changed.
  double t0 = threadCpuMs();
  for (int i = 0; i < rounds; ++i) {
    view.rootObject()->update();
    (void)view.grabWindow();
  }
  const double redrawMs = (threadCpuMs() - t0) / rounds;

  // Unchanged: the same scan again (only the CPU history grows), then the
  // frame is drawn.
  t0 = threadCpuMs();
  for (int i = 0; i < rounds; ++i) {
    pass();
    (void)view.grabWindow();
  }
  const double unchangedMs = (threadCpuMs() - t0) / rounds;

  // Update: every row's figures change, then the frame is drawn.
  t0 = threadCpuMs();
  for (int i = 1; i <= rounds; ++i) {
    current = scan(30, i);
    pass();
    (void)view.grabWindow();
  }
  const double updateMs = (threadCpuMs() - t0) / rounds;

  std::printf("servers tab, 30 servers\n");
  std::printf("  update (diff + redraw)  %7.2f ms CPU per frame\n", updateMs);
  std::printf("  unchanged refresh       %7.2f ms CPU per frame\n", unchangedMs);
  std::printf("  redraw only (baseline)  %7.2f ms CPU per frame\n", redrawMs);
  std::printf("  ratio                   %7.2f x\n", updateMs / redrawMs);
  std::printf("RESULT serverstab_update_ms=%.3f unchanged_ms=%.3f redraw_ms=%.3f ratio=%.2f unchanged_ratio=%.2f rows=%d\n",
              updateMs, unchangedMs, redrawMs, updateMs / redrawMs, unchangedMs / redrawMs, model.servers()->serverList()->count());
  return 0;
}
