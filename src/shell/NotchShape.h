#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The island's outline: outward-flaring top corners that meet the menu bar and
// rounded bottom corners. Both radii animate as a pair.
class NotchShape : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(qreal topCornerRadius MEMBER m_top NOTIFY shapeChanged)
  Q_PROPERTY(qreal bottomCornerRadius MEMBER m_bottom NOTIFY shapeChanged)
  Q_PROPERTY(QColor fillColor MEMBER m_fill NOTIFY shapeChanged)
  Q_PROPERTY(QColor strokeColor MEMBER m_stroke NOTIFY shapeChanged)
  Q_PROPERTY(qreal strokeWidth MEMBER m_strokeWidth NOTIFY shapeChanged)
 public:
  explicit NotchShape(QQuickItem *parent = nullptr);
  static QPainterPath path(const QRectF &rect, qreal topCornerRadius, qreal bottomCornerRadius);
  void paint(QPainter *painter) override;

 Q_SIGNALS:
  void shapeChanged();

 private:
  qreal m_top = 10;
  qreal m_bottom = 13;
  QColor m_fill = Qt::black;
  QColor m_stroke = Qt::transparent;
  qreal m_strokeWidth = 0;
};
