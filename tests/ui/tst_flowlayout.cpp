#include "app/QmlModules.h"
#include "ui/FlowLayout.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>

using Sizes = QList<QSizeF>;
using Points = QList<QPointF>;

class TestFlowLayout : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QmlModules::registerAll();
  }

  // Both operations over the same children: where they go within `width`, and
  // the size they report for that width.
  void layout_data() {
    QTest::addColumn<Sizes>("sizes");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<qreal>("spacing");
    QTest::addColumn<Points>("positions");
    QTest::addColumn<QSizeF>("size");
    QTest::newRow("two fit, the third wraps")
        << Sizes{{40, 10}, {40, 10}, {40, 10}} << 100.0 << 6.0
        << Points{{0, 0}, {46, 0}, {0, 16}} << QSizeF(86, 26);
    QTest::newRow("empty") << Sizes{} << 100.0 << 6.0 << Points{} << QSizeF(0, 0);
    QTest::newRow("exact fit stays on the row")
        << Sizes{{40, 10}, {40, 10}} << 86.0 << 6.0 << Points{{0, 0}, {46, 0}} << QSizeF(86, 10);
    QTest::newRow("row height is the tallest child")
        << Sizes{{20, 10}, {20, 30}, {20, 5}} << 45.0 << 5.0
        << Points{{0, 0}, {25, 0}, {0, 35}} << QSizeF(45, 40);
    // Wider than the whole width: a row of its own, not shrunk; the reported
    // width stays within the proposal.
    QTest::newRow("oversized child between others")
        << Sizes{{30, 10}, {150, 20}, {30, 10}} << 100.0 << 6.0
        << Points{{0, 0}, {0, 16}, {0, 42}} << QSizeF(100, 52);
    QTest::newRow("oversized first child") << Sizes{{150, 10}} << 100.0 << 6.0 << Points{{0, 0}}
                                           << QSizeF(100, 10);
    QTest::newRow("no spacing") << Sizes{{50, 10}, {50, 10}, {50, 10}} << 100.0 << 0.0
                                << Points{{0, 0}, {50, 0}, {0, 10}} << QSizeF(100, 20);
  }
  void layout() {
    QFETCH(Sizes, sizes);
    QFETCH(qreal, width);
    QFETCH(qreal, spacing);
    QFETCH(Points, positions);
    QFETCH(QSizeF, size);
    QCOMPARE(FlowLayout::placeSubviews(sizes, QRectF(0, 0, width, 1000), spacing), positions);
    QCOMPARE(FlowLayout::sizeThatFits(sizes, width, spacing), size);
  }

  void boundsOrigin() {
    const Sizes sizes{{40, 10}, {40, 10}, {40, 10}};
    QCOMPARE(FlowLayout::placeSubviews(sizes, QRectF(10, 20, 100, 50), 6),
             (Points{{10, 20}, {56, 20}, {10, 36}}));
  }

  void noProposedWidthIsOneRow() {
    const Sizes sizes{{40, 10}, {40, 12}, {40, 10}};
    QCOMPARE(FlowLayout::sizeThatFits(sizes, std::nullopt, 6), QSizeF(132, 12));
  }

  // A layout given exactly the width it asked for keeps its single row. With
  // these widths "x - spacing" comes out one rounding step short of the last
  // child's right edge, and the last child would wrap.
  void reportedWidthHoldsTheRow() {
    const Sizes sizes{{54.7, 10}, {49.8, 10}, {46.7, 10}};
    const qreal spacing = 8.3;
    const qreal width = FlowLayout::sizeThatFits(sizes, std::nullopt, spacing).width();
    const Points positions = FlowLayout::placeSubviews(sizes, QRectF(0, 0, width, 10), spacing);
    for (const QPointF &p : positions) QCOMPARE(p.y(), 0.0);
    QCOMPARE(FlowLayout::sizeThatFits(sizes, width, spacing).height(), 10.0);
  }

  // The QML item: children placed at their own size, re-laid out when a child
  // changes size or visibility, or when the item's width changes.
  void item() {
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
      import QtQuick
      import Orvane.Ui
      FlowLayout {
        width: 100
        spacing: 6
        Rectangle { width: 40; height: 10 }
        Rectangle { width: 40; height: 10 }
        Rectangle { implicitWidth: 40; implicitHeight: 10 }
      })",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto *flow = qobject_cast<FlowLayout *>(object.get());
    QVERIFY(flow);

    QQuickWindow window;
    window.resize(300, 200);
    flow->setParentItem(window.contentItem());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QList<QQuickItem *> c = flow->childItems();
    QCOMPARE(c.size(), 3);
    auto positions = [&] { return Points{c[0]->position(), c[1]->position(), c[2]->position()}; };
    QTRY_COMPARE(positions(), (Points{{0, 0}, {46, 0}, {0, 16}}));
    QCOMPARE(flow->implicitHeight(), 26.0);
    QCOMPARE(flow->implicitWidth(), 132.0);

    c[0]->setWidth(60);
    QTRY_COMPARE(positions(), (Points{{0, 0}, {0, 16}, {46, 16}}));

    c[1]->setVisible(false);
    QTRY_COMPARE(c[2]->position(), QPointF(0, 16));  // 66 + 40 > 100
    c[0]->setWidth(40);
    QTRY_COMPARE(c[2]->position(), QPointF(46, 0));
    QCOMPARE(flow->implicitHeight(), 10.0);

    c[1]->setVisible(true);
    flow->setWidth(200);
    QTRY_COMPARE(positions(), (Points{{0, 0}, {46, 0}, {92, 0}}));
    QCOMPARE(flow->implicitHeight(), 10.0);

    flow->setSpacing(60);  // 0, 100, then 200 + 40 > 200
    QTRY_COMPARE(positions(), (Points{{0, 0}, {100, 0}, {0, 70}}));
  }
};

QTEST_MAIN(TestFlowLayout)
#include "tst_flowlayout.moc"
