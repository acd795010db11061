#pragma once

#include <QList>
#include <QPointF>
#include <QQuickItem>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>
#include <optional>

// Places its visible children left to right at their own size and starts a new
// row when the next child would pass the right edge. A child wider than the
// whole width gets a row of its own and is not shrunk.
//
// In QML the children keep the width and height they give themselves (by
// default their implicit size). With a width set (anchors, a layout or an
// explicit value) the rows wrap at it and implicitHeight follows; without one,
// implicitWidth is the width of a single row.
class FlowLayout : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
 public:
  explicit FlowLayout(QQuickItem *parent = nullptr);

  // The size the children need within `proposedWidth` (no limit when absent).
  // No children: 0 x 0.
  static QSizeF sizeThatFits(const QList<QSizeF> &sizes, std::optional<qreal> proposedWidth,
                             qreal spacing);
  // The top-left corner of each child, in order, within `bounds`.
  static QList<QPointF> placeSubviews(const QList<QSizeF> &sizes, const QRectF &bounds, qreal spacing);

  qreal spacing() const { return m_spacing; }
  void setSpacing(qreal spacing);

 Q_SIGNALS:
  void spacingChanged();

 protected:
  void itemChange(ItemChange change, const ItemChangeData &value) override;
  void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
  void updatePolish() override;

 private:
  QList<QQuickItem *> laidOutChildren() const;

  qreal m_spacing = 0;
};
