#include "ui/FlowLayout.h"

#include <algorithm>
#include <limits>

FlowLayout::FlowLayout(QQuickItem *parent) : QQuickItem(parent) {}

// A row's extent is kept as the right edge of its last child rather than as
// "x - spacing": the two are equal on paper, but the subtraction can land one
// rounding step below the edge that placeSubviews() later compares against, and
// a layout given exactly its reported width would then wrap its last child.
QSizeF FlowLayout::sizeThatFits(const QList<QSizeF> &sizes, std::optional<qreal> proposedWidth,
                                qreal spacing) {
  const qreal maxWidth = proposedWidth.value_or(std::numeric_limits<qreal>::max());
  qreal x = 0, y = 0, rowHeight = 0, widest = 0, rowRight = 0;
  for (const QSizeF &size : sizes) {
    if (x > 0 && x + size.width() > maxWidth) {
      widest = std::max(widest, rowRight);
      y += rowHeight + spacing;
      x = 0;
      rowHeight = 0;
    }
    rowRight = x + size.width();
    x += size.width() + spacing;
    rowHeight = std::max(rowHeight, size.height());
  }
  return {std::min(std::max(widest, rowRight), maxWidth), y + rowHeight};
}

QList<QPointF> FlowLayout::placeSubviews(const QList<QSizeF> &sizes, const QRectF &bounds,
                                         qreal spacing) {
  QList<QPointF> positions;
  positions.reserve(sizes.size());
  qreal x = bounds.left(), y = bounds.top(), rowHeight = 0;
  for (const QSizeF &size : sizes) {
    if (x > bounds.left() && x + size.width() > bounds.right()) {
      x = bounds.left();
      y += rowHeight + spacing;
      rowHeight = 0;
    }
    positions.append({x, y});
    x += size.width() + spacing;
    rowHeight = std::max(rowHeight, size.height());
  }
  return positions;
}

void FlowLayout::setSpacing(qreal spacing) {
  if (m_spacing == spacing) return;
  m_spacing = spacing;
  emit spacingChanged();
  polish();
}

QList<QQuickItem *> FlowLayout::laidOutChildren() const {
  QList<QQuickItem *> items = childItems();
  // Hidden children take no room, as in the standard positioners.
  items.removeIf([](QQuickItem *item) { return !item->isVisible(); });
  return items;
}

void FlowLayout::itemChange(ItemChange change, const ItemChangeData &value) {
  if (change == ItemChildAddedChange) {
    QQuickItem *child = value.item;
    connect(child, &QQuickItem::widthChanged, this, &QQuickItem::polish);
    connect(child, &QQuickItem::heightChanged, this, &QQuickItem::polish);
    connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
    polish();
  } else if (change == ItemChildRemovedChange) {
    disconnect(value.item, nullptr, this, nullptr);
    polish();
  }
  QQuickItem::itemChange(change, value);
}

void FlowLayout::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
  if (newGeometry.size() != oldGeometry.size()) polish();
  QQuickItem::geometryChange(newGeometry, oldGeometry);
}

void FlowLayout::updatePolish() {
  const QList<QQuickItem *> items = laidOutChildren();
  QList<QSizeF> sizes;
  sizes.reserve(items.size());
  for (QQuickItem *item : items) sizes.append(item->size());

  setImplicitWidth(sizeThatFits(sizes, std::nullopt, m_spacing).width());
  const std::optional<qreal> proposed = widthValid() ? std::optional<qreal>(width()) : std::nullopt;
  setImplicitHeight(sizeThatFits(sizes, proposed, m_spacing).height());

  const QList<QPointF> positions = placeSubviews(sizes, QRectF(0, 0, width(), height()), m_spacing);
  for (qsizetype i = 0; i < items.size(); ++i) items[i]->setPosition(positions[i]);
}
