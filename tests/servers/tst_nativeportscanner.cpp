#include <arpa/inet.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "servers/NativePortScanner.h"
#include "servers/PortScanBackend.h"
#include "servers/PortScanner.h"
#include "servers/ProcStat.h"
#include "servers/SockDiag.h"

namespace {

// A python process driven line by line over stdin; each command answers with
// one line. "listen ADDR [PORT]" opens a listener (IPv6 ones are IPv6-only),
// "pair A B" listens on A and B with one port, "fork" starts a child that
// shares every descriptor, "move" puts the first listener on descriptor 100
// and closes the old one, "close" closes all, "name N" renames the process
// (N is the rest of the line), "hide" makes a listener that no process holds:
// its only reference is in flight in a unix socket's queue. "bound ADDR" makes
// a bound socket that does not listen yet, "listen-last" makes the newest
// socket listen. Hand-offs between two helpers: "serve PATH" opens a unix
// socket at PATH, "give PATH keep|close" sends the newest socket there (and
// closes its own copy with "close"), "take" receives it on the served socket.
const char *kHelper = R"PY(
import ctypes, os, signal, socket, sys
libc = ctypes.CDLL(None)
socks, extra, hidden = [], [], []
served = None
def listen(addr, port):
    fam = socket.AF_INET6 if ':' in addr else socket.AF_INET
    s = socket.socket(fam, socket.SOCK_STREAM)
    if fam == socket.AF_INET6:
        s.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 1)
    try:
        s.bind((addr, port))
    except OSError:
        s.close()
        raise
    s.listen()
    socks.append(s)
    return s.getsockname()[1]
for line in sys.stdin:
    cmd, *args = line.split()
    if cmd == 'listen':
        print('port', listen(args[0], int(args[1]) if len(args) > 1 else 0))
    elif cmd == 'pair':
        while True:
            port = listen(args[0], 0)
            try:
                listen(args[1], port)
                break
            except OSError:
                socks.pop().close()
        print('port', port)
    elif cmd == 'fork':
        pid = os.fork()
        if pid == 0:
            libc.prctl(1, signal.SIGKILL)  # dies with its parent
            while True:
                signal.pause()
        print('child', pid)
    elif cmd == 'move':
        os.dup2(socks[0].fileno(), 100)
        extra.append(100)
        socks.pop(0).close()
        print('moved')
    elif cmd == 'close':
        for s in socks:
            s.close()
        for fd in extra:
            os.close(fd)
        socks, extra = [], []
        print('closed')
    elif cmd == 'hide':
        port = listen('127.0.0.1', 0)
        s = socks.pop()
        a, b = socket.socketpair()
        socket.send_fds(a, [b'x'], [s.fileno()])
        s.close()
        hidden.append((a, b))
        print('port', port)
    elif cmd == 'name':
        name = line[len('name '):].rstrip('\n')
        libc.prctl(15, name.encode().replace(b'\\t', b'\t'))
        print('named')
    elif cmd == 'bound':
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.bind((args[0], 0))
        socks.append(s)
        print('port', s.getsockname()[1])
    elif cmd == 'listen-last':
        socks[-1].listen()
        print('listening')
    elif cmd == 'serve':
        served = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        served.bind(args[0])
        served.listen()
        print('serving')
    elif cmd == 'give':
        c = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        c.connect(args[0])
        socket.send_fds(c, [b'x'], [socks[-1].fileno()])
        if args[1] == 'close':
            socks.pop().close()
        hidden.append((c,))
        print('given')
    elif cmd == 'take':
        c, _ = served.accept()
        _, fds, _, _ = socket.recv_fds(c, 1, 1)
        socks.append(socket.socket(fileno=fds[0]))
        hidden.append((c,))
        print('took')
    sys.stdout.flush()
)PY";

