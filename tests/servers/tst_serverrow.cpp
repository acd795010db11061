/*
 * Checks the pure rules in ServerRowRules that turn a DevServer, plus tunnel and LAN state, into
 * colours, texts, button states, QR choices and list sizes, with no view involved. Every row is
 * built by make with pid 4312, port 5173 and command node, so those numbers appear in the expected
 * tooltips and detail text. Data-driven tests cover the CPU colour boundaries and the address
 * forms; the rest compare fixed expectations for docker rows, web rows, the tunnel button and the
 * list header and height.
 */
#include "ui/Symbols.h"
#include "servers/ServerRowRules.h"

#include <QTest>

using namespace ServerRowRules;

namespace {
// The folder can be given three ways: the default "/w/shop", an empty QString, which showsFolder
// treats as no folder, or std::nullopt, which also drops the folder line from detailText.
DevServer make(ServerKind kind, const QString &address = "127.0.0.1", std::optional<QString> cwd = "/w/shop") {
  DevServer s;
  s.pid = 4312;
  s.port = 5173;
  s.kind = kind;
  s.command = "node";
  s.address = address;
  s.cwd = cwd;
  return s;
}
}  // namespace

class TestServerRow : public QObject {
  Q_OBJECT
 private slots:
  // An invalid QVariant stands for an unknown CPU figure. At 39.9 both colours stay low, at 40
  // both turn orange and at 80 red; below 40 the metric colour is "comment" while the graph colour
  // is "green".
  void thresholds_data() {
    QTest::addColumn<QVariant>("cpu");
    QTest::addColumn<QString>("metric");
    QTest::addColumn<QString>("graph");
    QTest::newRow("absent") << QVariant() << "comment" << "green";
    QTest::newRow("39.9") << QVariant(39.9) << "comment" << "green";
    QTest::newRow("40") << QVariant(40.0) << "orange" << "orange";
    QTest::newRow("80") << QVariant(80.0) << "red" << "red";
  }
  void thresholds() {
    QFETCH(QVariant, cpu);
    QFETCH(QString, metric);
    QFETCH(QString, graph);
    // An invalid QVariant becomes std::nullopt, and anything else is passed on as a number.
    const auto value = cpu.isValid() ? std::optional<double>(cpu.toDouble()) : std::nullopt;
    QCOMPARE(cpuColor(value), metric);
    QCOMPARE(graphColor(value), graph);
  }

  // The boundaries are 700 for orange and 1500 for red, so 699 still uses the neutral colour, as
  // does an unknown value.
  void memoryColours() {
    QCOMPARE(memColor(std::nullopt), QStringLiteral("comment"));
    QCOMPARE(memColor(699), QStringLiteral("comment"));
    QCOMPARE(memColor(700), QStringLiteral("orange"));
    QCOMPARE(memColor(1500), QStringLiteral("red"));
  }

