/*
 * Starts a real Node HTTP server and a real Python http.server on two different free loopback
 * ports, each in its own temporary folder, then checks that PortScanner::scan reports each one
 * exactly once with the right pid, address, kind, folder, uptime, CPU and memory. initTestCase
 * must succeed first: it checks that the lsof and ps tools are found, picks the ports and waits
 * until both children accept connections. cleanupTestCase kills whichever children still run. The
 * scan result is also checked to be sorted by port across every listener on the machine, not just
 * these two.
 */
#include "servers/PortScanner.h"

#include <QDir>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

namespace {

// A port that nothing listens on right now (the kernel's pick for port 0).
int freePort(int avoid = 0) {
  // Asks again whenever the kernel hands back the port to avoid, and returns 0 if no listener can
  // be opened at all. The probe closes when it goes out of scope, so the returned port is only
  // known to be free at that moment.
  for (;;) {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    if (probe.serverPort() != avoid) return probe.serverPort();
  }
}

// Waits until the child accepts connections on the port, or ends, or 20 s pass.
bool waitUntilListening(const QProcess &child, int port) {
  QElapsedTimer timer;
  timer.start();
  // Each round tries to connect for up to 200 ms and then pauses 100 ms. A child that has already
  // exited ends the wait at once with false.
  while (timer.elapsed() < 20000) {
    if (child.state() == QProcess::NotRunning) return false;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (socket.waitForConnected(200)) return true;
    QTest::qWait(100);
  }
  return false;
}

// A child that never started or already ended is left alone, so this is harmless after a failed
// start.
void stop(QProcess &child) {
  if (child.state() == QProcess::NotRunning) return;
  child.kill();
  child.waitForFinished(5000);
}

}  // namespace

// Real listeners on loopback, found by the real lsof and ps.
class TestPortScannerLive : public QObject {
  Q_OBJECT
  QTemporaryDir m_nodeDir, m_pythonDir;
  QProcess m_node, m_python;
  int m_nodePort = 0, m_pythonPort = 0;

  void start(QProcess &child, const QTemporaryDir &dir, const QString &program,
             const QStringList &args, int port) {
    // findExecutable yields an empty string when the tool is not on PATH, hence the emptiness
    // check before the executable check.
    QVERIFY2(!program.isEmpty() && QFileInfo(program).isExecutable(),
             "missing tool; run tools/install-deps");
    child.setWorkingDirectory(dir.path());
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(program, args);
    QVERIFY2(child.waitForStarted(), qPrintable(program));
    // waitForStarted only means the program launched; connecting to the port shows the server is
    // actually bound.
    QVERIFY2(waitUntilListening(child, port), qPrintable(program + " never listened"));
  }

 private slots:
  void initTestCase() {
    QVERIFY2(!PortScanner::lsofPath().isEmpty(), "lsof not found; run tools/install-deps");
    QVERIFY2(!PortScanner::psPath().isEmpty(), "ps not found; run tools/install-deps");
    QVERIFY(m_nodeDir.isValid() && m_pythonDir.isValid());
    m_nodePort = freePort();
    // Passing the node port as the one to avoid keeps the two ports distinct.
    m_pythonPort = freePort(m_nodePort);
    QVERIFY(m_nodePort > 0 && m_pythonPort > 0);

    const QString script =
        QStringLiteral("require('http').createServer((q, r) => r.end('ok')).listen(%1, '127.0.0.1')")
            .arg(m_nodePort);
    start(m_node, m_nodeDir, QStandardPaths::findExecutable("node"), {"-e", script}, m_nodePort);
    // Explicitly the system interpreter: a python3 on PATH may be a pyenv shim
    // whose process is not named python.
    start(m_python, m_pythonDir, "/usr/bin/python3",
          {"-m", "http.server", "--bind", "127.0.0.1", QString::number(m_pythonPort)},
          m_pythonPort);
  }

  void findsBothServers_data() {
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("kind");
    QTest::newRow("node") << "node" << "node";
    QTest::newRow("python") << "python" << "python";
  }
  void findsBothServers() {
    QFETCH(QString, which);
    const bool isNode = which == QLatin1String("node");
    const QProcess &child = isNode ? m_node : m_python;
    const QTemporaryDir &dir = isNode ? m_nodeDir : m_pythonDir;
    const int port = isNode ? m_nodePort : m_pythonPort;

    QFuture<QList<DevServer>> future = PortScanner::scan();
    future.waitForFinished();
    const QList<DevServer> servers = future.result();

    QList<DevServer> mine;
    for (const DevServer &s : servers)
      if (s.port == port) mine << s;
    // Exactly one entry is allowed per port, so a listener reported twice, for example once per
    // address family, fails here.
    QCOMPARE(mine.size(), 1);
    const DevServer &s = mine.first();
    QCOMPARE(s.pid, qint32(child.processId()));
    QCOMPARE(s.address, QStringLiteral("127.0.0.1"));
    QTEST(ServerKinds::rawValue(s.kind), "kind");
    // canonicalPath resolves symlinks in the temporary path, so it matches a folder the scanner
    // reports in resolved form; value_or turns a missing folder into a failed comparison.
    QCOMPARE(s.cwd.value_or("absent"), QDir(dir.path()).canonicalPath());
    // Started moments ago: seconds, or a minute or so on a very slow machine.
    QVERIFY(QRegularExpression("^\\d+[sm]$").match(s.uptime.value_or("absent")).hasMatch());
    QVERIFY(s.cpuPercent.has_value() && *s.cpuPercent >= 0);
    QVERIFY(s.memMB.has_value() && *s.memMB > 1);

    // The order is checked on the whole scan, including listeners this test did not start.
    QVERIFY(std::is_sorted(servers.begin(), servers.end(),
                           [](const DevServer &a, const DevServer &b) { return a.port < b.port; }));
  }

  void cleanupTestCase() {
    stop(m_node);
    stop(m_python);
  }
};

QTEST_GUILESS_MAIN(TestPortScannerLive)
#include "tst_portscanner_live.moc"
