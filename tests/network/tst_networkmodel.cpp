#include "app/NotchViewModel.h"

#include "LoopbackHttpServer.h"

#include <QSignalSpy>
#include <QTest>
#include <QtConcurrent>

namespace {

NotchViewModel::Deps services(const QUrl &publicIP, const SpeedTestConfig &speed = {}) {
  NotchViewModel::Deps s;
  s.servers.scanPorts = [] { return QtFuture::makeReadyFuture(QList<DevServer>{}); };
  s.network.interfaces = [] { return QList<NetworkInterface>{}; };
  s.network.publicIPURL = publicIP;
  s.network.speedTestConfig = speed;
  return s;
}

void await(QCoro::Task<> task, NotchViewModel &model, int timeoutMs = 30'000) {
  bool done = false;
  QCoro::connect(std::move(task), &model, [&] { done = true; });
  QTRY_VERIFY_WITH_TIMEOUT(done, timeoutMs);
}

LoopbackHttpServer::Answer text(int status, const QByteArray &body, int delayMs = 0) {
  LoopbackHttpServer::Answer a;
  a.status = status;
  a.body = body;
  a.delayMs = delayMs;
  return a;
}

// A speed-test service whose transfers take long enough to publish rates.
void serveSpeedTest(LoopbackHttpServer &server) {
  server.readChunkBytes = 256 * 1024;
  server.readIntervalMs = 25;
  server.answer = [](const LoopbackHttpServer::Request &r) {
    LoopbackHttpServer::Answer a;
    if (r.path == "/__down") {
      a.zeroBytes = r.query.queryItemValue("bytes").toLongLong();
      a.chunkBytes = 32 * 1024;
      a.chunkIntervalMs = 8;
    }
    return a;
  };
}

const QString kEarlier = QStringLiteral("203.0.113.9");

}  // namespace