  void addressAndLan_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("lan");
    QTest::addColumn<QString>("line");
    QTest::newRow("loopback") << "127.0.0.1" << false << "127.0.0.1:5173";
    QTest::newRow("wildcard") << "*" << true << "0.0.0.0:5173";
    QTest::newRow("ipv6 any") << "::" << true << "0.0.0.0:5173";
    QTest::newRow("ipv6 loopback") << "::1" << false << "::1:5173";
  }
  void addressAndLan() {
    QFETCH(QString, address);
    QFETCH(bool, lan);
    QFETCH(QString, line);
    QCOMPARE(listensEverywhere(address), lan);
    QCOMPARE(addressLine(make(ServerKind::vite, address)), line);
  }

  // A docker row: no folder, no tunnel button, open disabled, no QR without a tunnel.
  void dockerIsNoWebServer() {
    const DevServer d = make(ServerKind::docker);
    QVERIFY(!showsFolder(d));
    QCOMPARE(openTooltip(d), QStringLiteral("Not a web server"));
    // Even with the second argument true, which would give a web row its button, a docker row gets
    // none.
    QVERIFY(!tunnelButton(d, true, false, false, false).shown);
    // With only a LAN URL a docker row has no QR, but a tunnel URL still gives one, captioned with
    // the tunnel's name.
    QVERIFY(!qrChoice(d, std::nullopt, QString("http://192.168.1.9:5173")));
    QCOMPARE(qrChoice(d, QString("https://a.ngrok.app"), std::nullopt)->caption, QStringLiteral("ngrok · público"));
    QVERIFY(!showsInstallLink(d, false, false));
  }

  void webRow() {
    const DevServer v = make(ServerKind::vite, "*");
    QVERIFY(showsFolder(v));
    QVERIFY(!showsFolder(make(ServerKind::vite, "*", QString())));
    // The open link uses localhost even though the server listens on "*".
    QCOMPARE(openTooltip(v), QStringLiteral("Open http://localhost:5173"));
    QCOMPARE(killTooltip(v), QStringLiteral("Kill (PID 4312)"));
    // The detail text is kind label and command, then the PID, then the folder, one per line; the
    // folder line is left out when there is no folder.
    QCOMPARE(detailText(v), QStringLiteral("Vite · node\nPID 4312\n/w/shop"));
    QCOMPARE(detailText(make(ServerKind::vite, "*", std::nullopt)), QStringLiteral("Vite · node\nPID 4312"));
    // With no tunnel URL, a web row falls back to the LAN URL for its QR, and with neither URL it
    // gets no QR.
    QCOMPARE(qrChoice(v, std::nullopt, QString("http://192.168.1.9:5173"))->url,
             QStringLiteral("http://192.168.1.9:5173"));
    QVERIFY(!qrChoice(v, std::nullopt, std::nullopt));
    QVERIFY(showsInstallLink(v, false, false));
    QVERIFY(!showsInstallLink(v, false, true));
  }

  void tunnelButtonStates() {
    const DevServer v = make(ServerKind::next);
    // The arguments are the server, whether ngrok is installed, whether a tunnel is launching,
    // whether a tunnel is running and whether its URL was just copied.
    QVERIFY(!tunnelButton(v, false, false, false, false).shown);  // no ngrok
    QVERIFY(!tunnelButton(v, true, true, false, false).shown);    // launching: the spinner instead
    const TunnelButton expose = tunnelButton(v, true, false, false, false);
    QCOMPARE(expose.tint, QStringLiteral("teal"));
    QCOMPARE(expose.tooltip, QStringLiteral("Expose via ngrok"));
    QVERIFY(!expose.stops);
    const TunnelButton copied = tunnelButton(v, true, false, true, true);
    QCOMPARE(copied.symbol, QStringLiteral("checkmark"));
    QCOMPARE(copied.tooltip, QStringLiteral("Public URL copied — tap to stop"));
    const TunnelButton running = tunnelButton(v, true, false, true, false);
    QCOMPARE(running.tint, QStringLiteral("green"));
    QVERIFY(running.stops);
    // Each symbol a button state or a server kind can name must exist in Symbols::table, so that
    // every icon can be resolved.
    for (const auto &b : {expose, copied, running}) QVERIFY(Symbols::table().contains(b.symbol));
    for (ServerKind k : {ServerKind::vite, ServerKind::expo, ServerKind::next, ServerKind::node,
                         ServerKind::python, ServerKind::docker, ServerKind::other})
      QVERIFY(Symbols::table().contains(ServerKinds::symbol(k)));
  }

  void listTexts() {
    QCOMPARE(headerTitle(false), QStringLiteral("dev servers"));
    QCOMPARE(headerTitle(true), QStringLiteral("ports"));
    QCOMPARE(toggleText(false), QStringLiteral("dev only"));
    // Only the show-all tooltip carries the count of listening ports.
    QCOMPARE(toggleTooltip(true, 9), QStringLiteral("Showing all listening ports (9)"));
    QCOMPARE(toggleTooltip(false, 9), QStringLiteral("Showing dev servers only — click to show all"));
    QCOMPARE(emptyText(false), QStringLiteral("No dev servers running"));
    QCOMPARE(emptyText(true), QStringLiteral("Nothing listening"));
  }

  // Six rows stack; seven scroll inside 306.
  void listHeight() {
    // Six rows are 6 × 48 plus 5 gaps of 3, which is 303 and still under the cap of 306. Seven
    // rows would be 354, so the height is clamped to 306 and the list scrolls. Zero rows give 0,
    // with no negative gap.
    QVERIFY(!listScrolls(6));
    QCOMPARE(ServerRowRules::listHeight(6), 6 * 48.0 + 5 * 3.0);
    QVERIFY(listScrolls(7));
    QCOMPARE(ServerRowRules::listHeight(7), 306.0);
    QCOMPARE(ServerRowRules::listHeight(0), 0.0);
  }
};

QTEST_GUILESS_MAIN(TestServerRow)
#include "tst_serverrow.moc"
