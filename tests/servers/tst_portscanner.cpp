/*
 * Tests PortScanner's lsof and ps path without running either tool: FakeTools gives scanSync and
 * the fetchers a runner that answers with fixture text and records every call. Data tables check
 * the pure helpers: endpoint and etime parsing, uptime text and kind inference. The scanSync tests
 * check how lsof -F output becomes ordered records with address and kind, and which commands run.
 * They also check how cwd and ps details attach to records by pid. The last tables cover
 * DevServer's memLabel and projectFolder formatting.
 */
#include "servers/PortScanner.h"

#include <QTest>

namespace {

// One runner invocation, the program path and its argument list, so tests can assert exact command
// lines.
struct Call {
  QString exe;
  QStringList args;
};

// Stands in for lsof and ps: answers each of the scanner's three commands with
// fixture text and records what was run.
struct FakeTools {
  QString listeners;  // lsof -nP -iTCP -sTCP:LISTEN -F pcn
  QString cwds;       // lsof -a -d cwd ...
  QString stats;      // ps -o ...
  // Appended in the order the scanner calls the runner; scanSync_fillsDetails relies on the order
  // listener lsof, cwd lsof, ps.
  QList<Call> calls;

  // The lambda captures this, so the FakeTools must outlive every use of the runner. It picks the
  // answer from the arguments: a first argument of "-o" means ps, any "-sTCP:LISTEN" means the
  // listener lsof, and anything else gets the cwd text.
  PortScanner::Runner runner() {
    return [this](const QString &exe, const QStringList &args) {
      calls.append({exe, args});
      if (args.value(0) == QLatin1String("-o")) return stats;
      if (args.contains(QLatin1String("-sTCP:LISTEN"))) return listeners;
      return cwds;
    };
  }
};

// The pid lists given to lsof -p and ps -p are compared as sets, so the test does not fix their
// order; "4312,77" gives {"4312", "77"}.
QSet<QString> pidSet(const QString &joined) {
  const QStringList parts = joined.split(u',');
  return QSet<QString>(parts.begin(), parts.end());
}

}  // namespace

