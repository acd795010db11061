#include "ViewHarness.h"
#include "ViewTree.h"
#include "app/NotchViewModel.h"
#include "app/QmlModules.h"
#include "core/ThemeStore.h"
#include "ui/Sparkline.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTest>

namespace {
using ViewTree::texts;
using ViewTree::visibleNamed;

Tunnel tunnel(const QString &url, const QString &local) {
  Tunnel t;
  t.publicURL = url;
  t.localAddr = local;
  return t;
}

SpeedProgress progress(SpeedPhase phase, std::optional<double> ping, std::optional<double> down,
                       std::optional<double> up) {
  SpeedProgress p;
  p.phase = phase;
  p.latencyMs = ping;
  p.downloadMbps = down;
  p.uploadMbps = up;
  return p;
}

// The wanted texts that are not among the shown ones.
QStringList missing(const QStringList &shown, std::initializer_list<const char *> wanted) {
  QStringList out;
  for (const char *text : wanted)
    if (!shown.contains(QString::fromUtf8(text))) out << QString::fromUtf8(text);
  return out;
}
}  // namespace

// The network tab loads without QML warnings and shows each state of the model.
class TestNetworkTabView : public QObject {
  Q_OBJECT
  std::unique_ptr<NotchViewModel> m_model;
  std::unique_ptr<ViewHarness> m_view;
  QList<QUrl> m_opened;

  QQuickItem *root() { return m_view->root(); }
  QStringList shown() { return texts(root()); }

  QQuickItem *only(QQuickItem *under, const QString &name) {
    if (!under) return nullptr;
    const auto items = visibleNamed(under, name);
    return items.size() == 1 ? items[0] : nullptr;
  }

