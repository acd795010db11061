#include "app/NotchViewModel.h"
#include "servers/ProcessManager.h"

#include <QAbstractItemModelTester>
#include <QMetaProperty>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <atomic>
#include <QTest>
#include <QtConcurrent>

namespace {
DevServer server(qint32 pid, int port, ServerKind kind = ServerKind::node,
                 std::optional<double> cpu = 1.0) {
  DevServer s;
  s.pid = pid;
  s.port = port;
  s.command = ServerKinds::rawValue(kind);
  s.kind = kind;
  s.cpuPercent = cpu;
  return s;
}

}  // namespace

// Stands in for the desktop's "did wake" signal.
class Waker : public QObject {
  Q_OBJECT
 Q_SIGNALS:
  void woke();
};

namespace {
// A model whose port scan, interfaces and wake signal come from the test.
struct Fixture {
  Waker waker;
  QList<DevServer> scan;
  QList<NetworkInterface> interfaces;
  int scans = 0;
  NotchViewModel::Deps services() {
    NotchViewModel::Deps s;
    s.servers.scanPorts = [this] {
      ++scans;
      return QtFuture::makeReadyFuture(scan);
    };
    s.network.interfaces = [this] { return interfaces; };
    s.observeWake = [this](QObject *ctx, std::function<void()> cb) {
      return QObject::connect(&waker, &Waker::woke, ctx, std::move(cb));
    };
    return s;
  }
};

void runPass(NotchViewModel &model) {
  bool done = false;
  QCoro::connect(model.refresh(), &model, [&] { done = true; });
  QTRY_VERIFY(done);
}
}  // namespace

class TestNotchViewModel : public QObject {
  Q_OBJECT
 private slots:
  void initialValues() {
    Fixture f;
    NotchViewModel m(f.services());
    QVERIFY(m.isLoading());
    QVERIFY(!m.servers()->showAll() && !m.isExpanded() && !m.keepAwakeManual());
    QCOMPARE(m.focus()->focusWorkMinutes(), 50);
    QCOMPARE(m.focus()->focusBreakMinutes(), 10);
    QCOMPARE(m.servers()->historyLength(), 30);
    QVERIFY(!m.network()->localIP() && !m.network()->publicIP());
    QVERIFY(!m.network()->hostname().isEmpty());
  }

  // The visible list drops kind `other` unless show-all; conflicts follow the
  // visible list only; one process on one port twice is no conflict.
  void recompute_data() {
    QTest::addColumn<QList<DevServer>>("all");
    QTest::addColumn<bool>("showAll");
    QTest::addColumn<int>("visible");
    QTest::addColumn<QList<int>>("conflicts");
    QTest::newRow("only other, hidden")
        << QList<DevServer>{server(1, 22, ServerKind::other)} << false << 0 << QList<int>{};
    QTest::newRow("only other, show all")
        << QList<DevServer>{server(1, 22, ServerKind::other)} << true << 1 << QList<int>{};
    QTest::newRow("two processes one port")
        << QList<DevServer>{server(1, 3000), server(2, 3000)} << false << 2 << QList<int>{3000};
    QTest::newRow("one process twice on a port")
        << QList<DevServer>{server(1, 3000), server(1, 3000)} << false << 2 << QList<int>{};
    QTest::newRow("dev server and other, hidden")
        << QList<DevServer>{server(1, 8080), server(2, 8080, ServerKind::other)} << false << 1
        << QList<int>{};
    QTest::newRow("dev server and other, show all")
        << QList<DevServer>{server(1, 8080), server(2, 8080, ServerKind::other)} << true << 2
        << QList<int>{8080};
  }
  void recompute() {
    QFETCH(QList<DevServer>, all);
    QFETCH(bool, showAll);
    QFETCH(int, visible);
    QFETCH(QList<int>, conflicts);
    Fixture f;
    NotchViewModel m(f.services());
    m.servers()->setAllServers(all);
    m.servers()->setShowAll(showAll);
    m.servers()->recompute();
    QCOMPARE(m.servers()->servers().size(), visible);
    QCOMPARE(m.servers()->conflictingPorts(), PortSet(conflicts.begin(), conflicts.end()));
  }

  void toggleShowAllRecomputesAtOnce() {
    Fixture f;
    NotchViewModel m(f.services());
    m.servers()->setAllServers({server(1, 22, ServerKind::other), server(2, 3000)});
    m.servers()->recompute();
    QCOMPARE(m.servers()->servers().size(), 1);
    m.servers()->toggleShowAll();
    QCOMPARE(m.servers()->servers().size(), 2);
    QCOMPARE(m.servers()->serverList()->count(), 2);
  }

