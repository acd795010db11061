/*
 * Data-driven QTest cases pass path strings to SVGPath::build and compare a text dump of the
 * resulting QPainterPath with the expected string; arc rows instead check the vertex count, a
 * middle vertex and the end point. The dump helper turns the elements into letters and coordinates
 * so that a whole path compares as one string, and near allows for small floating error. The fit
 * rows pass a 24 by 24 outline through BrandIcon::path and check its bounding box and one inner
 * vertex. Every built path is expected to use the winding fill rule.
 */
#include "ui/brand/BrandIcon.h"
#include "ui/brand/SVGPath.h"

#include <QTest>
#include <cmath>

namespace {

// "M0 0 L10 -2 C..." : one letter per element, curve data folded into its curve.
QString dump(const QPainterPath &path) {
  QStringList parts;
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    // Ten significant digits keep small float error out of the strings, and large values print in
    // exponent form, e.g. 1e100 dumps as "1e+100".
    const QString xy = QString::number(e.x, 'g', 10) + u' ' + QString::number(e.y, 'g', 10);
    switch (e.type) {
      case QPainterPath::MoveToElement: parts << u'M' + xy; break;
      case QPainterPath::LineToElement: parts << u'L' + xy; break;
      case QPainterPath::CurveToElement: parts << u'C' + xy; break;
      // A curve's two trailing data elements are appended to the part its CurveToElement started,
      // so "C2 1 3 2 4 4" holds both control points and the end together.
      case QPainterPath::CurveToDataElement: parts.last() += u' ' + xy; break;
    }
  }
  return parts.join(u' ');
}

bool near(QPointF a, QPointF b, qreal tolerance = 1e-4) {
  // Each axis is compared on its own with an absolute tolerance.
  return std::abs(a.x() - b.x()) < tolerance && std::abs(a.y() - b.y()) < tolerance;
}

}  // namespace

class TestSVGPath : public QObject {
  Q_OBJECT
 private slots:
  void build_data() {
    QTest::addColumn<QString>("d");
    QTest::addColumn<QString>("expected");
    QTest::newRow("compact") << "M0 0L10 0" << "M0 0 L10 0";
    QTest::newRow("comma and blank") << "M0,0 L10 0" << "M0 0 L10 0";
    QTest::newRow("implicit line after move") << "M 0 0 10 0" << "M0 0 L10 0";
    // Extra pairs after a relative move are relative lines: m1 1 puts the pen at (1, 1), then 2 2
    // is added to reach (3, 3).
    QTest::newRow("relative move, relative implicit line") << "m1 1 2 2" << "M1 1 L3 3";
    QTest::newRow("closed square") << "M0 0h5v5h-5z" << "M0 0 L5 0 L5 5 L0 5 L0 0";
    QTest::newRow("absolute H and V") << "M1 1H4V6" << "M1 1 L4 1 L4 6";
    // "1e1" reads as 10, and the minus that follows starts the next number, -2.
    QTest::newRow("exponent, then a signed number") << "M0 0L1e1-2" << "M0 0 L10 -2";
    QTest::newRow("second dot starts a number") << "M.5.5L1.5.5" << "M0.5 0.5 L1.5 0.5";
    QTest::newRow("signs and separators") << "M+1\t+2\r\n,L-1-2" << "M1 2 L-1 -2";
    QTest::newRow("repeated lines") << "M0 0L1 1 2 2l1 0 1 0" << "M0 0 L1 1 L2 2 L3 2 L4 2";
    QTest::newRow("relative cubic pairs from the segment start")
        << "M1 1c1 0 2 1 3 3 1 0 1 1 0 1" << "M1 1 C2 1 3 2 4 4 C5 4 5 5 4 5";
    QTest::newRow("relative after close starts at the subpath start")
        << "M2 2h3v3zl1 1" << "M2 2 L5 2 L5 5 L2 2 M2 2 L3 3";
    QTest::newRow("relative move after close") << "M2 2h3zm1 1h1" << "M2 2 L5 2 L2 2 M3 3 L4 3";
    // Quadratic curves are not supported: the letter is skipped and its
    // numbers end the parse.
    QTest::newRow("quadratic stops the parse") << "M0 0 Q1 1 2 2 L5 5" << "M0 0";
    QTest::newRow("unknown letter without numbers is skipped") << "M0 0 X L1 1" << "M0 0 L1 1";
  }
  void build() {
    QFETCH(QString, d);
    QFETCH(QString, expected);
    const QPainterPath path = SVGPath::build(d);
    QCOMPARE(dump(path), expected);
    // Whatever the input, the fill rule is winding.
    QCOMPARE(path.fillRule(), Qt::WindingFill);
  }

