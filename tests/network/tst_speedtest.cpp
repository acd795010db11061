#include "network/SpeedTest.h"

#include "LoopbackHttpServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <qcoro/qcorotask.h>

#ifdef __SANITIZE_ADDRESS__
// AddressSanitizer holds freed memory back for a while (256 MB by default),
// which would read as a download kept in memory; reuse it at once instead.
extern "C" const char *__asan_default_options() { return "quarantine_size_mb=0"; }
#endif

namespace {

struct Published {
  SpeedProgress progress;
  qint64 atNs;
  bool forced;
};

// Everything one run showed: the values read from the stream, and each
// publication with its time.
struct Run {
  QList<SpeedProgress> values;
  QList<Published> published;
};

QCoro::Task<> drain(SpeedTest &test, QList<SpeedProgress> &out) {
  QCoro::AsyncGenerator<SpeedProgress> stream = test.stream();
  for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) out.append(*it);
}

Run runToEnd(const SpeedTestConfig &config) {
  Run run;
  SpeedTest test(config);
  QObject::connect(&test, &SpeedTest::published, &test, [&](const SpeedProgress &p, qint64 at, bool forced) {
    run.published.append({p, at, forced});
  });
  bool ended = false;
  QObject context;
  QCoro::connect(drain(test, run.values), &context, [&] { ended = true; });
  [&] { QTRY_VERIFY_WITH_TIMEOUT(ended, 30'000); }();
  return run;
}

SpeedTestConfig configFor(const LoopbackHttpServer &server, qint64 download, qint64 upload) {
  SpeedTestConfig c;
  c.baseURL = server.url();
  c.downloadBytes = download;
  c.uploadBytes = upload;
  return c;
}

// When the value opening a phase was published.
qint64 openedAt(const Run &run, SpeedPhase phase) {
  for (const Published &p : run.published)
    if (p.progress.phase == phase) return p.atNs;
  return 0;
}

bool isPing(const LoopbackHttpServer::Request &r) { return r.query.queryItemValue("bytes") == "0"; }

// The peak resident size of this process, in kB; writing 5 to clear_refs
// starts a new peak.
qint64 peakKB() {
  QFile f("/proc/self/status");
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray &line : f.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
  return -1;
}
void resetPeak() {
  QFile f("/proc/self/clear_refs");
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}

}  // namespace

class TestSpeedTest : public QObject {
  Q_OBJECT
 private slots:
  void rate_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("elapsedNs");
    QTest::addColumn<double>("expected");  // < 0: no figure
    QTest::newRow("12.5 MB in 2 s") << qint64(12'500'000) << qint64(2'000'000'000) << 50.0;
    QTest::newRow("1 MB in 100 ms") << qint64(1'000'000) << qint64(100'000'000) << 80.0;
    QTest::newRow("nothing after a second") << qint64(0) << qint64(1'000'000'000) << 0.0;
    QTest::newRow("exactly 50 ms is too early") << qint64(1'000'000) << qint64(50'000'000) << -1.0;
    QTest::newRow("at once") << qint64(1'000'000) << qint64(0) << -1.0;
  }
  void rate() {
    QFETCH(qint64, bytes);
    QFETCH(qint64, elapsedNs);
    QFETCH(double, expected);
    const std::optional<double> rate = SpeedTest::rateMbps(bytes, elapsedNs);
    if (expected < 0) {
      QVERIFY(!rate);
    } else {
      QVERIFY(rate);
      QCOMPARE(*rate, expected);
    }
  }

  // A whole run against a paced server: the phases in order, each change
  // published with force, nothing unforced within 80 ms of the value before,
  // the rates those of the bytes over the phase's time, and every transfer
  // made with the sizes asked for.
  void fullRun() {
    LoopbackHttpServer server;
    server.readChunkBytes = 256 * 1024;  // the upload: ~2.5 s of reading at most
    server.readIntervalMs = 25;
    server.answer = [](const LoopbackHttpServer::Request &r) {
      LoopbackHttpServer::Answer a;
      if (r.path == "/__down" && r.query.queryItemValue("bytes") != "0") {
        a.zeroBytes = r.query.queryItemValue("bytes").toLongLong();
        a.chunkBytes = 32 * 1024;
        a.chunkIntervalMs = 8;  // 2 MB: ~0.5 s
      }
      return a;
    };
    QVERIFY(server.listen());
    const qint64 download = 2'000'000, upload = 12'000'000;
    const Run run = runToEnd(configFor(server, download, upload));

    // The phases never go back, and each change is a forced value.
    QList<SpeedPhase> order;
    for (const Published &p : run.published) {
      if (order.isEmpty() || order.last() != p.progress.phase) {
        QVERIFY2(p.forced, qPrintable("unforced phase change to " + p.progress.phaseName()));
        order.append(p.progress.phase);
      }
    }
    QCOMPARE(order, (QList<SpeedPhase>{SpeedPhase::download, SpeedPhase::upload, SpeedPhase::done}));
    QCOMPARE(run.published.last().progress.phase, SpeedPhase::done);
    QCOMPARE(run.values.size(), run.published.size());
    for (int i = 0; i < run.values.size(); ++i) QCOMPARE(run.values[i], run.published[i].progress);

    // The throttle: an unforced value comes more than 80 ms after the value
    // before it, whatever that one was.
    int unforced = 0;
    for (int i = 1; i < run.published.size(); ++i) {
      if (run.published[i].forced) continue;
      ++unforced;
      QVERIFY2(run.published[i].atNs - run.published[i - 1].atNs > SpeedTest::kThrottleNs,
               qPrintable(QString("value %1 after %2 ms")
                              .arg(i)
                              .arg((run.published[i].atNs - run.published[i - 1].atNs) / 1e6)));
    }
    QVERIFY2(unforced >= 2, "the paced transfers published no running rates");

    // Latency: three empty requests, and a figure for them.
    const auto pings = std::count_if(server.requests.begin(), server.requests.end(), isPing);
    QCOMPARE(pings, 3);
    const SpeedProgress last = run.published.last().progress;
    QVERIFY(last.latencyMs && *last.latencyMs > 0 && *last.latencyMs < 1000);

    // Download: the bytes asked for, at a rate that fits the time the server
    // took to send them (a lower bound on the phase's time) and the time from
    // the download's opening value to the upload's (an upper bound).
    QCOMPARE(server.streamed.size(), 1);
    const LoopbackHttpServer::Streamed sent = server.streamed.first();
    QCOMPARE(sent.bytes, download);
    const double bits = double(download) * 8;
    QVERIFY(last.downloadMbps);
    const double slowest =
        bits / ((openedAt(run, SpeedPhase::upload) - openedAt(run, SpeedPhase::download)) / 1e9) / 1e6;
    const double fastest = bits / ((sent.lastWriteNs - sent.firstWriteNs) / 1e9) / 1e6;
    QVERIFY2(
        *last.downloadMbps >= slowest * 0.999 && *last.downloadMbps <= fastest * 1.001,
        qPrintable(QString("%1 Mbps, expected %2..%3").arg(*last.downloadMbps).arg(slowest).arg(fastest)));

    // Upload: the whole body reached the server; its rate counts all of it
    // within the phase's time.
    const auto posted = std::find_if(server.requests.begin(), server.requests.end(),
                                     [](const auto &r) { return r.method == "POST"; });
    QVERIFY(posted != server.requests.end());
    QCOMPARE(posted->path, QByteArray("/__up"));
    QCOMPARE(posted->bodyBytes, upload);
    QVERIFY(last.uploadMbps);
    const double uploadFloor = double(upload) * 8 /
                               ((openedAt(run, SpeedPhase::done) - openedAt(run, SpeedPhase::upload)) / 1e9) /
                               1e6;
    QVERIFY2(*last.uploadMbps >= uploadFloor * 0.999,
             qPrintable(QString("%1 Mbps below %2").arg(*last.uploadMbps).arg(uploadFloor)));
  }

  // The best of three attempts; an attempt that gets no answer in time is
  // skipped; with none answered there is no figure.
  void latency_data() {
    QTest::addColumn<QList<int>>("delays");  // per attempt, ms; -1: no answer
    QTest::addColumn<double>("atLeast");
    QTest::addColumn<double>("below");  // 0: no figure
    QTest::newRow("best of three") << QList<int>{250, 60, 160} << 60.0 << 160.0;
    QTest::newRow("two failures, one answer") << QList<int>{-1, -1, 80} << 80.0 << 400.0;
    QTest::newRow("no answer at all") << QList<int>{-1, -1, -1} << 0.0 << 0.0;
  }
  void latency() {
    QFETCH(QList<int>, delays);
    QFETCH(double, atLeast);
    QFETCH(double, below);
    LoopbackHttpServer server;
    int attempt = 0;
    server.answer = [&](const LoopbackHttpServer::Request &r) {
      LoopbackHttpServer::Answer a;
      if (isPing(r)) {
        const int delay = delays.value(attempt++);
        a.silent = delay < 0;
        a.delayMs = std::max(0, delay);
      } else if (r.path == "/__down") {
        a.zeroBytes = 1000;
      }
      return a;
    };
    QVERIFY(server.listen());
    SpeedTestConfig config = configFor(server, 1000, 1000);
    config.timeoutMs = 500;
    const Run run = runToEnd(config);
    QCOMPARE(attempt, 3);
    const std::optional<double> latency = run.values.first().latencyMs;
    QCOMPARE(run.values.first().phase, SpeedPhase::download);
    if (below == 0) {
      QVERIFY(!latency);
    } else {
      QVERIFY(latency);
      QVERIFY2(*latency >= atLeast && *latency < below, qPrintable(QString::number(*latency)));
    }
  }

  // With nothing listening every step fails at once, and the run still goes
  // through every phase to `done`, with nothing measured.
  void serverDown() {
    SpeedTestConfig config;
    config.baseURL = LoopbackHttpServer::refusingUrl();
    const Run run = runToEnd(config);
    QList<SpeedPhase> phases;
    for (const SpeedProgress &p : run.values) {
      phases.append(p.phase);
      QVERIFY(!p.latencyMs && !p.downloadMbps && !p.uploadMbps);
    }
    QCOMPARE(phases, (QList<SpeedPhase>{SpeedPhase::download, SpeedPhase::upload, SpeedPhase::done}));
    const SpeedTestResult result = SpeedTestResult::from(run.values.last());
    QCOMPARE(result, (SpeedTestResult{0, 0, std::nullopt}));
  }

  // A server that stalls mid-transfer, in the download and again in the
  // upload: each phase ends by the time-out, the run reaches `done` with the
  // figures measured before the stall, and the event loop keeps turning.
  void stallMidTransfer() {
    LoopbackHttpServer server;
    server.answer = [](const LoopbackHttpServer::Request &r) {
      LoopbackHttpServer::Answer a;
      if (r.path == "/__down" && !isPing(r)) {
        a.zeroBytes = r.query.queryItemValue("bytes").toLongLong();
        a.chunkBytes = 300'000;
        a.chunkIntervalMs = 600'000;  // one piece, then silence
      }
      return a;
    };
    // Request bodies: 256 kB, then nothing more is read.
    server.readChunkBytes = 256 * 1024;
    server.readIntervalMs = 600'000;
    QVERIFY(server.listen());
    SpeedTestConfig config = configFor(server, 50'000'000, 20'000'000);
    config.timeoutMs = 600;

    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(50);
    QElapsedTimer clock;
    clock.start();
    const Run run = runToEnd(config);
    const qint64 took = clock.elapsed();
    QVERIFY2(took < 6000, qPrintable(QString::number(took)));
    QVERIFY2(ticks >= took / 50 / 2, qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(ticks).arg(took)));

    QList<SpeedPhase> phases;
    for (const SpeedProgress &p : run.values)
      if (phases.isEmpty() || phases.last() != p.phase) phases.append(p.phase);
    QCOMPARE(phases, (QList<SpeedPhase>{SpeedPhase::download, SpeedPhase::upload, SpeedPhase::done}));
    const SpeedTestResult result = SpeedTestResult::from(run.values.last());
    QVERIFY(result.latencyMs > 0);
    QVERIFY(result.downloadMbps > 0);  // the 300 kB before the stall
  }

  // Transfers that end within the first 50 ms (a fast link) publish no
  // running rate, yet the result still holds their figures, from all the
  // bytes over the phase's time.
  void fastTransfersStillGetFigures() {
    LoopbackHttpServer server;
    server.answer = [](const LoopbackHttpServer::Request &r) {
      LoopbackHttpServer::Answer a;
      if (r.path == "/__down") a.zeroBytes = r.query.queryItemValue("bytes").toLongLong();
      return a;
    };
    QVERIFY(server.listen());
    const qint64 bytes = 1'000'000;
    const Run run = runToEnd(configFor(server, bytes, bytes));
    const SpeedProgress last = run.values.last();
    QCOMPARE(last.phase, SpeedPhase::done);
    QVERIFY(last.latencyMs && last.downloadMbps && last.uploadMbps);
    const qint64 downloadSpan = openedAt(run, SpeedPhase::upload) - openedAt(run, SpeedPhase::download);
    QVERIFY2(*last.downloadMbps >= bytes * 8.0 / (downloadSpan / 1e9) / 1e6 * 0.999,
             qPrintable(QString::number(*last.downloadMbps)));
  }

  // The body of an error answer to the download (a block or rate-limit page)
  // is no download and gives no rate, however long it takes to arrive.
  void errorAnswerIsNoDownload() {
    LoopbackHttpServer server;
    server.answer = [](const LoopbackHttpServer::Request &r) {
      LoopbackHttpServer::Answer a;
      if (r.path == "/__down" && !isPing(r)) {
        a.status = 429;
        a.zeroBytes = 200'000;
        a.chunkBytes = 20'000;
        a.chunkIntervalMs = 30;
      }
      return a;
    };
    QVERIFY(server.listen());
    const Run run = runToEnd(configFor(server, 200'000, 1000));
    QCOMPARE(run.values.last().phase, SpeedPhase::done);
    QVERIFY(run.values.last().latencyMs);
    QVERIFY(!run.values.last().downloadMbps);
  }

  // The download is counted and dropped: 100 MB pass through without the
  // process growing by more than a few megabytes, even while the main thread
  // is too busy to keep up with the network (a GUI thread that stalls). The
  // server runs on a thread of its own here, so it does not stall with it.
  void downloadIsNotKept() {
    QThread serverThread;
    serverThread.start();
    QObject onServerThread;
    onServerThread.moveToThread(&serverThread);
    std::unique_ptr<LoopbackHttpServer> server;
    auto onServer = [&](auto f) {
      QMetaObject::invokeMethod(&onServerThread, f, Qt::BlockingQueuedConnection);
    };
    onServer([&] {
      server = std::make_unique<LoopbackHttpServer>();
      server->answer = [](const LoopbackHttpServer::Request &r) {
        LoopbackHttpServer::Answer a;
        if (r.path == "/__down") a.zeroBytes = r.query.queryItemValue("bytes").toLongLong();
        a.chunkBytes = 256 * 1024;
        return a;
      };
      server->listen();
    });
    const SpeedTestConfig config = configFor(*server, 100'000'000, 0);

    QTimer busy;
    connect(&busy, &QTimer::timeout, [] { QThread::msleep(30); });
    busy.start(10);
    resetPeak();
    const qint64 before = peakKB();
    QVERIFY(before > 0);
    const Run run = runToEnd(config);
    busy.stop();
    const qint64 grown = peakKB() - before;

    qint64 served = 0;
    onServer([&] {
      served = server->streamed.value(0).bytes;
      server.reset();
    });
    serverThread.quit();
    serverThread.wait();
    QCOMPARE(served, qint64(100'000'000));
    QVERIFY(run.values.last().downloadMbps);
    QVERIFY2(grown < 16 * 1024, qPrintable(QString("peak grew by %1 kB").arg(grown)));
  }
};

QTEST_GUILESS_MAIN(TestSpeedTest)
#include "tst_speedtest.moc"
