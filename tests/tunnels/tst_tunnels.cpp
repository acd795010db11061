#include "app/NotchViewModel.h"
#include "tunnels/Tunnel.h"
#include "tunnels/TunnelManager.h"
#include "tunnels/TunnelScanner.h"

#include "LoopbackHttpServer.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>

namespace {

// The fake ngrok's source, at the end of this file: moc misreads quotes inside
// raw strings and would miss the test class if the script came before it.
extern const char kFakeNgrok[];

quint16 freePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

bool writeFile(const QString &path, const QByteArray &content, bool executable = false) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size()) return false;
  if (executable) f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return true;
}

// A temp folder with the fake ngrok and its agent port. Every process started
// from it, by the test or by the program, is killed when the fixture goes,
// also when a check failed half-way.
class FakeNgrok {
 public:
  explicit FakeNgrok(QJsonObject conf = {}) : m_port(freePort()) {
    conf.insert(QStringLiteral("agentPort"), m_port);
    writeFile(file(QStringLiteral("fake.json")), QJsonDocument(conf).toJson());
    writeFile(path(), kFakeNgrok, true);
  }
  ~FakeNgrok() {
    for (auto &p : m_started) {
      p->kill();
      p->waitForFinished(2000);
    }
    for (qint64 pid : pids())
      if (isAlive(pid)) ::kill(pid_t(pid), SIGKILL);
  }

  QString path() const { return file(QStringLiteral("ngrok")); }
  QString file(const QString &name) const { return m_dir.filePath(name); }
  QUrl agent() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }
  void setBody(const QByteArray &body) { writeFile(file(QStringLiteral("body")), body); }

  // The fake under another file name, for a process name of its own.
  QString copyAs(const QString &name) const {
    QFile::copy(path(), file(name));
    QFile(file(name)).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return file(name);
  }

  // Starts the fake by hand; for the serving modes, returns once it listens.
  QProcess *run(const QString &mode, const QString &executable = {}) {
    auto process = std::make_unique<QProcess>();
    process->setProgram(executable.isEmpty() ? path() : executable);
    process->setArguments({mode});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted()) return nullptr;
    const QString ready = file(QStringLiteral("ready-%1").arg(process->processId()));
    const QString recorded = file(QStringLiteral("pid-%1").arg(process->processId()));
    const bool serves = mode != QLatin1String("idle");
    if (!QTest::qWaitFor([&] { return QFile::exists(serves ? ready : recorded); }, 10'000)) return nullptr;
    m_started.push_back(std::move(process));
    return m_started.back().get();
  }

  // Every fake process started from this folder, by how it was started.
  QList<qint64> pids() const {
    QList<qint64> found;
    for (const QString &name : QDir(m_dir.path()).entryList({QStringLiteral("pid-*")}, QDir::Files))
      found.append(name.mid(4).toLongLong());
    return found;
  }
  QJsonObject startRecord(qint64 pid) const {
    QFile f(file(QStringLiteral("pid-%1").arg(pid)));
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
  }
  int requests() const {
    QFile f(file(QStringLiteral("requests")));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toInt() : 0;
  }
  // Running (not a zombie, whose command line is empty) and ours.
  bool isAlive(qint64 pid) const {
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(m_dir.path().toLocal8Bit());
  }

 private:
  QTemporaryDir m_dir;
  quint16 m_port;
  std::vector<std::unique_ptr<QProcess>> m_started;
};

// A name under 16 characters (what pkill matches against) that no real
// program has, so a test's pkill never reaches the user's own ngrok.
QString privateName() { return QStringLiteral("ngrk%1").arg(QCoreApplication::applicationPid() % 1'000'000); }

// A model whose ngrok is the fake, with the clipboard written down.
struct ModelFixture {
  QStringList copied;
  NotchViewModel::Deps services(const FakeNgrok &fake, std::optional<QString> ngrok) {
    NotchViewModel::Deps s;
    s.servers.scanPorts = [] { return QtFuture::makeReadyFuture(QList<DevServer>{}); };
    s.network.interfaces = [] { return QList<NetworkInterface>{}; };
    s.tunnels.ngrokPath = [ngrok] { return ngrok; };
    s.tunnels.tunnelAgent = fake.agent();
    s.tunnels.killAllTunnels = [] { TunnelManager::killAll(QStringLiteral("/usr/bin/pkill"), privateName()); };
    s.tunnels.setClipboardText = [this](const QString &text) { copied.append(text); };
    return s;
  }
};

