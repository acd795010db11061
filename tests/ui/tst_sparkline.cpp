/*
 * Tests sparkPath and the two sparkline items. The path rows compare the points sparkPath makes in
 * a 100 x 50 box. The scale rows check the top-of-graph rule for one series and for several. The
 * drawing tests paint each item into an image with render, then read the topmost painted row or
 * single pixel colours. The last test builds a DualSparkline from QML, which needs
 * QmlModules::registerAll to run before the component is created.
 */
#include "app/QmlModules.h"
#include "ui/SparkPath.h"
#include "ui/Sparkline.h"

#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

namespace {
using Points = QList<QPointF>;

// Flattens every path element, whether a move or a line, into one list of points, so an open line
// and a closed area can each be compared with a single QCOMPARE.
Points pointsOf(const QPainterPath &path) {
  Points out;
  for (int i = 0; i < path.elementCount(); ++i) out.append(path.elementAt(i));
  return out;
}

// Paints an item into a transparent image of its size.
template <typename Item>
QImage render(Item &item, int w, int h) {
  item.setSize(QSizeF(w, h));
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  item.paint(&p);
  return img;
}

// The topmost row holding any paint, or -1.
int topmostPaintedRow(const QImage &img) {
  // Scans rows from the top down, so the first pixel with any alpha gives the smallest painted y.
  // A fully transparent image falls through to -1.
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qAlpha(img.pixel(x, y)) > 0) return y;
  return -1;
}
}  // namespace

class TestSparkline : public QObject {
  Q_OBJECT
 private slots:
  void path_data() {
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<double>("maxV");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<Points>("expected");
    QTest::newRow("no samples") << QList<double>{} << 1.0 << true << Points{};
    QTest::newRow("one sample") << QList<double>{3} << 5.0 << true << Points{};
    // Samples spread evenly over the width: three samples sit at x 0, 50 and 100. The y value is
    // 50 - v / maxV * 50, so 0 gives 50, 10 gives 0 and 5 gives 25.
    QTest::newRow("line from edge to edge")
        << QList<double>{0, 10, 5} << 10.0 << false << Points{{0, 50}, {50, 0}, {100, 25}};
    // Closing adds the bottom-right corner and then the bottom-left corner after the last sample.
    QTest::newRow("closed down to the bottom corners")
        << QList<double>{0, 10, 5} << 10.0 << true << Points{{0, 50}, {50, 0}, {100, 25}, {100, 50}, {0, 50}};
    QTest::newRow("two samples span the width")
        << QList<double>{2, 2} << 4.0 << false << Points{{0, 25}, {100, 25}};
    QTest::newRow("a scale of zero draws nothing") << QList<double>{0, 0} << 0.0 << false << Points{};
  }
  void path() {
    QFETCH(QList<double>, values);
    QFETCH(double, maxV);
    QFETCH(bool, closed);
    QFETCH(Points, expected);
    QCOMPARE(pointsOf(sparkPath(values, QSizeF(100, 50), maxV, closed)), expected);
  }

  // The top of the graph is the largest sample, but never less than 1; the
  // dual graph takes it over all series, single samples included.
  void scale_data() {
    QTest::addColumn<QList<QList<double>>>("series");
    QTest::addColumn<double>("expected");
    QTest::newRow("nothing") << QList<QList<double>>{} << 1.0;
    QTest::newRow("small rates") << QList<QList<double>>{{0.2, 0.5}} << 1.0;
    QTest::newRow("exactly one") << QList<QList<double>>{{1.0, 0.4}} << 1.0;
    QTest::newRow("largest sample") << QList<QList<double>>{{3, 7, 2}} << 7.0;
    QTest::newRow("over all series") << QList<QList<double>>{{2, 5}, {9}} << 9.0;
    QTest::newRow("all series small") << QList<QList<double>>{{0.3}, {0.5, 0.2}} << 1.0;
  }
  void scale() {
    QFETCH(QList<QList<double>>, series);
    QFETCH(double, expected);
    QList<SparkSeries> all;
    for (const QList<double> &values : series) all.append({values, Qt::green});
    QCOMPARE(DualSparkline::scaleMax(all), expected);
    if (series.size() <= 1) QCOMPARE(Sparkline::scaleMax(series.value(0)), expected);
  }

  // Small rates stay in the lower half; a larger one reaches the top.
  void sparklineDraws() {
    Sparkline line;
    line.setColor(Qt::green);
    line.setValues({0.2, 0.5});
    // The largest sample, 0.5, is under 1, so the scale stays at 1. Then 0.5 lies halfway down the
    // 40-pixel image, at row 20, and the check allows one row above it.
    QVERIFY(topmostPaintedRow(render(line, 100, 40)) >= 19);
    line.setValues({2, 5, 3});
    // Here 5 is the scale, so the line reaches the top edge.
    QVERIFY(topmostPaintedRow(render(line, 100, 40)) <= 1);
    line.setValues({5});
    // A single sample makes an empty path, as in the path rows, so nothing is painted.
    QCOMPARE(topmostPaintedRow(render(line, 100, 40)), -1);
  }

  // Both series on one scale, the later on top; a single sample draws nothing
  // but still sets the scale.
  void dualDraws() {
    DualSparkline dual;
    dual.setSeriesList({{{4, 4}, Qt::green}, {{4, 4}, Qt::blue}});
    const QImage both = render(dual, 100, 40);
    const QRgb middle = both.pixel(50, 20);
    // Both series lie on the same line. The blue series is painted later, so it covers the green
    // one in the middle.
    QVERIFY(qBlue(middle) > qGreen(middle));

    dual.setSeriesList({{{2, 2}, Qt::green}, {{8}, Qt::blue}});
    const QImage scaled = render(dual, 100, 40);
    const int top = topmostPaintedRow(scaled);
    // The blue single sample sets the scale to 8. The green value 2 then sits at 40 - 2 / 8 * 40 =
    // 30.
    QVERIFY2(top >= 28 && top <= 31, qPrintable(QString::number(top)));  // 2 of 8: three quarters down
    // The blue series has only one sample, so it draws nothing below the green line.
    QCOMPARE(qBlue(scaled.pixel(50, 35)), 0);
  }

  // QML hands the series over as plain objects.
  void dualFromQml() {
    QmlModules::registerAll();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
      import QtQuick
      import Orvane.Ui
      DualSparkline {
        property list<real> down: [1, 2.5, 3]
        series: [{values: down, color: "#00ff00"}, {values: [0.5, 4], color: "cyan"}]
      })",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    const auto *dual = qobject_cast<DualSparkline *>(object.get());
    QVERIFY(dual);
    QCOMPARE(dual->seriesList(),
             (QList<SparkSeries>{{{1, 2.5, 3}, QColor("#00ff00")}, {{0.5, 4}, QColor("cyan")}}));
  }
};

QTEST_MAIN(TestSparkline)
#include "tst_sparkline.moc"