class Proc {
 public:
  Proc(const QString &program, const QStringList &args, const QString &dir) {
    m_process.setWorkingDirectory(dir);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, args);
    m_process.waitForStarted(10000);
  }
  ~Proc() { stop(); }
  qint32 pid() const { return qint32(m_process.processId()); }
  void stop() {
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.kill();
    m_process.waitForFinished(5000);
  }
  // The next line of output, or an empty string after 20 s.
  QString readLine() {
    QElapsedTimer timer;
    timer.start();
    while (!m_process.canReadLine() && timer.elapsed() < 20000 && m_process.state() == QProcess::Running)
      m_process.waitForReadyRead(200);
    return QString::fromUtf8(m_process.readLine()).trimmed();
  }
  QString ask(const QString &command) {
    m_process.write(command.toUtf8() + '\n');
    return readLine();
  }
  // "port 4312" -> 4312
  int askPort(const QString &command) { return ask(command).section(u' ', 1).toInt(); }

 private:
  QProcess m_process;
};

std::unique_ptr<Proc> helper(const QString &dir) {
  return std::make_unique<Proc>("/usr/bin/python3", QStringList{"-u", "-c", kHelper}, dir);
}

QList<DevServer> only(const QList<DevServer> &servers, const QSet<qint32> &pids) {
  QList<DevServer> mine;
  for (const DevServer &s : servers)
    if (pids.contains(s.pid)) mine << s;
  return mine;
}

QString describe(const QList<DevServer> &servers) {
  QStringList lines;
  for (const DevServer &s : servers)
    lines << QStringLiteral("%1 %2 %3:%4 cwd=%5 up=%6 cpu=%7 mem=%8")
                 .arg(s.pid)
                 .arg(s.command, s.address)
                 .arg(s.port)
                 .arg(s.cwd.value_or("-"), s.uptime.value_or("-"))
                 .arg(s.cpuPercent.value_or(-1))
                 .arg(s.memMB.value_or(-1));
  return lines.join(u'\n');
}

// The identity and placement of each record, without the figures that move.
QStringList fixedFields(const QList<DevServer> &servers) {
  QStringList out;
  for (const DevServer &s : servers)
    out << QStringLiteral("%1|%2|%3|%4|%5|%6")
               .arg(s.id(), s.command, s.address, s.cwd.value_or("<none>"), ServerKinds::rawValue(s.kind))
               .arg(s.port);
  return out;
}

std::optional<DevServer> find(const QList<DevServer> &servers, qint32 pid, int port) {
  for (const DevServer &s : servers)
    if (s.pid == pid && s.port == port) return s;
  return std::nullopt;
}

}  // namespace

class TestNativePortScanner : public QObject {
  Q_OBJECT
  QTemporaryDir m_root;
  QString m_oddDir;  // a folder name lsof has to escape
  std::vector<std::unique_ptr<Proc>> m_procs;
  QSet<qint32> m_pids;
  struct Expect {
    qint32 pid;
    int port;
    QString address;
  };
  QList<Expect> m_expected;