std::optional<QList<Tunnel>> runScan(const QUrl &agent) {
  std::optional<QList<Tunnel>> result;
  QObject context;
  QCoro::connect(TunnelScanner::scan(TunnelScanner::makeManager(), agent), &context,
                 [&](const QList<Tunnel> &tunnels) { result = tunnels; });
  if (!QTest::qWaitFor([&] { return result.has_value(); }, 10'000)) return std::nullopt;
  return result;
}

Tunnel tunnel(const QString &url, const QString &addr) {
  Tunnel t;
  t.publicURL = url;
  t.localAddr = addr;
  return t;
}

QByteArray agentBody(const QList<QPair<QString, QString>> &urlAndAddr) {
  QJsonArray list;
  for (const auto &[url, addr] : urlAndAddr)
    list.append(QJsonObject{{"public_url", url}, {"config", QJsonObject{{"addr", addr}}}});
  return QJsonDocument(QJsonObject{{"tunnels", list}}).toJson();
}

QByteArray json(const QJsonObject &object) { return QJsonDocument(object).toJson(); }

QStringList describe(const QList<Tunnel> &tunnels) {
  QStringList out;
  for (const Tunnel &t : tunnels) out.append(t.publicURL + " -> " + t.localAddr);
  return out;
}

}  // namespace

class TestTunnels : public QObject {
  Q_OBJECT
 private slots:
  void localPort_data() {
    QTest::addColumn<QString>("addr");
    QTest::addColumn<QVariant>("port");
    QTest::newRow("URL with a port") << "http://localhost:3000" << QVariant("3000");
    QTest::newRow("IPv6 URL") << "https://[::1]:8443" << QVariant("8443");
    QTest::newRow("host:port") << "localhost:3000" << QVariant("3000");
    QTest::newRow("bare number") << "3000" << QVariant();
    QTest::newRow("URL without a port") << "http://localhost" << QVariant();
  }
  void localPort() {
    QFETCH(QString, addr);
    QFETCH(QVariant, port);
    QCOMPARE(tunnel("https://x.ngrok.test", addr).localPortValue(), port);
  }

  // tunnel(port) compares whole ports, and the QML list follows `tunnels`.
  void tunnelForPort() {
    FakeNgrok fake;
    ModelFixture f;
    NotchViewModel m(f.services(fake, std::nullopt));
    QAbstractItemModelTester tester(m.tunnels()->tunnelList(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    m.tunnels()->setTunnels({tunnel("https://a.test", "http://localhost:30000"),
                  tunnel("https://b.test", "localhost:3000"), tunnel("https://c.test", "300")});
    QCOMPARE(m.tunnels()->tunnel(3000)->publicURL, QStringLiteral("https://b.test"));
    QCOMPARE(m.tunnels()->tunnel(30000)->publicURL, QStringLiteral("https://a.test"));
    QVERIFY(!m.tunnels()->tunnel(300));  // a bare number names no port
    QCOMPARE(m.tunnels()->tunnelURLFor(3000), QVariant("https://b.test"));
    QVERIFY(m.tunnels()->tunnelURLFor(1).isNull());
    QCOMPARE(m.tunnels()->tunnelList()->count(), 3);
    m.tunnels()->setTunnels({});
    QCOMPARE(m.tunnels()->tunnelList()->count(), 0);
  }

  // $FAKE, $OTHER: executables; $PLAIN: a file without the execute bit;
  // $MISSING: nothing. The shell prints shellOutput, except "real": then it
  // is /bin/sh as a login shell, whose ~/.profile puts $OTHER's folder first on PATH.
  void findPath_data() {
    QTest::addColumn<QStringList>("candidates");
    QTest::addColumn<QString>("shellOutput");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("shellRuns");
    QTest::newRow("well-known path: no shell") << QStringList{"$MISSING", "$FAKE"} << "$OTHER\n"
                                               << "$FAKE" << false;
    QTest::newRow("not executable: skipped") << QStringList{"$PLAIN"} << "\n"
                                             << "" << true;
    QTest::newRow("login shell names it") << QStringList{"$MISSING"} << "  $OTHER\n\n"
                                          << "$OTHER" << true;
    QTest::newRow("login shell: bare name") << QStringList{} << "ngrok\n"
                                            << "" << true;
    QTest::newRow("login shell: not executable") << QStringList{} << "$PLAIN\n"
                                                 << "" << true;
    QTest::newRow("real login shell reads the profile") << QStringList{"$MISSING"} << "real"
                                                        << "$OTHER" << true;
  }
  void findPath() {
    QFETCH(QStringList, candidates);
    QFETCH(QString, shellOutput);
    QFETCH(QString, expected);
    QFETCH(bool, shellRuns);
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("bin");
    QDir(dir.path()).mkpath("home");
    auto resolve = [&](QString s) {
      return s.replace("$FAKE", dir.filePath("ngrok"))
          .replace("$OTHER", dir.filePath("bin/ngrok"))
          .replace("$PLAIN", dir.filePath("plain"))
          .replace("$MISSING", dir.filePath("none/ngrok"));
    };
    QVERIFY(writeFile(dir.filePath("ngrok"), "#!/bin/sh\n", true));
    QVERIFY(writeFile(dir.filePath("bin/ngrok"), "#!/bin/sh\n", true));
    QVERIFY(writeFile(dir.filePath("plain"), "#!/bin/sh\n"));
    for (QString &c : candidates) c = resolve(c);

    QString shell = QStringLiteral("/bin/sh");
    const QByteArray oldHome = qgetenv("HOME");
    auto restoreHome = qScopeGuard([&] { qputenv("HOME", oldHome); });
    const bool realShell = shellOutput == "real";
    if (realShell) {
      QVERIFY(writeFile(dir.filePath("home/.profile"),
                        "PATH=\"" + dir.filePath("bin").toLocal8Bit() + ":$PATH\"; export PATH\n"));
      qputenv("HOME", dir.filePath("home").toLocal8Bit());
    } else {
      shell = dir.filePath("fakeshell");
      QVERIFY(writeFile(dir.filePath("shell-output"), resolve(shellOutput).toLocal8Bit()));
      QVERIFY(writeFile(shell,
                        "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + dir.filePath("shell-args").toLocal8Bit() +
                            "'\ncat '" + dir.filePath("shell-output").toLocal8Bit() + "'\n",
                        true));
    }

    const std::optional<QString> found = TunnelManager::findPath(candidates, shell);
    QCOMPARE(found.value_or(QString()), resolve(expected));
    if (!realShell) {
      QFile args(dir.filePath("shell-args"));
      QCOMPARE(args.exists(), shellRuns);
      if (shellRuns) {
        QVERIFY(args.open(QIODevice::ReadOnly));
        QCOMPARE(args.readAll(), QByteArray("-lc\ncommand -v ngrok\n"));
      }
    }
  }

  void scan_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("expected");
    const QString a = "http://localhost:3000";
    QTest::newRow("https first: kept")
        << agentBody({{"https://s.test", a}, {"http://p.test", a}}) << QStringList{"https://s.test -> " + a};
    QTest::newRow("https second: wins")
        << agentBody({{"http://p.test", a}, {"https://s.test", a}}) << QStringList{"https://s.test -> " + a};
    QTest::newRow("two http: the later")
        << agentBody({{"http://p1.test", a}, {"http://p2.test", a}}) << QStringList{"http://p2.test -> " + a};
    QTest::newRow("sorted as text") << agentBody({{"https://a.test", a},
                                                  {"https://b.test", "localhost:10000"},
                                                  {"https://c.test", "3000"}})
                                    << QStringList{"https://c.test -> 3000",
                                                   "https://b.test -> localhost:10000",
                                                   "https://a.test -> " + a};
    QTest::newRow("other members ignored")
        << json({{"uri", "/api/tunnels"},
                 {"tunnels",
                  QJsonArray{QJsonObject{{"name", "w"},
                                         {"public_url", "https://s.test"},
                                         {"proto", "https"},
                                         {"config", QJsonObject{{"addr", a}, {"inspect", true}}}}}}})
        << QStringList{"https://s.test -> " + a};
    QTest::newRow("garbage") << QByteArray("<html>ngrok</html>") << QStringList{};
    QTest::newRow("tunnels not a list") << json({{"tunnels", QJsonObject{}}}) << QStringList{};
    QTest::newRow("one entry without addr")
        << json({{"tunnels",
                  QJsonArray{QJsonObject{{"public_url", "https://s.test"},
                                         {"config", QJsonObject{{"addr", "3000"}}}},
                             QJsonObject{{"public_url", "https://t.test"}, {"config", QJsonObject{}}}}}})
        << QStringList{};
    QTest::newRow("public_url not text")
        << json({{"tunnels",
                  QJsonArray{QJsonObject{{"public_url", 42}, {"config", QJsonObject{{"addr", "3000"}}}}}}})
        << QStringList{};
  }
  void scan() {
    QFETCH(QByteArray, body);
    QFETCH(QStringList, expected);
    FakeNgrok fake;
    fake.setBody(body);
    QVERIFY(fake.run("agent"));
    const std::optional<QList<Tunnel>> tunnels = runScan(fake.agent());
    QVERIFY(tunnels);
    QCOMPARE(describe(*tunnels), expected);
    for (const Tunnel &t : *tunnels) QCOMPARE(t.provider, QStringLiteral("ngrok"));
  }

  // No agent, an agent that never answers (2 s without a byte) and one that
  // answers a byte at a time (3 s in all): an empty list, in that time.
  void scanFailures_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("minMs");
    QTest::addColumn<int>("maxMs");
    QTest::newRow("agent not running") << "" << 0 << 1000;
    QTest::newRow("agent silent") << "silent" << 1800 << 2800;
    QTest::newRow("agent trickles") << "trickle" << 2800 << 4500;
  }
  void scanFailures() {
    QFETCH(QString, mode);
    QFETCH(int, minMs);
    QFETCH(int, maxMs);
    FakeNgrok fake;
    if (!mode.isEmpty()) QVERIFY(fake.run(mode));
    QElapsedTimer clock;
    clock.start();
    const std::optional<QList<Tunnel>> tunnels = runScan(fake.agent());
    const qint64 took = clock.elapsed();
    QVERIFY(tunnels);
    QVERIFY(tunnels->isEmpty());
    QVERIFY2(took >= minMs && took <= maxMs, qPrintable(QString::number(took)));
  }

  // ngrok: "fake" (the fake), "plain" (cannot be started) or "none" (not
  // found). The fake exits at once or serves the URL from its n-th request.
  void launch_data() {
    QTest::addColumn<QString>("ngrok");
    QTest::addColumn<QString>("behaviour");
    QTest::addColumn<int>("appearOn");
    QTest::addColumn<bool>("copies");
    QTest::addColumn<bool>("keepsPort");
    QTest::addColumn<int>("launchingChanges");
    QTest::addColumn<int>("minMs");
    QTest::addColumn<int>("maxMs");
    QTest::newRow("URL on the third poll") << "fake"
                                           << "serve" << 3 << true << true << 2 << 1400 << 8000;
    QTest::newRow("ngrok exits at once") << "fake"
                                         << "exit" << 0 << false << true << 2 << 0 << 3000;
    QTest::newRow("cannot start") << "plain"
                                  << "" << 0 << false << false << 2 << 0 << 1000;
    QTest::newRow("no ngrok") << "none"
                              << "" << 0 << false << false << 0 << 0 << 1000;
  }
  void launch() {
    QFETCH(QString, ngrok);
    QFETCH(QString, behaviour);
    QFETCH(int, appearOn);
    QFETCH(bool, copies);
    QFETCH(bool, keepsPort);
    QFETCH(int, launchingChanges);
    QFETCH(int, minMs);
    QFETCH(int, maxMs);
    FakeNgrok fake({{"launch", behaviour}, {"appearOn", appearOn}});
    QVERIFY(writeFile(fake.file("plain"), "#!/bin/sh\n"));
    std::optional<QString> path;
    if (ngrok == "fake") path = fake.path();
    if (ngrok == "plain") path = fake.file("plain");
    ModelFixture f;
    NotchViewModel m(f.services(fake, path));
    QSignalSpy launching(m.tunnels(), &TunnelsStore::isLaunchingTunnelChanged);

    QElapsedTimer clock;
    clock.start();
    bool done = false;
    QCoro::connect(m.tunnels()->launchTunnel(5173), &m, [&] { done = true; });
    QVERIFY(QTest::qWaitFor([&] { return done; }, 15'000));
    const qint64 took = clock.elapsed();
    QVERIFY2(took >= minMs && took <= maxMs, qPrintable(QString::number(took)));

    QVERIFY(!m.tunnels()->isLaunchingTunnel());
    QCOMPARE(launching.count(), launchingChanges);
    QCOMPARE(m.tunnels()->exposedPort(), keepsPort ? std::optional<int>(5173) : std::nullopt);
    QCOMPARE(f.copied, copies ? QStringList{"https://fake-5173.ngrok.test"} : QStringList{});
    if (copies) QCOMPARE(m.tunnels()->tunnelURLFor(5173), QVariant("https://fake-5173.ngrok.test"));

    if (ngrok == "fake") {
      QCOMPARE(fake.pids().size(), 1);
      const QJsonObject started = fake.startRecord(fake.pids().first());
      QCOMPARE(started["argv"].toArray(), (QJsonArray{"http", "5173", "--log=stdout"}));
      QCOMPARE(started["stdout"].toString(), QStringLiteral("/dev/null"));
      QCOMPARE(started["stderr"].toString(), QStringLiteral("/dev/null"));
    }
    if (behaviour == "serve") {
      // Polling stopped with the URL.
      const int polls = fake.requests();
      QTest::qWait(1200);
      QCOMPARE(fake.requests(), polls);
    }
  }

  // A second launch ends the first's ngrok; the first's polling then stops
  // without touching the launch state, which now belongs to the second.
  void secondLaunchTakesOver() {
    FakeNgrok fake({{"launch", "serve"}, {"appearOn", 2}});
    ModelFixture f;
    NotchViewModel m(f.services(fake, fake.path()));
    bool firstDone = false, secondDone = false, launchingWhenFirstEnded = false;
    QCoro::connect(m.tunnels()->launchTunnel(3000), &m, [&] {
      firstDone = true;
      launchingWhenFirstEnded = m.tunnels()->isLaunchingTunnel();
    });
    QVERIFY(QTest::qWaitFor([&] { return fake.pids().size() == 1; }, 5000));
    const qint64 first = fake.pids().first();
    QCoro::connect(m.tunnels()->launchTunnel(4000), &m, [&] { secondDone = true; });
    QVERIFY(QTest::qWaitFor([&] { return firstDone && secondDone; }, 15'000));
    QVERIFY(launchingWhenFirstEnded);
    QVERIFY(!fake.isAlive(first));
    QCOMPARE(f.copied, QStringList{"https://fake-4000.ngrok.test"});
    QCOMPARE(m.tunnels()->exposedPort(), std::optional<int>(4000));
    QVERIFY(!m.tunnels()->isLaunchingTunnel());
  }

  // Stop ends our ngrok and every other one of the user, then re-reads the
  // agent, which has gone with our ngrok.
  void stopTunnel() {
    FakeNgrok fake({{"launch", "serve"}, {"appearOn", 1}});
    ModelFixture f;
    NotchViewModel m(f.services(fake, fake.path()));
    bool done = false;
    QCoro::connect(m.tunnels()->launchTunnel(4000), &m, [&] { done = true; });
    QVERIFY(QTest::qWaitFor([&] { return done; }, 15'000));
    QCOMPARE(m.tunnels()->tunnels().size(), 1);
    const qint64 ours = fake.pids().first();
    QProcess *elsewhere = fake.run("idle", fake.copyAs(privateName()));
    QVERIFY(elsewhere);

    m.tunnels()->stopTunnel();
    QVERIFY(!m.tunnels()->exposedPort());
    QTRY_VERIFY_WITH_TIMEOUT(elsewhere->state() == QProcess::NotRunning, 5000);
    QCOMPARE(elsewhere->exitStatus(), QProcess::CrashExit);
    QTRY_VERIFY_WITH_TIMEOUT(!fake.isAlive(ours), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(m.tunnels()->tunnels().isEmpty(), 5000);
    QCOMPARE(f.copied.size(), 1);
  }

  // What stop() does on quit: a launch still polling ends with our ngrok.
  void quittingEndsOurNgrok() {
    FakeNgrok fake({{"launch", "serve"}, {"appearOn", 1000}});
    ModelFixture f;
    NotchViewModel m(f.services(fake, fake.path()));
    bool done = false;
    QCoro::connect(m.tunnels()->launchTunnel(4100), &m, [&] { done = true; });
    QVERIFY(QTest::qWaitFor([&] { return fake.requests() >= 1; }, 5000));
    const qint64 ours = fake.pids().first();
    m.tunnels()->stop();
    QTRY_VERIFY_WITH_TIMEOUT(!fake.isAlive(ours), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(done, 3000);
    QVERIFY(!m.tunnels()->isLaunchingTunnel());
    QVERIFY(f.copied.isEmpty());
  }

  // The tunnel loop pauses 5 s while the panel is open and 20 s while it is
  // closed (the boot clock reads 4.7 s behind: 0.3 s against 15.3 s), and
  // opening the panel reads the agent at once, whatever the pause.
  void tunnelLoopFollowsExpansion_data() {
    QTest::addColumn<bool>("expanded");
    QTest::newRow("open: 5 s") << true;
    QTest::newRow("closed: 20 s, then opened") << false;
  }
  void tunnelLoopFollowsExpansion() {
    QFETCH(bool, expanded);
    FakeNgrok fake;
    fake.setBody(agentBody({{"https://a.test", "http://localhost:3000"}}));
    QVERIFY(fake.run("agent"));
    ModelFixture f;
    auto services = f.services(fake, fake.path());
    services.clock = [] { return BootTimer::bootNowNs() - 4'700'000'000LL; };
    NotchViewModel m(services);
    if (expanded) m.setExpanded(true);
    m.tunnels()->start();
    QTRY_COMPARE(m.tunnels()->tunnels().size(), 1);
    const int first = fake.requests();
    QTest::qWait(1500);
    if (expanded) {
      QVERIFY2(fake.requests() - first >= 3, qPrintable(QString::number(fake.requests() - first)));
    } else {
      QCOMPARE(fake.requests(), first);  // the next scan is 15 s away
      fake.setBody(
          agentBody({{"https://a.test", "http://localhost:3000"}, {"https://b.test", "localhost:4000"}}));
      m.setExpanded(true);
      QTRY_COMPARE_WITH_TIMEOUT(m.tunnels()->tunnels().size(), 2, 1000);  // the panel's own scan
    }
    m.tunnels()->stop();
  }

  // A model's tunnel seams default to nothing real: without an agent address
  // nothing is asked, and without a kill-all a stop ends no other ngrok.
  void seamsDefaultToNothing() {
    FakeNgrok fake;
    fake.setBody(agentBody({{"https://a.test", "http://localhost:3000"}}));
    QVERIFY(fake.run("agent"));
    QProcess *elsewhere = fake.run("idle", fake.copyAs(privateName()));
    QVERIFY(elsewhere);
    NotchViewModel::Deps s;
    s.tunnels.ngrokPath = [&fake] { return std::optional<QString>(fake.path()); };
    NotchViewModel m(s);
    bool scanned = false;
    QCoro::connect(m.tunnels()->scanTunnels(), &m, [&] { scanned = true; });
    QTRY_VERIFY(scanned);
    QVERIFY(m.tunnels()->tunnels().isEmpty());
    QCOMPARE(fake.requests(), 0);
    m.tunnels()->stopTunnel();
    QTest::qWait(500);
    QCOMPARE(elsewhere->state(), QProcess::Running);
  }

  // The model goes away while the agent is still answering: the scan ends
  // without touching it, and the reply keeps its manager (the request holds
  // it) until the answer comes.
  void modelGoneDuringScan() {
    LoopbackHttpServer agent;
    agent.answer = [](const LoopbackHttpServer::Request &) {
      LoopbackHttpServer::Answer a;
      a.body = agentBody({{"https://a.test", "http://localhost:3000"}});
      a.delayMs = 300;
      return a;
    };
    QVERIFY(agent.listen());
    NotchViewModel::Deps s;
    s.tunnels.ngrokPath = [] { return std::optional<QString>(QStringLiteral("/bin/true")); };
    s.tunnels.tunnelAgent = agent.url();
    auto m = std::make_unique<NotchViewModel>(s);
    bool ended = false;
    QObject context;
    QCoro::connect(m->tunnels()->scanTunnels(), &context, [&] { ended = true; });
    QTRY_COMPARE(agent.requests.size(), 1);
    m.reset();
    QTRY_VERIFY_WITH_TIMEOUT(ended, 10'000);
  }

  // The ngrok path found at start-up serves every launch, not only the first
  // one to ask for it: after the loop's scans, after the panel opened (its
  // extra scan), and again after a stop.
  void launchAfterScansAndStop() {
    FakeNgrok fake({{"launch", "serve"}, {"appearOn", 1}});
    ModelFixture f;
    NotchViewModel m(f.services(fake, fake.path()));
    m.tunnels()->start();
    QTRY_VERIFY(m.tunnels()->ngrokInstalled());
    for (int i = 0; i < 3; ++i) {
      bool scanned = false;
      QCoro::connect(m.tunnels()->scanTunnels(), &m, [&] { scanned = true; });
      QTRY_VERIFY(scanned);
    }
    m.setExpanded(true);
    QTest::qWait(200);  // the expansion's own scan asks for the path too

    auto launch = [&](int port) {
      bool done = false;
      QCoro::connect(m.tunnels()->launchTunnel(port), &m, [&] { done = true; });
      return QTest::qWaitFor([&] { return done; }, 15'000);
    };
    QVERIFY(launch(5173));
    QCOMPARE(fake.pids().size(), 1);
    QCOMPARE(fake.startRecord(fake.pids().first())["argv"].toArray(), (QJsonArray{"http", "5173", "--log=stdout"}));
    QCOMPARE(f.copied, QStringList{"https://fake-5173.ngrok.test"});

    m.tunnels()->stopTunnel();
    QTRY_VERIFY_WITH_TIMEOUT(m.tunnels()->tunnels().isEmpty(), 5000);
    QVERIFY(launch(4000));
    QList<qint64> pids = fake.pids();
    QCOMPARE(pids.size(), 2);
    std::sort(pids.begin(), pids.end(), [&](qint64 a, qint64 b) { return fake.isAlive(a) < fake.isAlive(b); });
    QCOMPARE(fake.startRecord(pids.last())["argv"].toArray(), (QJsonArray{"http", "4000", "--log=stdout"}));
    QCOMPARE(f.copied, (QStringList{"https://fake-5173.ngrok.test", "https://fake-4000.ngrok.test"}));
    m.tunnels()->stop();
  }

  // The loop scans at once when ngrok was found, and does not exist when not;
  // the expansion's extra scan follows the same rule.
  void tunnelLoop_data() {
    QTest::addColumn<bool>("found");
    QTest::newRow("ngrok found") << true;
    QTest::newRow("ngrok missing") << false;
  }
  void tunnelLoop() {
    QFETCH(bool, found);
    FakeNgrok fake;
    fake.setBody(agentBody({{"https://a.test", "http://localhost:3000"}}));
    QVERIFY(fake.run("agent"));
    ModelFixture f;
    NotchViewModel m(f.services(fake, found ? std::optional<QString>(fake.path()) : std::nullopt));
    m.tunnels()->start();
    if (found) {
      QTRY_COMPARE(m.tunnels()->tunnels().size(), 1);
      QVERIFY(m.tunnels()->ngrokInstalled());
    } else {
      m.tunnels()->setTunnels({tunnel("https://stale.test", "3000")});
      QTest::qWait(500);
      QVERIFY(!m.tunnels()->ngrokInstalled());
      QCOMPARE(m.tunnels()->tunnels().size(), 1);  // no loop: nothing scanned
    }

    fake.setBody(
        agentBody({{"https://a.test", "http://localhost:3000"}, {"https://b.test", "localhost:4000"}}));
    bool done = false;
    QCoro::connect(m.tunnels()->scanTunnels(), &m, [&] { done = true; });
    QTRY_VERIFY(done);
    QCOMPARE(m.tunnels()->tunnels().size(), found ? 2 : 0);
    m.tunnels()->stop();
  }
};

QTEST_GUILESS_MAIN(TestTunnels)
#include "tst_tunnels.moc"

namespace {
// Stands in for ngrok. `ngrok http <port> --log=stdout`, as the program runs
// it, writes down how it was started and then does what fake.json says:
// "exit" at once (as ngrok does without an auth token), or "serve" the agent
// API, where the tunnel of <port> shows from request number "appearOn" on,
// once over http and once over https. Started by hand it can also serve the
// file "body" ("agent"), accept and never answer ("silent"), answer one byte
// at a time ("trickle"), or just stay up ("idle"). Serving, it lingers half a
// second after TERM. It never outlives a crashed test by more than two minutes.
const char kFakeNgrok[] = R"PY(#!/usr/bin/python3
import json, os, signal, socket, sys, threading, time

HERE = os.path.dirname(os.path.abspath(__file__))
CONF = json.load(open(os.path.join(HERE, 'fake.json')))
PID = os.getpid()

def record(name, text):
    tmp = os.path.join(HERE, '.%s.%d' % (name, PID))
    with open(tmp, 'w') as f:
        f.write(text)
    os.replace(tmp, os.path.join(HERE, name))

def fd(n):
    try:
        return os.readlink('/proc/self/fd/%d' % n)
    except OSError:
        return ''

record('pid-%d' % PID, json.dumps({'argv': sys.argv[1:], 'stdin': fd(0), 'stdout': fd(1), 'stderr': fd(2)}))
watchdog = threading.Timer(120, lambda: os._exit(0))
watchdog.daemon = True
watchdog.start()

args = sys.argv[1:]
mode = CONF.get('launch', 'serve') if args[:1] == ['http'] else args[0]
port = args[1] if args[:1] == ['http'] else ''

if mode == 'exit':
    os._exit(1)
if mode == 'idle':
    while True:
        time.sleep(1)

def listen():
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    while True:  # a tunnel just stopped may still hold the port for a moment
        try:
            s.bind(('127.0.0.1', CONF['agentPort']))
            break
        except OSError:
            time.sleep(0.05)
    s.listen(16)
    record('ready-%d' % PID, '')
    return s

def read_request(c):
    data = b''
    while b'\r\n\r\n' not in data:
        chunk = c.recv(4096)
        if not chunk:
            return False
        data += chunk
    return True

lock = threading.Lock()
count = [0]

def body():
    with lock:
        count[0] += 1
        record('requests', str(count[0]))
        up = count[0] >= CONF.get('appearOn', 1)
    if mode == 'agent':
        return open(os.path.join(HERE, 'body'), 'rb').read()
    addr = 'http://localhost:' + port
    tunnels = [{'public_url': 'http://fake-%s.ngrok.test' % port, 'config': {'addr': addr}},
               {'public_url': 'https://fake-%s.ngrok.test' % port, 'config': {'addr': addr}}] if up else []
    return json.dumps({'tunnels': tunnels, 'uri': '/api/tunnels'}).encode()

def handle(c):
    if not read_request(c):
        return
    if mode == 'silent':
        time.sleep(60)
        return
    if mode == 'trickle':
        c.sendall(b'HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1000\r\n\r\n')
        while True:
            c.sendall(b' ')
            time.sleep(0.4)
    b = body()
    c.sendall(b'HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n'
              b'Content-Length: %d\r\n\r\n' % len(b) + b)
    c.close()

if mode == 'serve':
    # Like ngrok, it takes a moment to shut down on TERM, still answering.
    signal.signal(signal.SIGTERM, lambda *_: threading.Timer(0.5, lambda: os._exit(0)).start())

server = listen()
while True:
    conn, _ = server.accept()
    threading.Thread(target=handle, args=(conn,), daemon=True).start()
)PY";
}  // namespace
