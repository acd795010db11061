#include "app/QmlModules.h"
#include "ui/brand/BrandIcon.h"
#include "ui/brand/BrandLogos.h"
#include "ui/brand/SVGPath.h"
#include "servers/ServerRowRules.h"

#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <memory>

class TestBrandLogos : public QObject {
  Q_OBJECT
 private slots:
  void ids() {
    QCOMPARE(BrandLogos::ids(), (QStringList{"node", "docker", "python", "next", "expo", "git",
                                             "anthropic", "vite", "pnpm", "claude"}));
  }

  void marks_data() {
    QTest::addColumn<QString>("d");
    for (const QString &id : BrandLogos::ids())
      QTest::newRow(qPrintable(id)) << BrandLogos::byID(id).value_or(QString());
    QTest::newRow("claude figure") << BrandLogos::claudeMark();
  }
  // Every mark is read to its end (the reader silently stops at anything it
  // does not know) and fills the 24 x 24 box, or a frame it is fitted into.
  void marks() {
    QFETCH(QString, d);
    static const QRegularExpression known(QStringLiteral("^[Mm][MLHVCAZmlhvcaz0-9. -]*$"));
    QVERIFY2(known.match(d).hasMatch(), "only commands and numbers the reader knows");

    const QPainterPath path = SVGPath::build(d);
    QVERIFY(!path.isEmpty());
    int moves = 0;
    for (int i = 0; i < path.elementCount(); ++i) moves += path.elementAt(i).isMoveTo();
    QCOMPARE(moves, d.count(QRegularExpression(QStringLiteral("[Mm]"))));

    const QRectF box = path.boundingRect();
    QVERIFY2(QRectF(-0.01, -0.01, 24.02, 24.02).contains(box), qPrintable(QDebug::toString(box)));
    QVERIFY2(qMax(box.width(), box.height()) > 20, "the mark spans its box");

    const QRectF frame(3, 5, 16, 10);
    const QRectF fitted = BrandIcon::path(d, frame).boundingRect();
    QVERIFY2(frame.adjusted(-0.01, -0.01, 0.01, 0.01).contains(fitted),
             qPrintable(QDebug::toString(fitted)));
  }

  // Counters are holes under the non-zero rule: the Claude figure's eyes and
  // the hollow squares of pnpm.
  void holes_data() {
    QTest::addColumn<QString>("d");
    QTest::addColumn<QPointF>("filled");
    QTest::addColumn<QPointF>("hole");
    QTest::newRow("claude figure") << BrandLogos::claudeMark() << QPointF(12, 6) << QPointF(6.75, 9);
    QTest::newRow("pnpm") << *BrandLogos::byID("pnpm") << QPointF(1, 1) << QPointF(3.75, 3.75);
  }
  void holes() {
    QFETCH(QString, d);
    QFETCH(QPointF, filled);
    QFETCH(QPointF, hole);
    const QPainterPath path = SVGPath::build(d);
    QVERIFY(path.contains(filled));
    QVERIFY(!path.contains(hole));
  }

  void kindLogos_data() {
    QTest::addColumn<ServerKind>("kind");
    QTest::addColumn<QString>("id");
    QTest::newRow("vite") << ServerKind::vite << "vite";
    QTest::newRow("expo") << ServerKind::expo << "expo";
    QTest::newRow("next") << ServerKind::next << "next";
    QTest::newRow("node") << ServerKind::node << "node";
    QTest::newRow("python") << ServerKind::python << "python";
    QTest::newRow("docker") << ServerKind::docker << "docker";
    QTest::newRow("other") << ServerKind::other << "";
  }
  void kindLogos() {
    QFETCH(ServerKind, kind);
    QFETCH(QString, id);
    QCOMPARE(ServerRowRules::logoFor(kind).value_or(QString()), BrandLogos::byID(id).value_or(QString()));
    QVERIFY(id.isEmpty() || ServerRowRules::logoFor(kind));
  }

  void unknownIds() {
    QVERIFY(!BrandLogos::byID("rust"));
    QVERIFY(!BrandLogos::byID(""));
    QVERIFY(!BrandLogos::byID("Node"));  // ids are case-sensitive
    const BrandLogoTable table;
    QVERIFY(table.byID("rust").isNull());
  }

  // The item: `d` wins over `logo`, `available` reports whether anything will
  // be drawn, and the mark is painted in `color`, fitted and centred.
  void icon() {
    BrandIcon icon;
    QSignalSpy available(&icon, &BrandIcon::availableChanged);
    QVERIFY(!icon.available());

    icon.setLogo("git");
    QVERIFY(icon.available());
    icon.setLogo("rust");
    QVERIFY(!icon.available());
    QCOMPARE(available.count(), 2);

    icon.setD("M0 0H12V24H0z");  // the left half of the box
    QVERIFY(icon.available());
    icon.setLogo("git");
    QCOMPARE(available.count(), 3);

    icon.setSize(QSizeF(60, 40));  // scale 40/24, centred: x from 10 to 50
    icon.setColor(QColor(255, 0, 0));
    QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      QPainter painter(&image);
      icon.paint(&painter);
    }
    QCOMPARE(image.pixelColor(20, 20), QColor(255, 0, 0));
    QCOMPARE(image.pixelColor(5, 20).alpha(), 0);   // left of the centred box
    QCOMPARE(image.pixelColor(40, 20).alpha(), 0);  // the right half of the box
  }

  // How the views use it: a logo by id, or by server kind with a fallback.
  void qml() {
    QmlModules::registerAll();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
      import QtQuick
      import Orvane.Ui
      Item {
        property alias git: git
        property alias fallback: fallback
        property bool otherIsNull: BrandLogos.byID("rust") === null
        property string claude: BrandLogos.claudeMark
        BrandIcon { id: git; logo: "git"; width: 16; height: 16; color: "white" }
        BrandIcon { id: fallback; d: BrandLogos.byID("rust") ?? "" }
      })",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    QVERIFY(root->property("git").value<BrandIcon *>()->available());
    QVERIFY(!root->property("fallback").value<BrandIcon *>()->available());
    QVERIFY(root->property("otherIsNull").toBool());
    QCOMPARE(root->property("claude").toString(), BrandLogos::claudeMark());
  }
};

QTEST_MAIN(TestBrandLogos)
#include "tst_brandlogos.moc"