 private slots:
  void initTestCase() {
    // lsof and the native scanner both escape names after the environment's
    // locale; pin one so the expected folder text below is known.
    qputenv("LC_ALL", "C.UTF-8");
    QVERIFY(NativePortScanner::isAvailable());
    QVERIFY2(!PortScanner::lsofPath().isEmpty(), "lsof not found; run tools/install-deps");
    const QString node = QStandardPaths::findExecutable("node");
    QVERIFY2(!node.isEmpty(), "node not found; run tools/install-deps");
    QVERIFY(m_root.isValid());
    m_oddDir = m_root.filePath(QStringLiteral("caf\u00e9\tdir"));
    QVERIFY(QDir().mkpath(m_oddDir));

    // node on "::" without ipv6Only is one dual-stack socket: "*".
    for (const auto &[host, address] : {std::pair{"127.0.0.1", "127.0.0.1"}, std::pair{"::", "*"}}) {
      const QString script = QStringLiteral(
                                 "const s = require('http').createServer((q, r) => r.end('ok'));"
                                 "s.listen(0, '%1', () => console.log('port', s.address().port))")
                                 .arg(QLatin1String(host));
      m_procs.push_back(std::make_unique<Proc>(node, QStringList{"-e", script}, m_root.path()));
      Proc &server = *m_procs.back();
      m_expected << Expect{server.pid(), server.readLine().section(u' ', 1).toInt(), address};
    }

    m_procs.push_back(std::make_unique<Proc>(
        "/usr/bin/python3", QStringList{"-u", "-m", "http.server", "0", "--bind", "127.0.0.1"},
        m_root.path()));
    const QString serving = m_procs.back()->readLine();  // "Serving HTTP on 127.0.0.1 port N (...) ..."
    m_expected << Expect{m_procs.back()->pid(), serving.section(u' ', 5, 5).toInt(), "127.0.0.1"};

    // IPv6 only; two ports in one (renamed) process, in the odd folder; an
    // explicit pair each way round, where the lower descriptor's address wins;
    // a forked child that shares its parent's listeners.
    m_procs.push_back(helper(m_root.path()));
    Proc &v6 = *m_procs.back();
    m_expected << Expect{v6.pid(), v6.askPort("listen ::1"), "::1"};

    m_procs.push_back(helper(m_oddDir));
    Proc &two = *m_procs.back();
    QCOMPARE(two.ask(QStringLiteral("name srv\\tn\u00e9")), QStringLiteral("named"));
    m_expected << Expect{two.pid(), two.askPort("listen 127.0.0.1"), "127.0.0.1"};
    m_expected << Expect{two.pid(), two.askPort("listen 0.0.0.0"), "*"};

    m_procs.push_back(helper(m_root.path()));
    Proc &pairs = *m_procs.back();
    m_expected << Expect{pairs.pid(), pairs.askPort("pair ::1 127.0.0.1"), "::1"};
    m_expected << Expect{pairs.pid(), pairs.askPort("pair 127.0.0.1 ::1"), "127.0.0.1"};
    const qint32 child = pairs.ask("fork").section(u' ', 1).toInt();
    QVERIFY(child > 0);
    m_expected << Expect{child, m_expected[m_expected.size() - 2].port, "::1"};
    m_expected << Expect{child, m_expected[m_expected.size() - 2].port, "127.0.0.1"};

    for (const auto &p : m_procs) m_pids << p->pid();
    m_pids << child;
    for (const Expect &e : m_expected) QVERIFY2(e.port > 0 && e.pid > 0, "a listener did not start");
  }

  // Both scanners see the same records for the same processes: identity,
  // names, addresses, folders exactly; the moving figures within the span of
  // two native scans taken just before and just after the lsof one.
  void matchesLsofAndPs() {
    QTest::qWait(1500);  // so that uptimes are past "0s"
    NativePortScanner native;
    bool ok = false;
    const QList<DevServer> before = only(native.scan(&ok), m_pids);
    QVERIFY(ok);
    const QList<DevServer> lsof = only(PortScanner::scanSync(), m_pids);
    const QList<DevServer> after = only(native.scan(), m_pids);

    const QString report = "native:\n" + describe(before) + "\nlsof:\n" + describe(lsof);
    QCOMPARE(fixedFields(before), fixedFields(lsof));
    QCOMPARE(fixedFields(after), fixedFields(lsof));
    QCOMPARE(lsof.size(), m_expected.size());
    for (const Expect &e : m_expected) {
      const auto s = find(before, e.pid, e.port);
      QVERIFY2(s, qPrintable(QStringLiteral("missing %1-%2\n").arg(e.pid).arg(e.port) + report));
      QCOMPARE(s->address, e.address);
    }
    const auto renamed = find(before, m_expected[4].pid, m_expected[4].port);
    QCOMPARE(renamed->cwd.value_or(""), QDir(m_oddDir).canonicalPath().replace(u'\t', "\\t"));

    for (qsizetype i = 0; i < lsof.size(); ++i) {
      const DevServer &a = before[i], &b = lsof[i], &c = after[i];
      const QString row = QStringLiteral("row %1\n").arg(i) + report;
      QVERIFY2(a.uptime && b.uptime && c.uptime && a.cpuPercent && b.cpuPercent && c.cpuPercent && a.memMB &&
                   b.memMB && c.memMB,
               qPrintable(row));
      QVERIFY2(*b.uptime == *a.uptime || *b.uptime == *c.uptime, qPrintable(row));
      const auto [cpuLow, cpuHigh] = std::minmax(*a.cpuPercent, *c.cpuPercent);
      QVERIFY2(*b.cpuPercent >= cpuLow - 0.11 && *b.cpuPercent <= cpuHigh + 0.11, qPrintable(row));
      const auto [memLow, memHigh] = std::minmax(*a.memMB, *c.memMB);
      QVERIFY2(*b.memMB >= memLow - 1e-9 && *b.memMB <= memHigh + 1e-9, qPrintable(row));
    }
  }