  void cpuHistory() {
    Fixture f;
    NotchViewModel m(f.services());
    // Missing CPU counts as 0; two records of one process add one sample.
    m.servers()->setAllServers({server(7, 3000, ServerKind::node, std::nullopt), server(7, 3001)});
    m.servers()->recordCPUHistory();
    QCOMPARE(m.servers()->cpuHistory().value(7), QList<double>{0});
    // The 31st pass keeps the last 30 samples.
    m.servers()->setAllServers({server(7, 3000, ServerKind::node, 5.0)});
    for (int i = 0; i < 30; ++i) m.servers()->recordCPUHistory();
    QCOMPARE(m.servers()->cpuHistory().value(7).size(), 30);
    QCOMPARE(m.servers()->cpuHistory().value(7).first(), 5.0);
    // A process that stops listening loses its history.
    m.servers()->setAllServers({server(8, 4000)});
    m.servers()->recordCPUHistory();
    QVERIFY(!m.servers()->cpuHistory().contains(7));
    QCOMPARE(m.servers()->cpuHistory().value(8).size(), 1);
  }

  void refreshStoresScanAndAddress() {
    Fixture f;
    f.scan = {server(1, 5173, ServerKind::vite)};
    f.interfaces = {{"wlan0", "192.168.1.20"}, {"docker0", "172.17.0.1"}};
    NotchViewModel m(f.services());
    runPass(m);
    QVERIFY(!m.isLoading());
    QCOMPARE(m.servers()->allServers(), f.scan);
    QCOMPARE(*m.network()->localIP(), QStringLiteral("192.168.1.20"));
    QCOMPARE(*m.servers()->lanURL(f.scan.first()), QStringLiteral("http://192.168.1.20:5173"));
    // No interfaces: no local address and no LAN URL.
    f.interfaces.clear();
    runPass(m);
    QVERIFY(!m.network()->localIP());
    QVERIFY(!m.servers()->lanURL(f.scan.first()));
  }

