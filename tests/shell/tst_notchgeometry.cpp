/*
 * Checks the geometry behind the notch island: measuring the physical notch, reading its height
 * from a device tree, choosing which screens to show, the outline path, the island's rectangle and
 * size, where ear content sits while the island expands, the progress values derived from its
 * animated size, and the spring that drives the animation. Most tests are tables of inputs and
 * expected numbers passed to static or free functions, so each row reads as a worked example. Only
 * the device-tree test touches the file system, through a temporary directory used as the root
 * path.
 */
#include "shell/NotchLayout.h"
#include "shell/NotchMetrics.h"
#include "shell/NotchShape.h"
#include "shell/NotchWindowController.h"
#include "ui/Spring.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

class TestNotchGeometry : public QObject {
  Q_OBJECT
 private slots:
  void measure_data() {
    QTest::addColumn<double>("inset");
    QTest::addColumn<QVariant>("left");
    QTest::addColumn<QVariant>("right");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<bool>("notch");
    // With a zero inset there is no notch, and the default 200 x 32 box is used.
    QTest::newRow("no notch: fallback") << 0.0 << QVariant() << QVariant() << 200.0 << 32.0 << false;
    // Both side areas are known on a 1512-wide screen, so the camera width is 1512 - 650 - 650 =
    // 212, and the inset 37 gives the height.
    QTest::newRow("notch, areas known") << 37.0 << QVariant(650.0) << QVariant(650.0) << 212.0 << 37.0 << true;
    // Here 1512 - 700 - 752 = 60, which is too narrow. The width falls back to 200, while the
    // notch flag and the height stay.
    QTest::newRow("camera gap 60 or less") << 37.0 << QVariant(700.0) << QVariant(752.0) << 200.0 << 37.0 << true;
    // With one area unknown the width cannot be derived, so it falls back to 200.
    QTest::newRow("one area missing") << 37.0 << QVariant(650.0) << QVariant() << 200.0 << 37.0 << true;
  }
  void measure() {
    QFETCH(double, inset);
    QFETCH(QVariant, left);
    QFETCH(QVariant, right);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(bool, notch);
    // An invalid QVariant in the table becomes nullopt, that is, a missing area.
    auto opt = [](const QVariant &v) { return v.isValid() ? std::optional<double>(v.toDouble()) : std::nullopt; };
    const NotchMetrics m = NotchMetrics::measure(inset, 1512, opt(left), opt(right));
    QCOMPARE(m.width, width);
    QCOMPARE(m.height, height);
    QCOMPARE(m.hasPhysicalNotch, notch);
  }

  void asahiHeightFromDeviceTree() {
    QTemporaryDir root;
    QDir(root.path()).mkpath("proc/device-tree/chosen/framebuffer@0");
    auto write = [&](const QString &rel, const QByteArray &bytes) {
      QFile f(root.filePath(rel));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(bytes);
    };
    QByteArray cell(4, 0);
    // Device-tree cells are 32-bit big-endian, so 74 is written in that byte order.
    qToBigEndian<quint32>(74, cell.data());
    write("proc/device-tree/chosen/framebuffer@0/apple,notch-height", cell);
    write("proc/cmdline", "quiet splash\n");
    // The height counts only when the kernel command line has appledrm.show_notch=1. Otherwise the
    // result is empty.
    QVERIFY(!asahiNotchHeight(root.path(), 2));  // notch rows hidden: no notch
    write("proc/cmdline", "quiet appledrm.show_notch=1 splash\n");
    // 74 device pixels at scale 2 give 37.
    QCOMPARE(asahiNotchHeight(root.path(), 2).value_or(-1), 37.0);
    // A root without these files gives no height rather than an error.
    QVERIFY(!asahiNotchHeight(root.path() + "/missing", 2));
  }