  // Where the kernel answers, the program scans through it, and says so once.
  void backendPrefersNetlink() {
    QTest::ignoreMessage(QtInfoMsg, "[Orvane] port scanner: netlink");
    QCOMPARE(PortScanBackend::name(), QStringLiteral("netlink"));
    const QList<DevServer> servers = PortScanBackend::scanSync();
    QVERIFY(find(servers, m_expected[0].pid, m_expected[0].port));
    PortScanBackend::scanSync();
  }

  // The cheap path keeps up with processes and sockets that come, move and go
  // between scans: after every change it agrees with a fresh full walk.
  void steadyStateFollowsChanges() {
    auto a = helper(m_root.path());
    const int first = a->askPort("listen 127.0.0.1");
    QVERIFY(first > 0);
    QSet<qint32> pids{a->pid()};
    const int hidden = a->askPort("hide");
    QVERIFY(hidden > 0);

    // Once every process has been read, a scan reads only what changed, even
    // with a listener that nobody can be found to hold.
    NativePortScanner steady;
    QVERIFY(!find(steady.scan(), a->pid(), hidden));
    const int fullWalk = steady.lastWalkedProcesses();
    steady.scan();
    QVERIFY2(steady.lastWalkedProcesses() < fullWalk / 2, "an unchanged machine was walked again");

    auto check = [&](const char *step) -> QList<DevServer> {
      const QList<DevServer> got = only(steady.scan(), pids);
      NativePortScanner fresh;
      const QList<DevServer> want = only(fresh.scan(), pids);
      if (fixedFields(got) != fixedFields(want))
        qWarning().noquote() << step << "\nsteady:\n" << describe(got) << "\nfresh:\n" << describe(want);
      return fixedFields(got) == fixedFields(want) ? got : QList<DevServer>{};
    };

    // A new process.
    auto b = helper(m_root.path());
    const int bPort = b->askPort("listen ::1");
    pids << b->pid();
    QList<DevServer> now = check("new process");
    QVERIFY(find(now, b->pid(), bPort) && find(now, a->pid(), first));

    // A new socket in a process seen before.
    const int second = a->askPort("listen 127.0.0.1");
    now = check("new socket, old process");
    QVERIFY(find(now, a->pid(), second));

    // A child sharing the sockets of its parent.
    const qint32 child = a->ask("fork").section(u' ', 1).toInt();
    pids << child;
    now = check("forked child");
    QVERIFY(find(now, child, first) && find(now, child, second));

    // The parent moves a socket to another descriptor; the child still holds it
    // where it was.
    QCOMPARE(a->ask("move"), QStringLiteral("moved"));
    now = check("moved descriptor");
    QVERIFY(find(now, a->pid(), first) && find(now, child, first));

    // A listener that stops disappears; sockets the parent closes leave it,
    // not its child.
    b->stop();
    now = check("stopped process");
    QVERIFY(!find(now, b->pid(), bPort));
    QCOMPARE(a->ask("close"), QStringLiteral("closed"));
    now = check("closed sockets");
    QVERIFY(!find(now, a->pid(), first) && !find(now, a->pid(), second));
    QVERIFY(find(now, child, first) && find(now, child, second));
  }