class TestPortScanner : public QObject {
  Q_OBJECT
 private slots:
  // Brackets around IPv6 addresses are stripped, while "*:*", service names, signed ports and
  // ports above 65535 give no endpoint.
  void parseEndpoint_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    QTest::newRow("wildcard") << "*:3000" << true << "*" << 3000;
    QTest::newRow("ipv4") << "127.0.0.1:5173" << true << "127.0.0.1" << 5173;
    QTest::newRow("ipv6 loopback") << "[::1]:8080" << true << "::1" << 8080;
    QTest::newRow("ipv6 wildcard") << "[::]:9000" << true << "::" << 9000;
    QTest::newRow("highest port") << "0.0.0.0:65535" << true << "0.0.0.0" << 65535;
    QTest::newRow("wildcard port") << "*:*" << false << "" << 0;
    QTest::newRow("no colon") << "localhost" << false << "" << 0;
    QTest::newRow("empty port") << "127.0.0.1:" << false << "" << 0;
    QTest::newRow("service name") << "*:http" << false << "" << 0;
    QTest::newRow("signed port") << "*:-1" << false << "" << 0;
    QTest::newRow("port out of range") << "*:70000" << false << "" << 0;
  }
  void parseEndpoint() {
    QFETCH(QString, name);
    QFETCH(bool, valid);
    const auto endpoint = PortScanner::parseEndpoint(name);
    QCOMPARE(endpoint.has_value(), valid);
    if (!valid) return;
    QTEST(endpoint->first, "address");
    QTEST(endpoint->second, "port");
  }

  // etime has the form [[dd-]hh:]mm:ss; for example "1-02:03:04" is 86400 + 7200 + 180 + 4 = 93784
  // seconds.
  void parseEtime_data() {
    QTest::addColumn<QString>("etime");
    QTest::addColumn<qint64>("seconds");
    QTest::newRow("seconds") << "00:42" << qint64(42);
    QTest::newRow("minutes") << "05:07" << qint64(307);
    QTest::newRow("hours") << "02:30:15" << qint64(9015);
    QTest::newRow("days") << "1-02:03:04" << qint64(93784);
    QTest::newRow("one piece") << "17" << qint64(17);
    QTest::newRow("bad piece counts 0") << "xx:30" << qint64(30);
    // With four colon pieces the time part counts nothing and only the two days remain, 172800
    // seconds.
    QTest::newRow("too many pieces keep days") << "2-1:2:3:4" << qint64(2 * 86400);
    QTest::newRow("empty days") << "-00:05" << qint64(5);
    QTest::newRow("empty") << "" << qint64(0);
    // The oversized day count is taken as 0 instead of overflowing, which leaves the 1 second.
    QTest::newRow("huge pieces do not overflow") << "99999999999999999999-00:01" << qint64(1);
  }
  void parseEtime() {
    QFETCH(QString, etime);
    QTEST(PortScanner::parseEtime(etime), "seconds");
  }

  // Shows at most the two largest units and drops the rest: 3659 gives "1h" because the 59 s are
  // dropped and a zero minute count is omitted; 86405 gives "1d".
  void formatUptime_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0s";
    QTest::newRow("59s") << qint64(59) << "59s";
    QTest::newRow("1m") << qint64(60) << "1m";
    QTest::newRow("leftover seconds dropped") << qint64(3599) << "59m";
    QTest::newRow("1h") << qint64(3659) << "1h";
    QTest::newRow("1h 1m") << qint64(3660) << "1h 1m";
    QTest::newRow("2h 30m") << qint64(9015) << "2h 30m";
    QTest::newRow("23h 59m") << qint64(86399) << "23h 59m";
    QTest::newRow("1d") << qint64(86405) << "1d";
    QTest::newRow("1d 2h") << qint64(93784) << "1d 2h";
  }
  void formatUptime() {
    QFETCH(qint64, seconds);
    QTEST(PortScanner::formatUptime(seconds), "text");
  }

  // Matching ignores case and finds names inside longer commands; next and python are checked
  // before node, and metro counts as expo.
  void inferKind_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("kind");
    QTest::newRow("node") << "node" << "node";
    QTest::newRow("Python capitalised") << "Python" << "python";
    QTest::newRow("python3") << "python3" << "python";
    QTest::newRow("next wins over node") << "next-server (v1" << "next";
    QTest::newRow("python wins over node") << "nodepython" << "python";
    QTest::newRow("docker") << "com.docker.backend" << "docker";
    QTest::newRow("metro is expo") << "metro-bundler" << "expo";
    QTest::newRow("vite") << "vite" << "vite";
    QTest::newRow("not a dev server") << "ControlCenter" << "other";
  }
  void inferKind() {
    QFETCH(QString, command);
    QTEST(ServerKinds::rawValue(ServerKinds::infer(command)), "kind");
  }

  // Which records come out of lsof's listing, in which order, with which
  // address and kind.
  void scanSync_listeners_data() {
    QTest::addColumn<QString>("lsof");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QStringList>("kinds");
    // lsof -F lines start with p for the pid, c for the command, f for the descriptor and n for
    // the name. The same pid and port seen twice form one record that keeps the first address.
    QTest::newRow("ipv4 then ipv6 on one port is one record")
        << "p100\ncnode\nf20\nn*:3000\nf21\nn[::]:3000\n"
        << QStringList{"100-3000"} << QStringList{"*"} << QStringList{"node"};
    QTest::newRow("ipv6 first gives its address")
        << "p100\ncnode\nn[::]:3000\nn*:3000\n"
        << QStringList{"100-3000"} << QStringList{"::"} << QStringList{"node"};
    QTest::newRow("one process on two ports")
        << "p100\ncvite\nn*:3000\nn*:3001\n"
        << QStringList{"100-3000", "100-3001"} << QStringList{"*", "*"}
        << QStringList{"vite", "vite"};
    // Records are sorted by port, ascending; the two on 8080 keep lsof's order, 300 before 200.
    QTest::newRow("two processes on one port keep lsof order")
        << "p300\ncnode\nn127.0.0.1:8080\np200\ncpython3\nn[::1]:8080\np400\ncnginx\nn*:80\n"
        << QStringList{"400-80", "300-8080", "200-8080"} << QStringList{"*", "127.0.0.1", "::1"}
        << QStringList{"other", "node", "python"};
    QTest::newRow("sorted by port")
        << "p1\ncvite\nn*:5173\np2\ncnode\nn*:3000\n"
        << QStringList{"2-3000", "1-5173"} << QStringList{"*", "*"} << QStringList{"node", "vite"};
    // Names without a usable port are skipped one by one, and the process still yields its valid
    // endpoint.
    QTest::newRow("bad endpoints skipped, process kept")
        << "p100\ncvite\nnlocalhost\nn*:http\nn*:*\nn*:5173\n"
        << QStringList{"100-5173"} << QStringList{"*"} << QStringList{"vite"};
    // A record with pid 0 or below would make a later stop signal a whole
    // process group.
    QTest::newRow("endpoint before any process")
        << "n*:3000\np100\ncnode\nn*:3001\n"
        << QStringList{"100-3001"} << QStringList{"*"} << QStringList{"node"};
    // Neither "pabc" nor "p-5" sets a current process, so their endpoints are dropped until the
    // valid "p7".
    QTest::newRow("unparsable process number")
        << "pabc\ncnode\nn*:3000\np-5\nn*:3002\np7\ncnode\nn*:4000\n"
        << QStringList{"7-4000"} << QStringList{"*"} << QStringList{"node"};
  }
  void scanSync_listeners() {
    QFETCH(QString, lsof);
    FakeTools tools{lsof, {}, {}, {}};
    const QList<DevServer> servers = PortScanner::scanSync(tools.runner());
    QStringList ids, addresses, kinds;
    for (const DevServer &s : servers) {
      ids << s.id();
      addresses << s.address;
      kinds << ServerKinds::rawValue(s.kind);
    }
    QTEST(ids, "ids");
    QTEST(addresses, "addresses");
    QTEST(kinds, "kinds");
  }

  void scanSync_noListenersRunsOnlyLsof_data() {
    QTest::addColumn<QString>("lsof");
    QTest::newRow("lsof prints nothing") << "";
    QTest::newRow("no usable endpoint") << "p100\ncnode\nnlocalhost\n";
  }
  // With no usable endpoint there are no pids, so neither the cwd lsof nor ps runs: exactly one
  // call.
  void scanSync_noListenersRunsOnlyLsof() {
    QFETCH(QString, lsof);
    FakeTools tools{lsof, "p100\nn/srv\n", "100 00:01 0.0 100\n", {}};
    QVERIFY(PortScanner::scanSync(tools.runner()).isEmpty());
    QCOMPARE(tools.calls.size(), 1);
  }

  // The three commands with their exact arguments, and how their answers are
  // spread over the records.
  void scanSync_fillsDetails() {
    // ps reports rss in KiB, so 131072 / 1024 gives 128 MB; 02:30:15 is 9015 s, shown as "2h 30m";
    // the leading blanks on the ps line must be tolerated.
    FakeTools tools{
        "p4312\ncnode\nn*:3001\nn*:3000\np77\ncpython3\nn127.0.0.1:8000\n",
        "p4312\nfcwd\nn/home/dev/my shop\n",
        " 4312  02:30:15  12.5 131072\n",
        {}};
    const QList<DevServer> servers = PortScanner::scanSync(tools.runner());

    QCOMPARE(tools.calls.size(), 3);
    QCOMPARE(tools.calls[0].exe, PortScanner::lsofPath());
    QCOMPARE(tools.calls[0].args, (QStringList{"-nP", "-iTCP", "-sTCP:LISTEN", "-F", "pcn"}));
    QCOMPARE(tools.calls[1].exe, PortScanner::lsofPath());
    // Seven arguments: -a -d cwd -p, the joined pid list, then -F pn.
    QCOMPARE(tools.calls[1].args.size(), 7);
    QCOMPARE(tools.calls[1].args.mid(0, 4), (QStringList{"-a", "-d", "cwd", "-p"}));
    QCOMPARE(pidSet(tools.calls[1].args[4]), (QSet<QString>{"4312", "77"}));
    QCOMPARE(tools.calls[1].args.mid(5), (QStringList{"-F", "pn"}));
    QCOMPARE(tools.calls[2].exe, PortScanner::psPath());
    QCOMPARE(tools.calls[2].args.size(), 4);
    QCOMPARE(tools.calls[2].args.mid(0, 3), (QStringList{"-o", "pid=,etime=,pcpu=,rss=", "-p"}));
    QCOMPARE(pidSet(tools.calls[2].args[3]), (QSet<QString>{"4312", "77"}));

    QCOMPARE(servers.size(), 3);
    for (int i : {0, 1}) {  // ports 3000 and 3001 of one process share its details
      const DevServer &s = servers[i];
      QCOMPARE(s.port, 3000 + i);
      QCOMPARE(s.cwd, std::optional<QString>("/home/dev/my shop"));
      QCOMPARE(s.projectFolder(), std::optional<QString>("my shop"));
      QCOMPARE(s.uptime, std::optional<QString>("2h 30m"));
      QCOMPARE(s.cpuPercent, std::optional<double>(12.5));
      QCOMPARE(s.memMB, std::optional<double>(128));
      QCOMPARE(s.memLabel(), std::optional<QString>("128 MB"));
    }
    // Neither command knew pid 77 (it exited meanwhile): its details stay absent.
    const DevServer &gone = servers[2];
    QCOMPARE(gone.id(), QStringLiteral("77-8000"));
    QVERIFY(!gone.cwd && !gone.uptime && !gone.cpuPercent && !gone.memMB);
    QVERIFY(!gone.projectFolder() && !gone.memLabel());
  }

  // An empty pid list gives an empty result without calling the runner at all.
  void fetchersRunNothingForNoPids() {
    FakeTools tools;
    QVERIFY(PortScanner::fetchCwds({}, tools.runner()).isEmpty());
    QVERIFY(PortScanner::fetchStats({}, tools.runner()).isEmpty());
    QVERIFY(tools.calls.isEmpty());
  }

  void fetchCwds() {
    // Lines starting with neither p nor n ("fcwd", "x?") are ignored, and a second n line for pid
    // 11 replaces its first.
    FakeTools tools{{}, "p10\nfcwd\nn/srv/a\np11\nfcwd\nn/old\nn/srv/b b\nx?\n", {}, {}};
    const auto cwds = PortScanner::fetchCwds({10, 11}, tools.runner());
    QCOMPARE(cwds.value(10), QStringLiteral("/srv/a"));
    QCOMPARE(cwds.value(11), QStringLiteral("/srv/b b"));  // the later line wins
  }

  void fetchStats_data() {
    QTest::addColumn<QString>("ps");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("uptime");
    QTest::addColumn<double>("cpu");
    QTest::addColumn<double>("memMB");
    // Fields are split on any run of blanks and tabs; 2048 KiB gives 2.0 MB, and 1-00:00:05 shows
    // as "1d".
    QTest::newRow("blanks and tabs") << "   42\t1-00:00:05 \t 3.5   2048\n"
                                     << true << "1d" << 3.5 << 2.0;
    QTest::newRow("over one core") << "42 00:59 250.0 1024\n" << true << "59s" << 250.0 << 1.0;
    QTest::newRow("one GiB resident") << "42 01:00 0.0 1048576\n" << true << "1m" << 0.0 << 1024.0;
    // An unparsable cpu or rss field becomes 0 instead of dropping the line.
    QTest::newRow("unparsable numbers count 0") << "42 01:00:59 n/a ?\n"
                                                << true << "1h" << 0.0 << 0.0;
    QTest::newRow("extra pieces ignored") << "42 01:01:00 1.0 1024 extra\n"
                                          << true << "1h 1m" << 1.0 << 1.0;
    QTest::newRow("later line replaces") << "42 00:01 1.0 1024\n42 00:02 2.0 2048\n"
                                         << true << "2s" << 2.0 << 2.0;
    // A line with fewer than four fields, or a header whose pid is not a number, adds no entry.
    QTest::newRow("fewer than four pieces") << "42 00:01 1.0\n" << false << "" << 0.0 << 0.0;
    QTest::newRow("pid not a number") << "PID ELAPSED %CPU RSS\n" << false << "" << 0.0 << 0.0;
    QTest::newRow("ps failed") << "" << false << "" << 0.0 << 0.0;
  }
  void fetchStats() {
    QFETCH(QString, ps);
    QFETCH(bool, found);
    FakeTools tools{{}, {}, ps, {}};
    const auto stats = PortScanner::fetchStats({42}, tools.runner());
    QCOMPARE(stats.contains(42), found);
    if (!found) return;
    QTEST(stats[42].uptime, "uptime");
    QTEST(stats[42].cpu, "cpu");
    QTEST(stats[42].memMB, "memMB");
  }

  // From 1024 MB up the label is in GB with one decimal (1536 gives "1.5 GB"); below that it is
  // whole MB, rounded (87.6 gives "88 MB").
  void memLabel_data() {
    QTest::addColumn<double>("memMB");
    QTest::addColumn<QString>("label");
    QTest::newRow("exactly 1 GB") << 1024.0 << "1.0 GB";
    QTest::newRow("1.5 GB") << 1536.0 << "1.5 GB";
    QTest::newRow("just under 1 GB") << 1023.0 << "1023 MB";
    QTest::newRow("rounded MB") << 87.6 << "88 MB";
  }
  void memLabel() {
    QFETCH(double, memMB);
    DevServer s;
    s.memMB = memMB;
    QTEST(s.memLabel().value_or("absent"), "label");
  }

  // The folder is the last path component, with any trailing slash ignored; an empty or absent cwd
  // gives no folder.
  void projectFolder_data() {
    QTest::addColumn<std::optional<QString>>("cwd");
    QTest::addColumn<QString>("folder");
    QTest::newRow("folder name") << std::optional<QString>("/home/dev/shop") << "shop";
    QTest::newRow("trailing slash") << std::optional<QString>("/home/dev/shop/") << "shop";
    QTest::newRow("empty cwd") << std::optional<QString>("") << "absent";
    QTest::newRow("no cwd") << std::optional<QString>() << "absent";
  }
  void projectFolder() {
    QFETCH(std::optional<QString>, cwd);
    DevServer s;
    s.cwd = cwd;
    QTEST(s.projectFolder().value_or("absent"), "folder");
  }
};

QTEST_GUILESS_MAIN(TestPortScanner)
#include "tst_portscanner.moc"
