// Peak memory of a speed test: a child process runs one whole test (50 MB
// down, 20 MB up) through the model against a loopback server in this
// process, and reports its peak resident size (VmHWM); another child sets up
// the same objects and runs nothing. The difference is what a run costs; it
// must stay under 40 MB (the 20 MB upload body plus a few megabytes).
//
//   bench_speedtest [runs]      parent: serves, starts the children, reports
//   bench_speedtest idle URL    child
//   bench_speedtest run URL     child
#include "app/NotchViewModel.h"
#include "network/SpeedTest.h"

#include "../tests/support/LoopbackHttpServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QtConcurrent>
#include <cstdio>

namespace {
constexpr qint64 kLimitKB = 40 * 1024;

qint64 peakKB() {
  QFile f("/proc/self/status");
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray &line : f.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
  return -1;
}

int child(QCoreApplication &app, bool run, const QUrl &url) {
  NotchViewModel::Deps services;
  services.servers.scanPorts = [] { return QtFuture::makeReadyFuture(QList<DevServer>{}); };
  services.network.interfaces = [] { return QList<NetworkInterface>{}; };
  services.network.speedTestConfig.baseURL = url;  // default sizes: 50,000,000 down, 20,000,000 up
  NotchViewModel model(services);
  if (!run) {
    SpeedTest unused(services.network.speedTestConfig);
    QTimer::singleShot(300, &app, &QCoreApplication::quit);
    app.exec();
    std::printf("peak_kb=%lld\n", peakKB());
    return 0;
  }
  QCoro::connect(model.network()->runSpeedTest(), &app, [&] { app.quit(); });
  app.exec();
  const std::optional<SpeedTestResult> result = model.network()->speedTest();
  if (!result || result->downloadMbps <= 0 || !result->uploadMbps) {
    std::printf("error=incomplete run (latency %s, down %s, up %s)\n",
                result ? qPrintable(result->latencyText()) : "-",
                result ? qPrintable(result->downloadText()) : "-",
                result ? qPrintable(result->uploadText()) : "-");
    return 1;
  }
  std::printf("peak_kb=%lld\nlatency_ms=%.2f\ndown_mbps=%.0f\nup_mbps=%.0f\nsamples=%lld/%lld\n", peakKB(),
              result->latencyMs, result->downloadMbps, *result->uploadMbps,
              qint64(model.network()->downloadSamples().size()), qint64(model.network()->uploadSamples().size()));
  return 0;
}

// Runs this program as a child and returns its key=value lines; serves the
// loopback server meanwhile.
QMap<QString, QString> runChild(QCoreApplication &app, const QString &mode, const QUrl &url) {
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QObject::connect(&p, &QProcess::finished, &app, &QCoreApplication::quit);
  p.start(QCoreApplication::applicationFilePath(), {mode, url.toString()});
  app.exec();
  QMap<QString, QString> out;
  for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
    const qsizetype eq = line.indexOf('=');
    if (eq > 0) out.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
  }
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    out.insert("error", out.value("error", "child failed"));
  return out;
}
}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() >= 3 && (args[1] == "idle" || args[1] == "run"))
    return child(app, args[1] == "run", QUrl(args[2]));

  const int runs = args.size() > 1 ? std::max(1, args[1].toInt()) : 3;
  LoopbackHttpServer server;
  server.answer = [](const LoopbackHttpServer::Request &r) {
    LoopbackHttpServer::Answer a;
    if (r.path == "/__down") a.zeroBytes = r.query.queryItemValue("bytes").toLongLong();
    a.chunkBytes = 256 * 1024;
    return a;
  };
  if (!server.listen()) {
    std::fprintf(stderr, "cannot listen on loopback\n");
    return 1;
  }

  const QMap<QString, QString> idle = runChild(app, "idle", server.url());
  if (idle.contains("error")) {
    std::fprintf(stderr, "idle child: %s\n", qPrintable(idle.value("error")));
    return 1;
  }
  const qint64 idleKB = idle.value("peak_kb").toLongLong();
  std::printf("idle (same objects, no test)  peak %7.1f MB\n", idleKB / 1024.0);

  qint64 worstKB = 0;
  for (int i = 0; i < runs; ++i) {
    const QMap<QString, QString> run = runChild(app, "run", server.url());
    if (run.contains("error")) {
      std::fprintf(stderr, "run child: %s\n", qPrintable(run.value("error")));
      return 1;
    }
    const qint64 kb = run.value("peak_kb").toLongLong();
    worstKB = std::max(worstKB, kb);
    std::printf(
        "run %d (50 MB down, 20 MB up)  peak %7.1f MB  +%5.1f MB   %s ms, %s Mbps down, %s Mbps up, %s "
        "samples\n",
        i + 1, kb / 1024.0, (kb - idleKB) / 1024.0, qPrintable(run.value("latency_ms")),
        qPrintable(run.value("down_mbps")), qPrintable(run.value("up_mbps")),
        qPrintable(run.value("samples")));
  }
  const qint64 diffKB = worstKB - idleKB;
  std::printf("RESULT idle_peak_mb=%.1f run_peak_mb=%.1f diff_mb=%.1f limit_mb=%.0f %s\n", idleKB / 1024.0,
              worstKB / 1024.0, diffKB / 1024.0, kLimitKB / 1024.0, diffKB < kLimitKB ? "PASS" : "FAIL");
  return diffKB < kLimitKB ? 0 : 1;
}