  // A listening socket that reaches a process the scanner has already read
  // (sent over a unix socket, as a cluster primary hands its listener to its
  // workers) is listed for every process that holds it, as lsof lists it, at
  // the first scan after the hand-off.
  void findsEveryHolderAfterHandOff_data() {
    QTest::addColumn<bool>("senderKeeps");
    QTest::addColumn<bool>("inFlightDuringScan");
    QTest::addColumn<bool>("listensAfterHandOff");
    QTest::newRow("sender keeps its copy") << true << false << false;
    QTest::newRow("in flight during a scan") << false << true << false;
    QTest::newRow("receiver starts listening") << true << false << true;
  }
  void findsEveryHolderAfterHandOff() {
    QFETCH(bool, senderKeeps);
    QFETCH(bool, inFlightDuringScan);
    QFETCH(bool, listensAfterHandOff);
    auto sender = helper(m_root.path());
    auto receiver = helper(m_root.path());
    const QSet<qint32> pids{sender->pid(), receiver->pid()};
    const int port = sender->askPort(listensAfterHandOff ? "bound 127.0.0.1" : "listen 127.0.0.1");
    QVERIFY(port > 0);
    static int handOffs = 0;
    const QString path = m_root.filePath(QStringLiteral("hand-off-%1").arg(++handOffs));
    QCOMPARE(receiver->ask("serve " + path), QStringLiteral("serving"));

    // Both processes are read and settled before the hand-off.
    NativePortScanner scanner;
    scanner.scan();
    scanner.scan();

    QCOMPARE(sender->ask("give " + path + (senderKeeps ? " keep" : " close")), QStringLiteral("given"));
    if (inFlightDuringScan) {
      const QList<DevServer> inFlight = only(scanner.scan(), pids);
      QVERIFY2(inFlight.isEmpty(), qPrintable("a socket in flight has no holder to list:\n" + describe(inFlight)));
      QVERIFY(only(PortScanner::scanSync(), pids).isEmpty());
    }
    QCOMPARE(receiver->ask("take"), QStringLiteral("took"));
    if (listensAfterHandOff) QCOMPARE(receiver->ask("listen-last"), QStringLiteral("listening"));

    const QList<DevServer> native = only(scanner.scan(), pids);
    const QList<DevServer> lsof = only(PortScanner::scanSync(), pids);
    const QString report = "native:\n" + describe(native) + "\nlsof:\n" + describe(lsof);
    QVERIFY2(fixedFields(native) == fixedFields(lsof), qPrintable(report));
    QVERIFY2(find(native, receiver->pid(), port), qPrintable(report));
    QVERIFY2(bool(find(native, sender->pid(), port)) == senderKeeps, qPrintable(report));
  }

  // A new listener in a process the scanner knows (a test runner binding
  // port 0 again, a dev server re-creating its socket) is found by reading
  // that process, not every process: the ones that did not run are left alone.
  void newListenerReadsOnlyProcessesThatRan() {
    std::vector<std::unique_ptr<Proc>> idle;
    for (int i = 0; i < 6; ++i) {
      idle.push_back(helper(m_root.path()));
      QCOMPARE(idle.back()->ask("name idle"), QStringLiteral("named"));  // past its start-up
    }
    auto server = helper(m_root.path());  // started last: the highest pid
    QCOMPARE(server->ask("name server"), QStringLiteral("named"));
    NativePortScanner scanner;
    scanner.scan();
    scanner.scan();

    const int port = server->askPort("listen 127.0.0.1");
    const QList<DevServer> servers = scanner.scan();
    QVERIFY(find(servers, server->pid(), port));
    const std::vector<qint32> &walked = scanner.lastWalked();
    QVERIFY(std::find(walked.begin(), walked.end(), server->pid()) != walked.end());
    for (const auto &p : idle)
      QVERIFY2(std::find(walked.begin(), walked.end(), p->pid()) == walked.end(),
               qPrintable(QStringLiteral("idle process %1 was read").arg(p->pid())));
  }