  // A pass that finds the same as before notifies nobody.
  void unchangedRefreshNotifiesNothing() {
    Fixture f;
    f.scan = {server(1, 3000), server(2, 3000)};
    f.interfaces = {{"eth0", "10.0.0.2"}};
    NotchViewModel m(f.services());
    QAbstractItemModelTester tester(m.servers()->serverList(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    runPass(m);
    QSignalSpy servers(m.servers(), &ServersStore::serversChanged);
    QSignalSpy all(m.servers(), &ServersStore::allServersChanged);
    QSignalSpy conflicts(m.servers(), &ServersStore::conflictingPortsChanged);
    QSignalSpy ip(m.network(), &NetworkStore::localIPChanged);
    QSignalSpy ifaces(m.network(), &NetworkStore::networkInterfacesChanged);
    QSignalSpy loading(&m, &NotchViewModel::isLoadingChanged);
    QSignalSpy rows(m.servers()->serverList(), &QAbstractItemModel::dataChanged);
    QSignalSpy drawn(m.servers()->rows(), &QAbstractItemModel::dataChanged);
    // The CPU history grows by one sample each pass, by design.
    f.scan = {server(1, 3000, ServerKind::node, 1.0), server(2, 3000, ServerKind::node, 1.0)};
    runPass(m);
    QCOMPARE(servers.count() + all.count() + conflicts.count() + ip.count() + ifaces.count() +
                 loading.count() + rows.count(),
             0);
    // The tab's rows report just that: the graph's samples, nothing else.
    QCOMPARE(drawn.count(), 2);
    for (const QList<QVariant> &args : drawn)
      QCOMPARE(args.at(2).value<QList<int>>(), QList<int>{m.servers()->rows()->role("cpuSamples")});
  }

  // Every pass re-applies the keep-awake rule; the button flips the manual request.
  void keepAwakeAppliedAfterEachPass() {
    Fixture f;
    QList<QPair<bool, QString>> applied;
    bool automatic = true;
    auto services = f.services();
    services.applyKeepAwake = [&](bool active, const QString &reason) { applied.append({active, reason}); };
    services.keepAwakeAuto = [&] { return automatic; };
    NotchViewModel m(services);
    f.scan = {server(1, 5173, ServerKind::vite)};
    runPass(m);
    QCOMPARE(applied.size(), 1);
    QVERIFY(applied.last().first);
    QVERIFY(m.keepAwakeActive());
    automatic = false;
    runPass(m);
    QVERIFY(!applied.last().first);
    m.toggleKeepAwake();
    QCOMPARE(applied.size(), 3);
    QVERIFY(applied.last().first && m.keepAwakeManual());
  }

  void startTwiceStartsOneLoop() {
    Fixture f;
    NotchViewModel m(f.services());
    m.start();
    m.start();
    QTRY_COMPARE(f.scans, 1);
    QTest::qWait(50);
    QCOMPARE(f.scans, 1);  // the next pass waits 10 s
    m.stop();
    QVERIFY(!m.isStarted());
  }

  // The servers loop pauses 3 s while the panel is open and 10 s while it is
  // closed. The boot clock reads 2.7 s behind, so an open panel's pause ends
  // 0.3 s after it begins and a closed one's only after 7.3 s.
  void pauseFollowsExpansion_data() {
    QTest::addColumn<bool>("expanded");
    QTest::newRow("open: 3 s") << true;
    QTest::newRow("closed: 10 s") << false;
  }
  void pauseFollowsExpansion() {
    QFETCH(bool, expanded);
    Fixture f;
    auto services = f.services();
    services.clock = [] { return BootTimer::bootNowNs() - 2'700'000'000LL; };
    NotchViewModel m(services);
    if (expanded) {
      m.setExpanded(true);
      QTRY_COMPARE(f.scans, 1);  // the expansion's own pass
    }
    const int before = f.scans;
    m.start();
    QTest::qWait(1500);
    m.stop();
    if (expanded)
      QVERIFY2(f.scans - before >= 3, qPrintable(QString::number(f.scans - before)));
    else
      QCOMPARE(f.scans - before, 1);
  }

  // A model built with no seams touches nothing of the machine: no scan, no
  // interfaces, no ngrok, no public address, no login; and a stop leaves the
  // process running.
  void defaultDepsTouchNothing() {
    QProcess child;
    child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    QVERIFY(child.waitForStarted());
    NotchViewModel m({});
    m.start();
    QTRY_VERIFY(!m.isLoading());
    QTRY_VERIFY(m.claude()->claudeError().has_value());  // "no login found"
    QVERIFY(m.servers()->allServers().isEmpty());
    QVERIFY(m.network()->networkInterfaces().isEmpty());
    QVERIFY(!m.network()->publicIP());
    QVERIFY(!m.tunnels()->ngrokInstalled());
    bool done = false;
    QCoro::connect(m.servers()->kill(server(qint32(child.processId()), 5173)), &m, [&] { done = true; });
    QTRY_VERIFY(done);
    QTest::qWait(200);
    QCOMPARE(child.state(), QProcess::Running);
    m.stop();
    child.kill();
    child.waitForFinished();
  }

  // Stopping a server refreshes at once: its row is gone as soon as its
  // process is, without waiting for the loop's next pass.
  void stopRefreshesAtOnce() {
    QProcess child;
    child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    QVERIFY(child.waitForStarted());
    const auto pid = qint32(child.processId());
    Fixture f;
    f.scan = {server(pid, 5173), server(1, 8080)};
    auto deps = f.services();
    deps.servers.killProcess = [](qint32 pid) { return ProcessManager::kill(pid); };
    NotchViewModel m(deps);
    m.start();  // the next loop pass is 10 s away
    QTRY_COMPARE(m.servers()->serverCount(), 2);
    const int before = f.scans;
    f.scan = {server(1, 8080)};  // what the next scan finds
    bool done = false;
    QCoro::connect(m.servers()->kill(server(pid, 5173)), &m, [&] { done = true; });
    QTRY_VERIFY_WITH_TIMEOUT(done, 10'000);
    QTRY_COMPARE(child.state(), QProcess::NotRunning);
    QCOMPARE(f.scans, before + 1);
    QCOMPARE(m.servers()->serverCount(), 1);
    QCOMPARE(m.servers()->servers().first().port, 8080);
    m.stop();
  }

  // The row's open button: the server's local address through the desktop's
  // opener; a port outside 1..65535 opens nothing.
  void openInBrowser_data() {
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("url");  // empty: nothing opened
    QTest::newRow("vite") << 5173 << "http://localhost:5173";
    QTest::newRow("lowest") << 1 << "http://localhost:1";
    QTest::newRow("highest") << 65535 << "http://localhost:65535";
    QTest::newRow("zero") << 0 << "";
    QTest::newRow("negative") << -80 << "";
    QTest::newRow("above the port range") << 65536 << "";
  }
  void openInBrowser() {
    QFETCH(int, port);
    QFETCH(QString, url);
    Fixture f;
    QList<QUrl> opened;
    auto services = f.services();
    services.servers.openUrl = [&](const QUrl &u) { opened.append(u); };
    NotchViewModel m(services);
    m.servers()->openInBrowser(port);
    QCOMPARE(opened, url.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(url)});
  }

  // Keep-awake's two figures notify apart, each only when it changed: a dev
  // server appearing while kept awake by hand changes neither; the button
  // then changes the reason but not the state.
  void keepAwakeFiguresNotifyApart() {
    Fixture f;
    NotchViewModel m(f.services());
    QSignalSpy active(&m, &NotchViewModel::keepAwakeActiveChanged);
    QSignalSpy reason(&m, &NotchViewModel::keepAwakeReasonChanged);
    m.setKeepAwakeManual(true);  // allow sleep -> manual
    QCOMPARE(active.count(), 1);
    QCOMPARE(reason.count(), 1);
    m.servers()->setAllServers({server(10, 5173, ServerKind::vite)});
    QCOMPARE(active.count(), 1);
    QCOMPARE(reason.count(), 1);
    m.setKeepAwakeManual(false);  // manual -> a dev server runs
    QCOMPARE(active.count(), 1);
    QCOMPARE(reason.count(), 2);
    QVERIFY(m.keepAwakeActive());
    m.servers()->setAllServers({});
    QCOMPARE(active.count(), 2);
    QCOMPARE(reason.count(), 3);
    QVERIFY(!m.keepAwakeActive());
  }

  // QML reads the model and acts through its invokable actions; no property
  // can be written from a view.
  void propertiesAreReadOnly_data() {
    QTest::addColumn<const QMetaObject *>("meta");
    QTest::newRow("panel") << &PanelModel::staticMetaObject;
    QTest::newRow("servers") << &ServersStore::staticMetaObject;
    QTest::newRow("tunnels") << &TunnelsStore::staticMetaObject;
    QTest::newRow("network") << &NetworkStore::staticMetaObject;
    QTest::newRow("claude") << &ClaudeStore::staticMetaObject;
    QTest::newRow("focus") << &FocusStore::staticMetaObject;
    QTest::newRow("scripts") << &ScriptsStore::staticMetaObject;
    QTest::newRow("ssh") << &SSHStore::staticMetaObject;
  }
  void propertiesAreReadOnly() {
    QFETCH(const QMetaObject *, meta);
    QVERIFY(meta->propertyCount() > meta->propertyOffset());
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
      QVERIFY2(!meta->property(i).isWritable(), meta->property(i).name());
  }

  // The SSH hosts are read at start and on each opening; the projects on the
  // git-and-projects loop's first pass and on each opening, after the scan
  // whose servers mark them active.
  void sshHostsAndProjectsFollowStartAndOpening() {
    QTemporaryDir projects;
    QDir().mkpath(projects.filePath("app"));
    QFile json(projects.filePath("app/package.json"));
    QVERIFY(json.open(QIODevice::WriteOnly));
    json.write(R"({"scripts":{"dev":"vite"}})");
    json.close();
    Fixture f;
    DevServer running = server(42, 5173);
    running.cwd = projects.filePath("app/src");
    f.scan = {running};
    std::atomic<int> hostReads = 0;  // read on the io pool
    int projectReads = 0;
    auto deps = f.services();
    deps.ssh.readHosts = [&] {
      ++hostReads;
      return QList<SSHHost>{{"web", {}, {}}};
    };
    deps.scripts.projectFolders = [&] {
      ++projectReads;
      return QStringList{projects.path()};
    };
    NotchViewModel m(deps);
    m.start();
    QTRY_COMPARE(m.ssh()->hostCount(), 1);
    QTRY_COMPARE(m.scripts()->projectCount(), 1);
    QCOMPARE(hostReads.load(), 1);
    QCOMPARE(projectReads, 1);
    m.setExpanded(true);
    QTRY_COMPARE(projectReads, 2);
    QTRY_COMPARE(hostReads.load(), 2);
    QVERIFY(m.scripts()->nodeProjects().first().isActive);
    m.setExpanded(false);
    QTest::qWait(20);
    QCOMPARE(hostReads.load(), 2);
    m.stop();
  }

  // Opening runs one extra pass; an unchanged flag runs nothing.
  void expansionRefreshesOnRealTransitions() {
    Fixture f;
    NotchViewModel m(f.services());
    m.setExpanded(true);
    QTRY_COMPARE(f.scans, 1);
    m.setExpanded(true);
    m.setExpanded(false);
    QTest::qWait(20);
    QCOMPARE(f.scans, 1);
    QVERIFY(!m.isExpanded());
  }

  void wakeRunsUsagePollUntilStopped() {
    Fixture f;
    NotchViewModel m(f.services());
    QSignalSpy handled(&m, &NotchViewModel::wakeHandled);
    m.start();
    Q_EMIT f.waker.woke();
    QTRY_COMPARE(handled.count(), 1);
    m.stop();
    Q_EMIT f.waker.woke();  // the observer went with stop()
    QTest::qWait(20);
    QCOMPARE(handled.count(), 1);
  }
};

QTEST_GUILESS_MAIN(TestNotchViewModel)
#include "tst_notchviewmodel.moc"
