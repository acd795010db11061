/*
 * Table-driven checks of TunnelCardRules: tunnelCard turns a Tunnel into the card's texts
 * (scheme-less address, a header naming the local port, provider, open tooltip) while keeping the
 * full URL, and openableURL lets only well-formed http and https addresses through. Each _data
 * slot feeds rows to the test slot of the same name, which compares every field.
 */
#include "tunnels/TunnelCardRules.h"

#include <QTest>

using namespace TunnelCardRules;

namespace {
// Sets only the public URL and local address; every other field keeps its default.
Tunnel tunnel(const QString &url, const QString &local) {
  Tunnel t;
  t.publicURL = url;
  t.localAddr = local;
  return t;
}
}  // namespace

class TestTunnelCard : public QObject {
  Q_OBJECT
 private slots:
  // The card shows the address without its scheme but copies and encodes it
  // whole; the header names the local port, or "tunnel" without one.
  void tunnelCards_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("header");
    QTest::newRow("https") << "https://a1b2.ngrok-free.app"
                           << "http://localhost:3000"
                           << "a1b2.ngrok-free.app"
                           << "→ localhost:3000";
    QTest::newRow("http") << "http://a1b2.ngrok.io"
                          << "localhost:5173"
                          << "a1b2.ngrok.io"
                          << "→ localhost:5173";
    QTest::newRow("every scheme text goes") << "https://x.ngrok.app/?next=http://y"
                                            << "http://localhost:8080"
                                            << "x.ngrok.app/?next=y"
                                            << "→ localhost:8080";
    // A bare "3000" names no port, so the header ends in "tunnel" instead: "→ localhost:tunnel".
    QTest::newRow("no port") << "https://x.ngrok.app"
                             << "3000"
                             << "x.ngrok.app"
                             << "→ localhost:tunnel";
  }
  void tunnelCards() {
    QFETCH(QString, url);
    QFETCH(QString, local);
    QFETCH(QString, shown);
    QFETCH(QString, header);
    const TunnelCard c = tunnelCard(tunnel(url, local));
    QCOMPARE(c.url, url);
    QCOMPARE(c.shownURL, shown);
    QCOMPARE(c.header, header);
    // Every row expects "ngrok", whatever the URL.
    QCOMPARE(c.provider, QStringLiteral("ngrok"));
    QCOMPARE(c.openTooltip, "Open " + url);
  }

  // Only web addresses reach the browser.
  void openable_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opens");
    QTest::newRow("https") << "https://a1b2.ngrok-free.app" << true;
    QTest::newRow("http with port") << "http://a1b2.ngrok.io:8080/x" << true;
    QTest::newRow("tcp tunnel") << "tcp://0.tcp.ngrok.io:12345" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("other scheme") << "javascript:alert(1)" << false;
    // A scheme without a host, or a host with a space, fails although the scheme is https.
    QTest::newRow("scheme only") << "https://" << false;
    QTest::newRow("malformed") << "https://exa mple.com" << false;
    QTest::newRow("empty") << "" << false;
  }
  void openable() {
    QFETCH(QString, url);
    QFETCH(bool, opens);
    const auto u = openableURL(url);
    QCOMPARE(u.has_value(), opens);
    // An accepted URL must give back exactly the input text.
    if (u) QCOMPARE(u->toString(), url);
  }
};

QTEST_MAIN(TestTunnelCard)
#include "tst_tunnelcard.moc"