  // The kernel keeps a command name between the first "(" and the last ")"
  // of /proc/<pid>/stat, so a name may hold ")" itself. Both ways of scanning
  // give the whole name, and so the same kind.
  void commandNameWithParenthesis_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::newRow("node in parentheses") << "a) (node) b"
                                         << "node";
    QTest::newRow("opening parenthesis") << "(next) dev"
                                         << "next";
    QTest::newRow("ends in parenthesis") << "srv)"
                                         << "other";
    QTest::newRow("kind after it") << "x) vite"
                                   << "vite";
  }
  void commandNameWithParenthesis() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    auto p = helper(m_root.path());
    QCOMPARE(p->ask("name " + name), QStringLiteral("named"));
    const int port = p->askPort("listen 127.0.0.1");
    QVERIFY(port > 0);
    NativePortScanner scanner;
    for (const QList<DevServer> &servers : {scanner.scan(), PortScanner::scanSync()}) {
      const auto s = find(servers, p->pid(), port);
      QVERIFY(s);
      QCOMPARE(s->command, name);
      QCOMPARE(ServerKinds::rawValue(s->kind), kind);
    }
  }

  void escapesTextAsLsof_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QByteArray("node") << "C.UTF-8"
                           << "node";
    QTest::newRow("blank and caret") << QByteArray("a b^c") << "C.UTF-8"
                                     << "a b^c";
    QTest::newRow("named escapes") << QByteArray("t\tn\nr\rb\bf\f") << "C"
                                   << "t\\tn\\nr\\rb\\bf\\f";
    QTest::newRow("backslash") << QByteArray("a\\b") << "C"
                               << "a\\\\b";
    QTest::newRow("other controls") << QByteArray(
                                           "\x01"
                                           "A\x1b[\x0b")
                                    << "C"
                                    << "^AA^[[^K";
    QTest::newRow("delete") << QByteArray("\x7f") << "C.UTF-8"
                            << "\\x7f";
    QTest::newRow("utf-8, utf-8 locale")
        << QByteArray("h\xc3\xa9llo \xe2\x82\xac") << "C.UTF-8" << QStringLiteral("h\u00e9llo \u20ac");
    QTest::newRow("utf-8, C locale") << QByteArray("h\xc3\xa9") << "C"
                                     << "h\\xc3\\xa9";
    QTest::newRow("cut character") << QByteArray("ab\xc3") << "C.UTF-8"
                                   << "ab\\xc3";
    QTest::newRow("not printable") << QByteArray("\xc2\x85") << "C.UTF-8"
                                   << "\\xc2\\x85";
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << "C.UTF-8"
                               << "\\xed\\xa0\\x80";
    QTest::newRow("invalid byte") << QByteArray("/tmp/\xff") << "C.UTF-8"
                                  << "/tmp/\\xff";
  }
  void escapesTextAsLsof() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, locale);
    QFETCH(QString, text);
    const locale_t ctype = newlocale(LC_CTYPE_MASK, locale.toLatin1().constData(), locale_t(0));
    QVERIFY(ctype);
    QCOMPARE(ProcStat::lsofText(bytes, ctype), text);
    freelocale(ctype);
  }

  void formatsAddressesAsLsof_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("text");
    QTest::newRow("v4 wildcard") << "0.0.0.0"
                                 << "*";
    QTest::newRow("v4") << "127.0.0.1"
                        << "127.0.0.1";
    QTest::newRow("v6 wildcard") << "::"
                                 << "*";
    QTest::newRow("v6 loopback") << "::1"
                                 << "::1";
    QTest::newRow("v6") << "fe80::1:2"
                        << "fe80::1:2";
    QTest::newRow("v4-mapped") << "::ffff:127.0.0.2"
                               << "127.0.0.2";
    QTest::newRow("v4-mapped wildcard") << "::ffff:0.0.0.0"
                                        << "*";
  }
  void formatsAddressesAsLsof() {
    QFETCH(QString, address);
    QFETCH(QString, text);
    unsigned char bytes[16] = {};
    const int family = address.contains(u':') ? AF_INET6 : AF_INET;
    QCOMPARE(inet_pton(family, address.toLatin1().constData(), bytes), 1);
    QCOMPARE(SockDiag::lsofAddress(family, bytes), text);
  }

  // Figures taken from ps for real processes.
  void computesCpuAsPs_data() {
    QTest::addColumn<quint64>("ticks");
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<double>("percent");
    QTest::newRow("truncated tenths") << quint64(565) << 9.58 << 58.9;
    QTest::newRow("under a second") << quint64(10) << 0.27 << 37.0;
    QTest::newRow("from 100% whole") << quint64(200) << 1.5 << 133.0;
    QTest::newRow("idle") << quint64(0) << 50.0 << 0.0;
    QTest::newRow("no time yet") << quint64(3) << 0.0 << 0.0;
  }
  void computesCpuAsPs() {
    QFETCH(quint64, ticks);
    QFETCH(double, elapsed);
    QFETCH(double, percent);
    QCOMPARE(ProcStat::psCpuPercent(ticks, elapsed, 100), percent);
  }

  void cleanupTestCase() { m_procs.clear(); }
};

QTEST_GUILESS_MAIN(TestNativePortScanner)
#include "tst_nativeportscanner.moc"
