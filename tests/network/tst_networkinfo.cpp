/*
 * Tests how network interfaces are ranked and how the default-route interface is read from an IPv4
 * route table. The ranking cases feed made-up name lists and check that the default-route
 * interface comes first, then physical adapters, then the rest, each group in plain code-point
 * order. The route-table cases write a header and lines built by route() into a temporary file and
 * pass its path. A last slot checks the machine's real interface list only against properties that
 * hold whatever it contains.
 */
#include "network/NetworkInfo.h"

#include <QFile>
#include <QHostAddress>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Header line of the table; the "header only" row shows it yields no interface, so the parser must
// skip it.
const char kRouteHeader[] =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// One line of the kernel's IPv4 route table.
QString route(const char *iface, const char *destination, int metric, const char *mask) {
  // Only interface, destination, metric and mask vary between cases; gateway, flags and the
  // remaining counters are fixed, so every case differs only in these four fields.
  return QStringLiteral("%1\t%2\t0101A8C0\t0003\t0\t0\t%3\t%4\t0\t0\t0\n")
      .arg(QLatin1String(iface), QLatin1String(destination))
      .arg(metric)
      .arg(QLatin1String(mask));
}

}  // namespace

class TestNetworkInfo : public QObject {
  Q_OBJECT
 private slots:
  // Each row gives the interfaces as found, the default-route name (empty for none) and the order
  // rank() must produce.
  void rank_data() {
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<QString>("defaultRoute");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("default route first")
        << QStringList{"eth0", "docker0", "wlp2s0"} << "wlp2s0"
        << QStringList{"wlp2s0", "eth0", "docker0"};
    QTest::newRow("default route over a tunnel is still first")
        << QStringList{"docker0", "tun0", "enp0s31f6"} << "tun0"
        << QStringList{"tun0", "enp0s31f6", "docker0"};
    QTest::newRow("physical before others")
        << QStringList{"virbr0", "wlan0", "br-3f2a", "eth1", "eno1", "veth12"} << ""
        << QStringList{"eno1", "eth1", "wlan0", "br-3f2a", "veth12", "virbr0"};
    QTest::newRow("mixed names without a default route")
        << QStringList{"en1", "utun3", "en0", "bridge100"} << ""
        << QStringList{"en0", "en1", "bridge100", "utun3"};
    // No numeric sort: "eth10" precedes "eth2" because '1' < '2' at the fourth character, and
    // "Zt0" precedes "br0" because uppercase 'Z' sorts before lowercase 'b'.
    QTest::newRow("plain code-point order")
        << QStringList{"eth2", "eth10", "br0", "Zt0"} << ""
        << QStringList{"eth10", "eth2", "Zt0", "br0"};
    // A default-route name that is not among the found interfaces is ignored, and the ordinary
    // ranking applies.
    QTest::newRow("default route interface not found")
        << QStringList{"docker0", "eth0"} << "ppp0" << QStringList{"eth0", "docker0"};
    QTest::newRow("nothing found") << QStringList{} << "eth0" << QStringList{};
  }
  void rank() {
    QFETCH(QStringList, found);
    QFETCH(QString, defaultRoute);
    QFETCH(QStringList, expected);
    QList<NetworkInterface> input;
    QHash<QString, QString> ipOf;
    for (const QString &name : found) {
      const QString ip = QStringLiteral("10.0.0.%1").arg(input.size() + 1);
      input.append({name, ip});
      ipOf.insert(name, ip);
    }
    QStringList names;
    for (const NetworkInterface &i : NetworkInfo::rank(input, defaultRoute)) {
      names << i.name;
      QCOMPARE(i.ip, ipOf.value(i.name));  // records move whole
    }
    QCOMPARE(names, expected);
  }

  void defaultRouteInterface_data() {
    QTest::addColumn<QString>("table");  // null: no file at all
    QTest::addColumn<QString>("expected");
    const QString header = QString::fromLatin1(kRouteHeader);
    // A route with a non-zero destination and mask; it is appended to several cases as a line the
    // parser must pass over.
    const QString subnet = route("wlp2s0", "0001A8C0", 600, "00FFFFFF");
    QTest::newRow("one default route")
        << header + route("wlp2s0", "00000000", 600, "00000000") + subnet << "wlp2s0";
    // enp0s31f6 wins with metric 100 over wlp2s0 at 600, although it comes later in the file.
    QTest::newRow("lowest metric wins")
        << header + route("wlp2s0", "00000000", 600, "00000000") +
               route("enp0s31f6", "00000000", 100, "00000000") + subnet
        << "enp0s31f6";
    QTest::newRow("equal metrics: first line wins")
        << header + route("eth0", "00000000", 100, "00000000") +
               route("wlan0", "00000000", 100, "00000000")
        << "eth0";
    // The tun0 lines have a zero destination but a non-zero mask and metric 0, yet wlan0 at metric
    // 600 wins, so a default route needs both destination and mask to be zero.
    QTest::newRow("split routes of a VPN are not the default")
        << header + route("tun0", "00000000", 0, "00000080") +
               route("tun0", "00000080", 0, "00000080") +
               route("wlan0", "00000000", 600, "00000000")
        << "wlan0";
    QTest::newRow("only subnet routes") << header + subnet << "";
    QTest::newRow("header only") << header << "";
    // A one-field line and a three-field line are skipped; the three-field eth9 line has a zero
    // destination but too few fields to count.
    QTest::newRow("short and garbage lines skipped")
        << header + "garbage\n" + "eth9\t00000000\t0\n" + route("eth0", "00000000", 0, "00000000")
        << "eth0";
    // A null table writes no file, so the function gets a path that does not exist and must return
    // an empty name.
    QTest::newRow("no route table") << QString() << "";
  }
  void defaultRouteInterface() {
    QFETCH(QString, table);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("route");
    if (!table.isNull()) {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(table.toLatin1());
    }
    // QTEST compares the result with the "expected" column of the current row.
    QTEST(NetworkInfo::defaultRouteInterface(path), "expected");
  }

  // The machine's real interfaces: whatever they are, loopback and IPv6 never
  // appear, each name once, in ranked order.
  void allInterfaces() {
    // The result depends on the host, so only properties that hold for any host are checked.
    const QList<NetworkInterface> all = NetworkInfo::allInterfaces();
    QSet<QString> names;
    for (const NetworkInterface &i : all) {
      QVERIFY2(!names.contains(i.name), qPrintable(i.name));
      names.insert(i.name);
      const QHostAddress address(i.ip);
      QCOMPARE(address.protocol(), QAbstractSocket::IPv4Protocol);
      QVERIFY2(!address.isLoopback(), qPrintable(i.name + ' ' + i.ip));
    }
    QVERIFY(!names.contains("lo"));
    // Ranking the list again with the system's own default route leaves it unchanged, so
    // allInterfaces() already returns ranked order.
    QCOMPARE(all, NetworkInfo::rank(all, NetworkInfo::defaultRouteInterface()));
  }
};

QTEST_GUILESS_MAIN(TestNetworkInfo)
#include "tst_networkinfo.moc"