  // Bad data ends in a partial path or a number read as 0, never in a hang,
  // a crash or a non-finite point.
  void malformed_data() {
    QTest::addColumn<QString>("d");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("separators only") << " ,\n\t\r" << "";
    QTest::newRow("starts with a number") << "10 10 L5 5" << "";
    QTest::newRow("lone command") << "M" << "M0 0";
    QTest::newRow("missing coordinate") << "M1" << "M1 0";
    QTest::newRow("truncated cubic") << "M0 0C1 2 3" << "M0 0 C1 2 3 0 0 0";
    QTest::newRow("lone sign") << "M- 5" << "M0 5";
    QTest::newRow("dangling exponent") << "M0 0L10e 5" << "M0 0 L0 5";
    QTest::newRow("two exponents") << "M0 0L1e2e3 5" << "M0 0 L0 5";
    QTest::newRow("out of range") << "M1e999 1" << "M0 1";
    QTest::newRow("digits of another script") << QString::fromUtf8("M0 0L\u0663 5") << "M0 0 L0 5";
    QTest::newRow("stray symbol") << "M1 1L2 2#L3 3" << "M1 1 L2 2";
    // The L to 1e200 is dropped, so the relative l1 1 that follows counts from (0, 0) and gives
    // (1, 1).
    QTest::newRow("point out of drawing range dropped") << "M0 0L1e200 0l1 1" << "M0 0 L1 1";
    QTest::newRow("overflowing relative points dropped")
        << "M0 0l1e100 0l1e308 0l1e308 0v1" << "M0 0 L1e+100 0 L1e+100 1";
    // Radii that overflow leave only a straight line to the arc's end point.
    QTest::newRow("arc radii that overflow") << "M0 0A1e300 1e300 0 0 1 10 10" << "M0 0 L10 10";
  }
  void malformed() {
    QFETCH(QString, d);
    QFETCH(QString, expected);
    const QPainterPath path = SVGPath::build(d);
    if (expected.isEmpty())
      QVERIFY2(path.isEmpty(), qPrintable(dump(path)));
    else
      QCOMPARE(dump(path), expected);
  }

  // Arcs are polylines of max(2, |sweep| / 22.5°) segments on the ellipse
  // through both ends; `mid` is the vertex after half of the segments.
  void arc_data() {
    QTest::addColumn<QString>("d");
    QTest::addColumn<int>("segments");
    QTest::addColumn<QPointF>("mid");
    QTest::addColumn<QPointF>("end");
    // h is 10 · sin 45°, the offset of the vertex halfway along a 90° arc of radius 10.
    const qreal h = 10 * std::sqrt(0.5);  // 7.071...
    QTest::newRow("quarter, sweep") << "M0 0A10 10 0 0 1 10 10" << 4 << QPointF(h, 10 - h)
                                    << QPointF(10, 10);
    QTest::newRow("quarter, against the sweep") << "M0 0A10 10 0 0 0 10 10" << 4
                                                << QPointF(10 - h, h) << QPointF(10, 10);
    // The long way round turns 270°, which at 22.5° per segment is 12 segments; the middle vertex,
    // index 6, lies 135° along the arc around the centre (10, 0).
    QTest::newRow("large arc") << "M0 0A10 10 0 1 1 10 10" << 12 << QPointF(10 + h, -h)
                               << QPointF(10, 10);
    QTest::newRow("relative end point") << "M5 5a10 10 0 0 1 10 10" << 4
                                        << QPointF(5 + h, 15 - h) << QPointF(15, 15);
    // A 10° sweep is less than one 22.5° step, so the minimum of two segments applies, and the
    // middle vertex sits at 5° on the circle of radius 10 about the origin.
    QTest::newRow("ten degrees") << "M10 0A10 10 0 0 1 9.84807753 1.73648178" << 2
                                 << QPointF(9.96194698, 0.87155743)
                                 << QPointF(9.84807753, 1.73648178);
    // Radius 1 cannot span 10: it grows to 5, a half circle.
    QTest::newRow("radii scaled up") << "M0 0A1 1 0 0 1 10 0" << 8 << QPointF(5, -5)
                                     << QPointF(10, 0);
    QTest::newRow("negative radii taken as positive") << "M0 0A-10 -10 0 0 1 10 10" << 4
                                                      << QPointF(h, 10 - h) << QPointF(10, 10);
    // With one segment the single LineTo is both the middle and the end vertex, since half = (1 +
    // 1) / 2 = 1.
    QTest::newRow("zero radius is a line") << "M0 0A0 5 0 0 1 10 10" << 1 << QPointF(10, 10)
                                           << QPointF(10, 10);
  }
  void arc() {
    QFETCH(QString, d);
    QFETCH(int, segments);
    QFETCH(QPointF, mid);
    QFETCH(QPointF, end);
    const QPainterPath path = SVGPath::build(d);
    // The arc is the MoveTo plus one LineTo per segment, with no curve elements.
    QCOMPARE(path.elementCount(), segments + 1);
    for (int i = 1; i <= segments; ++i) QCOMPARE(path.elementAt(i).type, QPainterPath::LineToElement);
    // Vertex 0 is the move, so the vertex after half of the segments is at (segments + 1) / 2 in
    // integer division: 4 segments give index 2, and 12 give 6.
    const int half = (segments + 1) / 2;
    QVERIFY2(near(path.elementAt(half), mid), qPrintable(dump(path)));
    QVERIFY2(near(path.elementAt(segments), end), qPrintable(dump(path)));
  }