class TestNetworkModel : public QObject {
  Q_OBJECT
 private slots:
  // What one answer of the service does to an address fetched before: only a
  // successful answer holding an address replaces it.
  void fetchPublicIP_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    QTest::newRow("address and a line feed") << 200 << QByteArray("198.51.100.7\n") << "198.51.100.7";
    QTest::newRow("spaces and CRLF") << 200 << QByteArray("  198.51.100.7\r\n") << "198.51.100.7";
    QTest::newRow("IPv6") << 200 << QByteArray("2001:db8::1\n") << "2001:db8::1";
    QTest::newRow("empty body") << 200 << QByteArray() << kEarlier;
    QTest::newRow("only white space") << 200 << QByteArray(" \r\n") << kEarlier;
    QTest::newRow("error status") << 503 << QByteArray("198.51.100.7") << kEarlier;
    QTest::newRow("captive portal page")
        << 200 << QByteArray("<html><body>Sign in</body></html>") << kEarlier;
    QTest::newRow("not UTF-8") << 200 << QByteArray("\xff\xfe\x31") << kEarlier;
  }
  void fetchPublicIP() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    LoopbackHttpServer server;
    server.answer = [&](const LoopbackHttpServer::Request &) { return text(status, body); };
    QVERIFY(server.listen());
    NotchViewModel model(services(server.url()));
    model.network()->setPublicIP(kEarlier);
    QSignalSpy busy(model.network(), &NetworkStore::isFetchingPublicIPChanged);

    await(model.network()->fetchPublicIP(), model);
    QCOMPARE(model.network()->publicIP(), std::optional<QString>(expected));
    QCOMPARE(busy.count(), 2);  // set for the request, cleared after
    QVERIFY(!model.network()->isFetchingPublicIP());
    QCOMPARE(server.requests.size(), 1);
    QCOMPARE(server.requests.first().method, QByteArray("GET"));
    QCOMPARE(server.requests.first().path, QByteArray("/"));
  }

  // Offline: the last address stays and the next fetch may start.
  void fetchPublicIPRefused() {
    NotchViewModel model(services(LoopbackHttpServer::refusingUrl()));
    model.network()->setPublicIP(kEarlier);
    await(model.network()->fetchPublicIP(), model);
    QCOMPARE(model.network()->publicIP(), std::optional<QString>(kEarlier));
    QVERIFY(!model.network()->isFetchingPublicIP());
  }

  // A second call while one runs returns at once without a request; once the
  // first ends, a new call fetches again.
  void fetchPublicIPOneAtATime() {
    LoopbackHttpServer server;
    int served = 0;
    server.answer = [&](const LoopbackHttpServer::Request &) {
      return text(200, ++served == 1 ? "198.51.100.7" : "198.51.100.8", 300);
    };
    QVERIFY(server.listen());
    NotchViewModel model(services(server.url()));

    QCoro::Task<> first = model.network()->fetchPublicIP();
    QVERIFY(model.network()->isFetchingPublicIP());
    QCoro::Task<> second = model.network()->fetchPublicIP();
    QVERIFY(second.isReady());
    await(std::move(first), model);
    QCOMPARE(server.requests.size(), 1);
    QCOMPARE(model.network()->publicIP(), std::optional<QString>("198.51.100.7"));

    await(model.network()->fetchPublicIP(), model);
    QCOMPARE(server.requests.size(), 2);
    QCOMPARE(model.network()->publicIP(), std::optional<QString>("198.51.100.8"));
  }

  // A run as the tab sees it: it starts at phase ping with nothing measured,
  // the live value follows the stream through the phases, the samples take
  // only the rates of the phase that published them, and the result is the
  // last value. A second call during the run changes nothing; the next run
  // starts from empty samples.
  void runSpeedTest() {
    LoopbackHttpServer server;
    serveSpeedTest(server);
    QVERIFY(server.listen());
    SpeedTestConfig config;
    config.baseURL = server.url();
    config.downloadBytes = 2'000'000;
    config.uploadBytes = 12'000'000;
    NotchViewModel model(services(QUrl(), config));

    QList<SpeedProgress> live;
    connect(model.network(), &NetworkStore::liveSpeedChanged, &model, [&] { live.append(*model.network()->liveSpeed()); });
    QCoro::Task<> run = model.network()->runSpeedTest();
    QVERIFY(model.network()->isRunningSpeedTest());
    QCOMPARE(model.network()->liveSpeed(), std::optional<SpeedProgress>(SpeedProgress{}));
    QVERIFY(model.network()->runSpeedTest().isReady());
    await(std::move(run), model);

    QVERIFY(!model.network()->isRunningSpeedTest());
    const auto downloads = std::count_if(server.requests.begin(), server.requests.end(), [](const auto &r) {
      return r.path == "/__down" && r.query.queryItemValue("bytes") != "0";
    });
    QCOMPARE(downloads, 1);

    QList<double> downloadRates, uploadRates;
    for (int i = 1; i < live.size(); ++i) {
      QVERIFY(live[i].phase >= live[i - 1].phase);
      if (live[i].phase == SpeedPhase::download && live[i].downloadMbps)
        downloadRates.append(*live[i].downloadMbps);
      if (live[i].phase == SpeedPhase::upload && live[i].uploadMbps) uploadRates.append(*live[i].uploadMbps);
    }
    QCOMPARE(live.first().phase, SpeedPhase::ping);
    QCOMPARE(live.last().phase, SpeedPhase::done);
    QCOMPARE(model.network()->liveSpeed()->phase, SpeedPhase::done);
    QVERIFY(!downloadRates.isEmpty() && !uploadRates.isEmpty());
    QCOMPARE(model.network()->downloadSamples(), downloadRates);
    QCOMPARE(model.network()->uploadSamples(), uploadRates);
    const SpeedProgress last = *model.network()->liveSpeed();
    QCOMPARE(model.network()->speedTest(), std::optional<SpeedTestResult>(SpeedTestResult::from(last)));
    QVERIFY(model.network()->speedTest()->latencyMs > 0 && model.network()->speedTest()->downloadMbps > 0 &&
            model.network()->speedTest()->uploadMbps);

    // The next run clears the samples as it starts; the last result stays
    // until that run ends.
    QCoro::Task<> again = model.network()->runSpeedTest();
    QVERIFY(model.network()->downloadSamples().isEmpty() && model.network()->uploadSamples().isEmpty());
    QVERIFY(model.network()->speedTest());
    live.clear();
    await(std::move(again), model);
    // ...and then holds that run's figures, with its own samples.
    QVERIFY(!model.network()->isRunningSpeedTest());
    QCOMPARE(live.last().phase, SpeedPhase::done);
    QVERIFY(*model.network()->liveSpeed() != last);  // measured again: timings never repeat exactly
    QCOMPARE(model.network()->speedTest(), std::optional<SpeedTestResult>(SpeedTestResult::from(*model.network()->liveSpeed())));
    QVERIFY(model.network()->speedTest()->downloadMbps > 0 && model.network()->speedTest()->uploadMbps);
    QVERIFY(!model.network()->downloadSamples().isEmpty() && !model.network()->uploadSamples().isEmpty());
    QCOMPARE(std::count_if(server.requests.begin(), server.requests.end(),
                           [](const auto &r) { return r.path == "/__down" && r.query.queryItemValue("bytes") != "0"; }),
             2);
  }

  // A tunnel card's open button goes through the desktop seam, and only
  // with an address that is the agent's own http(s) URL.
  void openTunnel_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opens");
    QTest::newRow("https") << "https://ab12.ngrok-free.app" << true;
    QTest::newRow("http") << "http://ab12.ngrok.io" << true;
    QTest::newRow("another scheme") << "file:///etc/passwd" << false;
    QTest::newRow("no host") << "https://" << false;
    QTest::newRow("empty") << "" << false;
  }
  void openTunnel() {
    QFETCH(QString, url);
    QFETCH(bool, opens);
    QList<QUrl> opened;
    auto s = services(QUrl());
    s.tunnels.openUrl = [&](const QUrl &u) { opened.append(u); };
    NotchViewModel model(s);
    model.tunnels()->openTunnel(url);
    QCOMPARE(opened, opens ? QList<QUrl>{QUrl(url)} : QList<QUrl>{});
  }

  // Offline, the run still ends, with latency and download 0 and no upload.
  void runSpeedTestOffline() {
    SpeedTestConfig config;
    config.baseURL = LoopbackHttpServer::refusingUrl();
    NotchViewModel model(services(QUrl(), config));
    await(model.network()->runSpeedTest(), model);
    QCOMPARE(model.network()->speedTest(), std::optional<SpeedTestResult>(SpeedTestResult{0, 0, std::nullopt}));
    QCOMPARE(model.network()->liveSpeed()->phase, SpeedPhase::done);
    QVERIFY(model.network()->downloadSamples().isEmpty() && model.network()->uploadSamples().isEmpty());
    QVERIFY(!model.network()->isRunningSpeedTest());
  }

  // The model goes away in the middle of a run: the run stops touching it,
  // and its transfer is dropped.
  void modelGoneDuringRun() {
    LoopbackHttpServer server;
    serveSpeedTest(server);
    QVERIFY(server.listen());
    SpeedTestConfig config;
    config.baseURL = server.url();
    config.downloadBytes = 2'000'000;
    auto model = std::make_unique<NotchViewModel>(services(QUrl(), config));
    bool ended = false;
    QObject context;
    QCoro::connect(model->network()->runSpeedTest(), &context, [&] { ended = true; });
    QTRY_VERIFY(server.streamed.size() == 1 && server.streamed.first().firstWriteNs > 0);
    model.reset();
    QTRY_VERIFY_WITH_TIMEOUT(ended, 10'000);
    // No upload followed.
    QVERIFY(std::none_of(server.requests.begin(), server.requests.end(),
                         [](const auto &r) { return r.method == "POST"; }));
  }

  // The model goes away while the public address is on its way: the fetch
  // ends without touching it, and the reply still has its manager (the
  // request holds it), so nothing dangles when the answer arrives.
  void modelGoneDuringPublicIPFetch() {
    LoopbackHttpServer server;
    server.answer = [](const LoopbackHttpServer::Request &) { return text(200, "203.0.113.7", 300); };
    QVERIFY(server.listen());
    auto model = std::make_unique<NotchViewModel>(services(server.url()));
    bool ended = false;
    QObject context;
    QCoro::connect(model->network()->fetchPublicIP(), &context, [&] { ended = true; });
    QTRY_COMPARE(server.requests.size(), 1);
    model.reset();
    QTRY_VERIFY_WITH_TIMEOUT(ended, 10'000);
  }

  // The listed interfaces (all but the first) follow the list by name: the
  // same list emits nothing, a new address is one change of the ip role, a
  // new interface one insert, and the first never shows in the list.
  void otherInterfacesFollowByName_data() {
    QTest::addColumn<QList<NetworkInterface>>("next");
    QTest::addColumn<QStringList>("rows");  // "name ip" after the change
    QTest::addColumn<QStringList>("reported");
    const QList<NetworkInterface> base{{"en0", "192.168.1.9"}, {"en1", "10.0.0.4"}, {"utun3", "100.64.0.2"}};
    QTest::newRow("same list") << base << QStringList{"en1 10.0.0.4", "utun3 100.64.0.2"} << QStringList{};
    QList<NetworkInterface> moved = base;
    moved[2].ip = "100.64.0.9";
    QTest::newRow("new address") << moved << QStringList{"en1 10.0.0.4", "utun3 100.64.0.9"}
                                 << QStringList{"changed 1 ip"};
    QList<NetworkInterface> added = base;
    added.insert(2, {"docker0", "172.17.0.1"});
    QTest::newRow("new interface") << added
                                   << QStringList{"en1 10.0.0.4", "docker0 172.17.0.1", "utun3 100.64.0.2"}
                                   << QStringList{"inserted 1"};
    QTest::newRow("first one changes") << QList<NetworkInterface>{{"wlan0", "192.168.1.20"}, base[1], base[2]}
                                       << QStringList{"en1 10.0.0.4", "utun3 100.64.0.2"} << QStringList{};
  }
  void otherInterfacesFollowByName() {
    QFETCH(QList<NetworkInterface>, next);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, reported);
    NotchViewModel m({});
    KeyedRowsModel *list = m.network()->otherInterfaces();
    m.network()->setNetworkInterfaces({{"en0", "192.168.1.9"}, {"en1", "10.0.0.4"}, {"utun3", "100.64.0.2"}});
    QStringList seen;
    connect(list, &QAbstractItemModel::dataChanged, this,
            [&](const QModelIndex &at, const QModelIndex &, const QList<int> &roles) {
              for (int role : roles) seen << QStringLiteral("changed %1 %2").arg(at.row()).arg(list->roleNames()[role]);
            });
    connect(list, &QAbstractItemModel::rowsInserted, this,
            [&](const QModelIndex &, int first) { seen << QStringLiteral("inserted %1").arg(first); });
    connect(list, &QAbstractItemModel::rowsRemoved, this, [&] { seen << "removed"; });
    connect(list, &QAbstractItemModel::rowsMoved, this, [&] { seen << "moved"; });
    connect(list, &QAbstractItemModel::modelReset, this, [&] { seen << "reset"; });
    m.network()->setNetworkInterfaces(next);
    QCOMPARE(seen, reported);
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
      shown << list->data(list->index(i), list->role("name")).toString() + u' ' +
                   list->data(list->index(i), list->role("ip")).toString();
    QCOMPARE(shown, rows);
  }

  // What the tab writes for a figure.
  void figureText_data() {
    QTest::addColumn<double>("value");  // NaN: absent
    QTest::addColumn<QString>("expected");
    QTest::newRow("half rounds up") << 93.5 << "94";
    QTest::newRow("below half") << 93.49 << "93";
    QTest::newRow("no grouping") << 1234.0 << "1234";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("absent") << qQNaN() << QString::fromUtf8("\u2014");
  }
  void figureText() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(SpeedFigures::text(qIsNaN(value) ? std::nullopt : std::optional<double>(value)), expected);
  }
};

QTEST_GUILESS_MAIN(TestNetworkModel)
#include "tst_networkmodel.moc"