  void screensToShow_data() {
    QTest::addColumn<QList<double>>("insets");
    QTest::addColumn<int>("primary");
    QTest::addColumn<bool>("all");
    QTest::addColumn<QList<int>>("expected");
    // In builtin mode only the screen with a non-zero inset is chosen, here index 1.
    QTest::newRow("builtin: the one with a notch") << QList<double>{0, 37, 0} << 0 << false << QList<int>{1};
    // When no screen has a notch, the primary index is used.
    QTest::newRow("builtin: externals only, the primary") << QList<double>{0, 0} << 1 << false << QList<int>{1};
    // A primary of -1 means there is none, so the first screen is taken.
    QTest::newRow("builtin: no primary, the first") << QList<double>{0, 0} << -1 << false << QList<int>{0};
    QTest::newRow("all: every display") << QList<double>{0, 37, 0} << 0 << true << QList<int>{0, 1, 2};
    QTest::newRow("no displays") << QList<double>{} << -1 << false << QList<int>{};
  }
  void screensToShow() {
    QFETCH(QList<double>, insets);
    QFETCH(int, primary);
    QFETCH(bool, all);
    QFETCH(QList<int>, expected);
    QList<ScreenInfo> screens;
    // Only the inset matters for the choice; every screen gets the same name.
    for (double inset : insets) screens.append({"DP", inset});
    QCOMPARE(::screensToShow(screens, primary, all ? DisplayChoice::all : DisplayChoice::builtin), expected);
  }

  // The radii never exceed half the height: 16 high with radii 10 and 13 uses 8 for both.
  void shapeClampsRadii() {
    const QPainterPath p = NotchShape::path(QRectF(0, 0, 100, 16), 10, 13);
    // Quadratic curves become cubics: element 3 ends the top-left flare at (t, t).
    QCOMPARE(QPointF(p.elementAt(3)), QPointF(8, 8));
    const QPainterPath q = NotchShape::path(QRectF(0, 0, 400, 32), 10, 13);
    // The outline spans exactly the rect it was given, flares included.
    QCOMPARE(q.boundingRect(), QRectF(0, 0, 400, 32));
    QVERIFY(q.contains(QPointF(200, 31)));
    QVERIFY(!q.contains(QPointF(2, 30)));  // the body is inset by the top radius
  }

  void islandRect() {
    // A zero size and a 1 x 40 island both give an empty rect.
    QCOMPARE(NotchWindowController::islandRect({720, 520}, {0, 0}), QRectF());
    QCOMPARE(NotchWindowController::islandRect({720, 520}, {1, 40}), QRectF());
    // The island is centred across the top of the 720 x 520 window: (720 - 400) / 2 = 160.
    QCOMPARE(NotchWindowController::islandRect({720, 520}, {400, 32}), QRectF(160, 0, 400, 32));
  }

  // The ear's content, centred in what a side badge leaves while collapsed and
  // at the outer margin expanded, never crosses the island's edge.
  void earContent_data() {
    QTest::addColumn<double>("progress");
    QTest::addColumn<double>("earWidth");
    QTest::addColumn<double>("content");
    QTest::addColumn<double>("expanded");
    QTest::addColumn<bool>("left");
    QTest::addColumn<double>("covered");
    QTest::addColumn<double>("x");
    // Collapsed and uncovered, 40-wide content is centred in the 100-wide ear: (100 - 40) / 2 =
    // 30.
    QTest::newRow("left collapsed") << 0.0 << 100.0 << 40.0 << 40.0 << true << 0.0 << 30.0;
    // A 30-wide badge on the left leaves 70 beside it, so x = 30 + (70 - 40) / 2 = 45.
    QTest::newRow("left beside a badge") << 0.0 << 100.0 << 40.0 << 40.0 << true << 30.0 << 45.0;
    // On the right the badge takes the outer 30, so the content is centred in the first 70: (70 -
    // 40) / 2 = 15.
    QTest::newRow("right beside a badge") << 0.0 << 100.0 << 40.0 << 40.0 << false << 30.0 << 15.0;
    QTest::newRow("left expanded") << 1.0 << 175.0 << 40.0 << 100.0 << true << 0.0 << 18.0;
    // Expanded on the right, the 100-wide content keeps the same 18 margin from the outer edge:
    // 175 - 100 - 18 = 57.
    QTest::newRow("right expanded, label after") << 1.0 << 175.0 << 40.0 << 100.0 << false << 0.0 << 57.0;
    // At 0.5 the ear is 137.5 wide. The centred position (137.5 - 40) / 2 = 48.75 and the expanded
    // one 137.5 - 100 - 18 = 19.5 average to 34.125.
    QTest::newRow("right half way") << 0.5 << 137.5 << 40.0 << 100.0 << false << 0.0 << 34.125;
    // Progress above 1 is clamped and gives the same 18 as full expansion.
    QTest::newRow("overshoot reads expanded") << 1.2 << 175.0 << 40.0 << 100.0 << true << 0.0 << 18.0;
    // 75 does not fit in the 70 the badge leaves, so the content is pushed against the badge and
    // overflows toward the camera: 30..105 on the left, and on the right 70 - 75 = -5.
    QTest::newRow("wider than the badge leaves: moves to the camera") << 0.0 << 100.0 << 75.0 << 75.0 << true << 30.0 << 30.0;
    QTest::newRow("right, wider than the badge leaves") << 0.0 << 100.0 << 75.0 << 75.0 << false << 30.0 << -5.0;
    // With no badge, content wider than the ear starts at the left ear's outer edge, at 0. On the
    // right it ends at the outer edge, so x = 100 - 120 = -20.
    QTest::newRow("left, wider than the ear: spills to the camera") << 0.0 << 100.0 << 120.0 << 120.0 << true << 0.0 << 0.0;
    QTest::newRow("right, wider than the ear: spills to the camera") << 0.0 << 100.0 << 120.0 << 120.0 << false << 0.0 << -20.0;
  }
  void earContent() {
    QFETCH(double, progress);
    QFETCH(double, earWidth);
    QFETCH(double, content);
    QFETCH(double, expanded);
    QFETCH(bool, left);
    QFETCH(double, covered);
    QFETCH(double, x);
    QCOMPARE(NotchLayout::earContentX(progress, earWidth, content, expanded, left, covered), x);
  }