  void click(QQuickItem *item) {
    QVERIFY(item);
    // A grab runs the polish pass first: the column has placed a card that
    // just appeared, so the item's position is current.
    m_view->view()->grabWindow();
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_view->view(), Qt::LeftButton, {}, centre.toPoint());
  }

  // Download, upload and latency as the three metrics show them.
  QStringList figures() {
    QStringList out;
    for (const char *metric : {"downloadMetric", "uploadMetric", "latencyMetric"}) {
      QQuickItem *m = only(root(), metric);
      QQuickItem *figure = m ? only(m, "speedFigure") : nullptr;
      out << (figure ? figure->property("text").toString() : QStringLiteral("?"));
    }
    return out;
  }

  // The look of the copy button under a named item: "copy" or "copied".
  QString copyState(const QString &under) {
    QQuickItem *holder = only(root(), under);
    QQuickItem *button = holder ? only(holder, "copyButton") : nullptr;
    const QStringList label = button ? texts(button) : QStringList{};
    return label.isEmpty() ? QStringLiteral("?") : label.last();  // the word after the glyph
  }

 public slots:
  void opened(const QUrl &url) { m_opened << url; }

 private slots:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QmlModules::registerAll();
    // Opens end here instead of in a browser; a scheme the tab should never
    // open would show up too.
    for (const char *scheme : {"https", "http", "tcp", "file"})
      QDesktopServices::setUrlHandler(scheme, this, "opened");
  }

  void cleanupTestCase() {
    for (const char *scheme : {"https", "http", "tcp", "file"}) QDesktopServices::unsetUrlHandler(scheme);
  }

  void init() {
    // No endpoints: a run of the speed test fails every step without a request.
    // Opens and copies go through the model's desktop seams, wired here as in
    // the program (the clipboard) or written down (opens).
    NotchViewModel::Deps services;
    services.tunnels.openUrl = [this](const QUrl &url) { m_opened << url; };
    services.setClipboardText = [](const QString &text) { QGuiApplication::clipboard()->setText(text); };
    m_model = std::make_unique<NotchViewModel>(services);
    m_opened.clear();
    m_view = std::make_unique<ViewHarness>();
    m_view->view()->setResizeMode(QQuickView::SizeRootObjectToView);
    QVERIFY2(m_view->load("Network/NetworkTabView.qml", {{"model", QVariant::fromValue(m_model.get())}}, {510, 700}),
             qPrintable(m_view->problem()));
  }

  void cleanup() {
    QVERIFY2(m_view->warnings().isEmpty(), qPrintable(m_view->firstWarning()));
    m_view.reset();
    m_model.reset();
  }

  // A machine without any interface and without a public address yet.
  void offline() {
    const QStringList t = shown();
    const QStringList absent = missing(t, {"NETWORK", "No network connection", "public ip unavailable",
                                           "host", "SPEED TEST", "run", "measure your connection ↑"});
    QVERIFY2(absent.isEmpty(), qPrintable(absent.join(", ") + " not in " + t.join("|")));
    QVERIFY(t.contains(QSysInfo::machineHostName()));
    QVERIFY(!t.contains("INTERFACES"));
    QVERIFY(!t.contains("PUBLIC TUNNELS"));
    QVERIFY(!only(root(), "localCard"));
    QVERIFY(!only(root(), "publicSpinner"));
    QVERIFY(!only(root(), "speedRow"));
    // Top to bottom: header, no connection, public line, host, speed test.
    QVERIFY(t.indexOf("No network connection") < t.indexOf("public ip unavailable"));
    QVERIFY(t.indexOf("public ip unavailable") < t.indexOf("host"));
    QVERIFY(t.indexOf("host") < t.indexOf("SPEED TEST"));

    m_model->network()->setIsFetchingPublicIP(true);
    QTRY_VERIFY(shown().contains("fetching public ip…"));
    QVERIFY(only(root(), "publicSpinner"));
  }

  // The first interface on the local card, the others listed at the bottom.
  void addresses() {
    m_model->network()->setNetworkInterfaces({{"en0", "192.168.1.9"}, {"en1", "10.0.0.4"}, {"utun3", "100.64.0.2"}});
    m_model->network()->setPublicIP(QString("203.0.113.7"));
    QTRY_VERIFY(shown().contains("local ip · en0"));
    const QStringList t = shown();
    const QStringList absent = missing(t, {"192.168.1.9", "public ip", "203.0.113.7", "INTERFACES", "en1",
                                           "10.0.0.4", "utun3", "100.64.0.2"});
    QVERIFY2(absent.isEmpty(), qPrintable(absent.join(", ") + " not in " + t.join("|")));
    QVERIFY(!t.contains("No network connection"));
    QVERIFY(!t.contains("public ip unavailable"));
    QVERIFY(t.indexOf("SPEED TEST") < t.indexOf("INTERFACES"));
    QCOMPARE(visibleNamed(root(), "interfaceRow").size(), 2);
    QCOMPARE(copyState("localCard"), QStringLiteral("copy"));

    // Linux names longer than the column's 44 are not cut off.
    m_model->network()->setNetworkInterfaces(
        {{"en0", "192.168.1.9"}, {"docker0", "172.17.0.1"}, {"br-1a2b3c4d5e6f", "172.18.0.1"}});
    QTRY_VERIFY(shown().contains("br-1a2b3c4d5e6f"));
    const auto names = visibleNamed(root(), "interfaceName");
    QCOMPARE(names.size(), 2);
    for (QQuickItem *name : names)
      QVERIFY2(!name->property("truncated").toBool(), qPrintable(name->property("text").toString()));
    QCOMPARE(names[0]->width(), names[1]->width());

    // One interface: no section.
    m_model->network()->setNetworkInterfaces({{"en0", "192.168.1.9"}});
    QTRY_VERIFY(!shown().contains("INTERFACES"));
    QCOMPARE(visibleNamed(root(), "interfaceRow").size(), 0);
  }

  // A later copy takes the "copied" mark over at once and keeps it for its
  // own 1.2 s; the clipboard holds the text copied last.
  void onlyOneButtonShowsCopied() {
    m_model->network()->setNetworkInterfaces({{"en0", "192.168.1.9"}});
    m_model->network()->setPublicIP(QString("203.0.113.7"));
    QTRY_VERIFY(only(root(), "publicCard"));

    click(only(only(root(), "localCard"), "copyButton"));
    QTRY_COMPARE(copyState("localCard"), QStringLiteral("copied"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("192.168.1.9"));
    QCOMPARE(copyState("publicCard"), QStringLiteral("copy"));

    QTest::qWait(400);
    QElapsedTimer second;
    second.start();
    click(only(only(root(), "publicCard"), "copyButton"));
    QTRY_COMPARE(copyState("publicCard"), QStringLiteral("copied"));
    QCOMPARE(copyState("localCard"), QStringLiteral("copy"));
    QCOMPARE(shown().count("copied"), 1);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("203.0.113.7"));

    QTRY_COMPARE_WITH_TIMEOUT(copyState("publicCard"), QStringLiteral("copy"), 3000);
    QVERIFY2(second.elapsed() >= 1150, qPrintable(QString::number(second.elapsed())));
  }

  // A tunnel card: the QR code and copy of the full URL, the address shown
  // without its scheme, the open button handing only web addresses on.
  void tunnels() {
    m_model->tunnels()->setTunnels({tunnel("https://a1b2.ngrok-free.app", "http://localhost:3000"),
                         tunnel("tcp://0.tcp.ngrok.io:12345", "3000")});
    QTRY_COMPARE(visibleNamed(root(), "tunnelCard").size(), 2);
    const QStringList t = shown();
    const QStringList absent = missing(t, {"PUBLIC TUNNELS", "→ localhost:3000", "a1b2.ngrok-free.app",
                                           "ngrok", "→ localhost:tunnel", "tcp://0.tcp.ngrok.io:12345"});
    QVERIFY2(absent.isEmpty(), qPrintable(absent.join(", ") + " not in " + t.join("|")));
    QVERIFY(t.indexOf("public ip unavailable") < t.indexOf("PUBLIC TUNNELS"));
    QVERIFY(t.indexOf("a1b2.ngrok-free.app") < t.indexOf("host"));

    const auto cards = visibleNamed(root(), "tunnelCard");
    QQuickItem *qr = only(cards[0], "tunnelQR");
    QVERIFY(qr);
    QCOMPARE(qr->property("text").toString(), QStringLiteral("https://a1b2.ngrok-free.app"));

    click(only(cards[0], "copyButton"));
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("https://a1b2.ngrok-free.app"));
    QCOMPARE(shown().count("copied"), 1);

    click(only(cards[1], "tunnelOpenButton"));
    click(only(cards[0], "tunnelOpenButton"));
    QTRY_COMPARE(m_opened.size(), 1);
    QCOMPARE(m_opened[0], QUrl("https://a1b2.ngrok-free.app"));

    // A public URL that cannot be encoded leaves the card without its code.
    m_model->tunnels()->setTunnels({tunnel("https://" + QString(3000, u'a') + ".ngrok.app", "http://localhost:3000")});
    QTRY_COMPARE(visibleNamed(root(), "tunnelCard").size(), 1);
    QVERIFY(!only(visibleNamed(root(), "tunnelCard")[0], "tunnelQR"));
  }

  // The figures while a test runs and after it, with the graph of each stage.
  void speedTestStates() {
    const Palette palette = ThemeStore::shared().palette();
    m_model->network()->setSpeedTest(SpeedTestResult{18, 250.2, 40.4});
    QTRY_COMPARE(figures(), (QStringList{"250", "40", "18"}));
    QVERIFY(!shown().contains("measure your connection ↑"));

    // A run starts: the previous result gives way to three dashes at once,
    // the latency enlarged, the button busy.
    m_model->network()->setIsRunningSpeedTest(true);
    m_model->network()->setLiveSpeed(SpeedProgress{});
    m_model->network()->setDownloadSamples({});
    QTRY_COMPARE(figures(), (QStringList{"—", "—", "—"}));
    QVERIFY(shown().contains("testing…"));
    QVERIFY(only(root(), "runSpinner"));
    QVERIFY(!only(root(), "runSpeedTestButton")->isEnabled());
    QTRY_COMPARE(only(root(), "latencyMetric")->scale(), 1.06);
    QCOMPARE(only(root(), "downloadMetric")->scale(), 1.0);
    QVERIFY(!only(root(), "liveGraph"));

    // Downloading: 93.5 reads 94; the curve appears with the second sample.
    m_model->network()->setLiveSpeed(progress(SpeedPhase::download, 24.6, 93.5, std::nullopt));
    m_model->network()->setDownloadSamples({40});
    QTRY_COMPARE(figures(), (QStringList{"94", "—", "25"}));
    QTRY_COMPARE(only(root(), "downloadMetric")->scale(), 1.06);
    QVERIFY(!only(root(), "liveGraph"));
    m_model->network()->setDownloadSamples({40, 93.5});
    QTRY_VERIFY(only(root(), "liveGraph"));
    QCOMPARE(only(root(), "liveGraph")->property("color").value<QColor>(), palette.green());

    // Done, with a single upload sample: both legend entries, one curve drawn.
    m_model->network()->setLiveSpeed(progress(SpeedPhase::done, 24.6, 93.5, std::nullopt));
    m_model->network()->setUploadSamples({9});
    m_model->network()->setSpeedTest(SpeedTestResult::from(*m_model->network()->liveSpeed()));
    m_model->network()->setIsRunningSpeedTest(false);
    QTRY_VERIFY(only(root(), "resultGraph"));
    QCOMPARE(figures(), (QStringList{"94", "—", "25"}));
    QVERIFY(!only(root(), "liveGraph"));
    const QStringList t = shown();
    const QStringList absent = missing(t, {"run", "download", "upload"});
    QVERIFY2(absent.isEmpty(), qPrintable(absent.join(", ") + " not in " + t.join("|")));
    QVERIFY(!t.contains("testing…"));
    QVERIFY(only(root(), "runSpeedTestButton")->isEnabled());
    const QVariantList series = only(root(), "resultGraph")->property("series").toList();
    QCOMPARE(series.size(), 2);
    const auto first = series[0].value<SparkSeries>(), second = series[1].value<SparkSeries>();
    QCOMPARE(first.values, (QList<double>{40, 93.5}));
    QCOMPARE(first.color, palette.green());
    QCOMPARE(second.values, QList<double>{9});
    QCOMPARE(second.color, palette.cyan());
    QTRY_COMPARE(only(root(), "downloadMetric")->scale(), 1.0);
  }

  // The run button starts a real run; without any service to reach it fails
  // every step, and nothing it did not measure reads as a figure.
  void runButtonRunsATest() {
    click(only(root(), "runSpeedTestButton"));
    QVERIFY(m_model->network()->isRunningSpeedTest());
    QTRY_VERIFY(shown().contains("testing…"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_model->network()->isRunningSpeedTest(), 10000);
    QVERIFY(m_model->network()->speedTest().has_value());
    QTRY_VERIFY(shown().contains("run"));
    QCOMPARE(figures(), (QStringList{"—", "—", "—"}));
    QVERIFY(!only(root(), "resultGraph"));
  }
};

QTEST_MAIN(TestNetworkTabView)
#include "tst_networktabview.moc"