  // The flags are plain numbers: any non-zero value is true, and they need
  // separators like every other number.
  void arcFlagsAreNumbers() {
    // The flags 2 and -1 must give exactly the same elements as 1 and 1.
    QCOMPARE(dump(SVGPath::build(u"M0 0A10 10 0 2 -1 10 10")),
             dump(SVGPath::build(u"M0 0A10 10 0 1 1 10 10")));
  }

  // An ellipse turned by 90° is the same as one with its radii swapped.
  void arcRotation() {
    const QPainterPath turned = SVGPath::build(u"M0 0A10 5 90 0 1 6 8");
    const QPainterPath swapped = SVGPath::build(u"M0 0A5 10 0 0 1 6 8");
    // The counts are checked first so that the loop below compares matching vertices.
    QCOMPARE(turned.elementCount(), swapped.elementCount());
    for (int i = 0; i < turned.elementCount(); ++i)
      QVERIFY2(near(turned.elementAt(i), swapped.elementAt(i)), qPrintable(dump(turned)));
  }

  // The 24 x 24 box scaled uniformly to the frame's smaller side and centred.
  void fit_data() {
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<QRectF>("expected");
    QTest::newRow("12 x 12: half size") << QRectF(0, 0, 12, 12) << QRectF(0, 0, 12, 12);
    // The smaller side, 20, gives a scale of 20/24; the 20-wide box is centred in 30 with (30 −
    // 20) / 2 = 5 on the left.
    QTest::newRow("30 x 20: centred horizontally") << QRectF(0, 0, 30, 20) << QRectF(5, 0, 20, 20);
    QTest::newRow("20 x 30: centred vertically") << QRectF(0, 0, 20, 30) << QRectF(0, 5, 20, 20);
    QTest::newRow("offset frame") << QRectF(10, 20, 48, 48) << QRectF(10, 20, 48, 48);
    QTest::newRow("empty frame") << QRectF(0, 0, 0, 10) << QRectF();
    QTest::newRow("inverted frame") << QRectF(0, 0, -12, -12) << QRectF();
  }
  void fit() {
    QFETCH(QRectF, frame);
    QFETCH(QRectF, expected);
    // The whole box and a 1 x 1 square at (6, 6) within it.
    const QPainterPath path = BrandIcon::path(QStringLiteral("M0 0H24V24H0zM6 6h1v1h-1z"), frame);
    QCOMPARE(path.boundingRect(), expected);
    // Empty and inverted frames give an empty path, so there is no vertex to check.
    if (expected.isEmpty()) return;
    const qreal s = expected.width() / 24;
    // Element 5 is the inner square's move to (6, 6), coming after the outer square's move, three
    // lines and closing line; in the 30 x 20 frame it maps to (5 + 6 · 20/24, 6 · 20/24) = (10,
    // 5).
    QCOMPARE(QPointF(path.elementAt(5)), QPointF(expected.left() + 6 * s, expected.top() + 6 * s));
    QCOMPARE(path.fillRule(), Qt::WindingFill);
  }
};

QTEST_GUILESS_MAIN(TestSVGPath)
#include "tst_svgpath.moc"