  // What follows the island's width and height frame by frame.
  void followsTheIsland() {
    // For a 200-wide notch the island runs from 400 wide collapsed to 550 expanded, so 475 gives
    // (475 - 400) / 150 = 0.5. Widths outside that range are clamped, as 570 and 390 show.
    QCOMPARE(NotchLayout::expandProgress(400, 200), 0.0);
    QCOMPARE(NotchLayout::expandProgress(475, 200), 0.5);
    QCOMPARE(NotchLayout::expandProgress(570, 200), 1.0);  // the spring's overshoot
    QCOMPARE(NotchLayout::expandProgress(390, 200), 0.0);
    // The same content and label fit in a 175-wide ear but not in a 110-wide one.
    QVERIFY(NotchLayout::labelFits(18, 40, 60, 175));
    QVERIFY(!NotchLayout::labelFits(18, 40, 60, 110));
    // Height progress runs from 32 to 32 + 300 = 332, so 182 is half way and 340 still gives 1.
    QCOMPARE(NotchLayout::panelScale({400, 32}, 32, 300), 0.0);
    QCOMPARE(NotchLayout::panelScale({475, 182}, 32, 300), 0.5);  // the height is shorter
    QCOMPARE(NotchLayout::panelScale({550, 332}, 32, 300), 1.0);
    QCOMPARE(NotchLayout::panelScale({560, 340}, 32, 300), 1.0);
    QCOMPARE(NotchLayout::panelScale({550, 200}, 32, 300), 1.0);  // open, its content grew
  }

  void islandSize() {
    // Collapsed ears of 100 on each side of the 200 notch make 400. Expanded ears of 175 make 200
    // + 2 x 175 = 550, and the 300 panel adds to the 32 height: 332.
    QCOMPARE(NotchLayout::islandSize(false, 200, 32), QSizeF(400, 32));
    QCOMPARE(NotchLayout::earWidth(true, 200), 175.0);
    QCOMPARE(NotchLayout::islandSize(true, 200, 32, 300), QSizeF(550, 332));
  }

  // The spring settles (|1 - x| < 0.001) and overshoots as its damping says.
  void spring() {
    const Spring s = Motion::kIsland;
    // At t = response the value is already within 2% of the target.
    QVERIFY(std::abs(s.value(s.response) - 1) < 0.02);
    // This is the usual underdamped overshoot, exp(-pi * zeta / sqrt(1 - zeta^2)) with zeta the
    // damping ratio. It is defined only for damping below 1.
    const double expected = std::exp(-M_PI * s.damping / std::sqrt(1 - s.damping * s.damping));
    QVERIFY(std::abs(s.overshoot() - expected) < 1e-9);
    const double settle = s.settleSeconds();
    QVERIFY(settle > 0.3 && settle < 1.0);
    // Sampling every 10 ms for a second after settleSeconds checks that the value stays inside the
    // 0.001 band.
    for (double t = settle; t < settle + 1; t += 0.01) QVERIFY(std::abs(1 - s.value(t)) < 0.001);
    // valueForProgress maps the end points 0 and 1 onto themselves exactly.
    QCOMPARE(Motion::spring().valueForProgress(0), 0.0);
    QCOMPARE(Motion::spring().valueForProgress(1), 1.0);
  }
};

QTEST_MAIN(TestNotchGeometry)
#include "tst_notchgeometry.moc"
