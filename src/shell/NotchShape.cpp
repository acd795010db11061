/*
 * Paints the island outline from a static path builder, which the window controller also uses for
 * its clip regions. Each property change emits shapeChanged, and that signal schedules a repaint.
 */
#include "shell/NotchShape.h"

#include <QPainter>
#include <algorithm>

NotchShape::NotchShape(QQuickItem *parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(this, &NotchShape::shapeChanged, this, [this] { update(); });
}

QPainterPath NotchShape::path(const QRectF &r, qreal topCornerRadius, qreal bottomCornerRadius) {
  // Both radii are capped at half the height so the corners cannot overlap; for example, height 20
  // with a top radius of 15 gives t = 10.
  const qreal t = std::min(r.height() / 2, topCornerRadius);
  const qreal b = std::min(r.height() / 2, bottomCornerRadius);
  QPainterPath p;
  p.moveTo(r.left(), r.top());
  // The flare bends from the rectangle's outer top corner inward by t, so the body spans
  // r.left()+t to r.right()-t.
  p.quadTo(r.left() + t, r.top(), r.left() + t, r.top() + t);
  p.lineTo(r.left() + t, r.bottom() - b);
  p.quadTo(r.left() + t, r.bottom(), r.left() + t + b, r.bottom());
  p.lineTo(r.right() - t - b, r.bottom());
  p.quadTo(r.right() - t, r.bottom(), r.right() - t, r.bottom() - b);
  p.lineTo(r.right() - t, r.top() + t);
  p.quadTo(r.right() - t, r.top(), r.right(), r.top());
  p.closeSubpath();
  return p;
}

void NotchShape::paint(QPainter *painter) {
  painter->setRenderHint(QPainter::Antialiasing);
  // The stroke is centred on the outline; inset by half its width so it stays visible.
  const qreal inset = m_strokeWidth / 2;
  // Only the bottom edge moves in; the top stays flush against the screen edge.
  const QPainterPath outline = path(QRectF(0, 0, width(), height()).adjusted(0, 0, 0, -inset),
                                    m_top, m_bottom);
  painter->fillPath(outline, m_fill);
  if (m_strokeWidth > 0 && m_stroke.alpha() > 0) painter->strokePath(outline, QPen(m_stroke, m_strokeWidth));
}
