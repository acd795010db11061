#include "ui/QRCode.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kZbar = QStringLiteral("/usr/bin/zbarimg");

// What a reader makes of the image, placed on a white card as the views do.
QString decode(const QImage &code, const QString &dir) {
  const int margin = std::max(8, code.width() / 10);
  QImage card(code.width() + 2 * margin, code.height() + 2 * margin, QImage::Format_RGB32);
  card.fill(Qt::white);
  QPainter(&card).drawImage(margin, margin, code);
  const QString file = dir + "/code.png";
  if (!card.save(file)) return "(not saved)";
  QProcess zbar;
  zbar.start(kZbar, {"-q", "--raw", file});
  if (!zbar.waitForFinished(20'000)) return "(zbarimg hung)";
  QByteArray out = zbar.readAllStandardOutput();
  if (out.endsWith('\n')) out.chop(1);
  return QString::fromUtf8(out);
}
}  // namespace

class TestQRCode : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    // The decoder comes with the test dependencies; without it these tests prove nothing.
    QVERIFY2(QFileInfo(kZbar).isExecutable(), "zbarimg missing: install zbar-tools (tools/install-deps)");
  }

  // The image holds the text: a reader gets it back, at the sizes the views
  // use too, and it is drawn in pure black and white only.
  void roundTrip_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    QTest::newRow("tunnel address") << "https://quiet-river-1234.ngrok-free.app" << 240;
    QTest::newRow("local address at the servers tab's size") << "http://192.168.1.20:5173" << 78;
    QTest::newRow("tunnel address at the network tab's size") << "https://ab12.ngrok.app" << 60;
    QTest::newRow("non-ASCII") << QString::fromUtf8("caf\u00e9 \u2615 na\u00efve") << 300;
    QTest::newRow("long address") << "https://example.com/" + QString(300, 'a') << 600;
  }
  void roundTrip() {
    QFETCH(QString, text);
    QFETCH(int, size);
    const QImage code = QRCode::image(text, size);
    QVERIFY(!code.isNull());
    QCOMPARE(code.size(), QSize(size, size));
    for (int y = 0; y < code.height(); ++y)
      for (int x = 0; x < code.width(); ++x) {
        const QRgb p = code.pixel(x, y);
        QVERIFY2(p == qRgb(0, 0, 0) || p == qRgb(255, 255, 255), "smoothed pixel");
      }
    QTemporaryDir dir;
    QCOMPARE(decode(code, dir.path()), text);
  }

  // Texts no symbol can hold, and sizes too small to draw one, give nothing.
  void impossible_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    QTest::newRow("empty text") << QString() << 100;
    QTest::newRow("too long for any symbol") << QString(3000, 'x') << 1000;
    QTest::newRow("less than a pixel per module") << "https://example.com" << 20;
  }
  void impossible() {
    QFETCH(QString, text);
    QFETCH(int, size);
    QVERIFY(QRCode::image(text, size).isNull());
  }

  // The item tells the view whether there is a code to show.
  void itemAvailability() {
    QRCodeItem item;
    QSignalSpy spy(&item, &QRCodeItem::availableChanged);
    QVERIFY(!item.available());
    item.setText("https://ab12.ngrok.app");
    QVERIFY(item.available());
    item.setText("https://cd34.ngrok.app");
    item.setText(QString(3000, 'x'));
    QVERIFY(!item.available());
    QCOMPARE(spy.count(), 2);

    // Painted, it reads back like the image.
    item.setText("https://ab12.ngrok.app");
    item.setSize(QSizeF(120, 120));
    QImage painted(120, 120, QImage::Format_RGB32);
    painted.fill(Qt::white);
    QPainter p(&painted);
    item.paint(&p);
    p.end();
    QTemporaryDir dir;
    QCOMPARE(decode(painted, dir.path()), QString("https://ab12.ngrok.app"));
  }
};

QTEST_MAIN(TestQRCode)
#include "tst_qrcode.moc"
