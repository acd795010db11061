/*
 * Draws one brand mark. setD and setLogo rebuild the path in the 24 x 24 box, while setColor only
 * repaints. paint then fits the stored path to the item's current size.
 */
#include "ui/brand/BrandIcon.h"

#include "ui/brand/BrandLogos.h"
#include "ui/brand/SVGPath.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>

namespace {
constexpr qreal kBox = 24;  // the side of the box the path data is drawn in
}

BrandIcon::BrandIcon(QQuickItem *parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  setImplicitSize(kBox, kBox);
}

QPainterPath BrandIcon::fit(const QPainterPath &path, const QRectF &rect) {
  // Example: a 48 x 32 rect gives s = 32 / 24, a 32-wide box, dx = 8 and dy = 0.
  const qreal s = std::min(rect.width(), rect.height()) / kBox;
  // A zero or negative side would collapse or mirror the mark.
  if (!(s > 0)) return {};
  const qreal dx = rect.left() + (rect.width() - kBox * s) / 2;
  const qreal dy = rect.top() + (rect.height() - kBox * s) / 2;
  return QTransform(s, 0, 0, s, dx, dy).map(path);
}

QPainterPath BrandIcon::path(const QString &d, const QRectF &rect) {
  return fit(SVGPath::build(d), rect);
}

void BrandIcon::setD(const QString &d) {
  if (m_d == d) return;
  m_d = d;
  emit dChanged();
  rebuild();
}

void BrandIcon::setLogo(const QString &logo) {
  if (m_logo == logo) return;
  m_logo = logo;
  emit logoChanged();
  rebuild();
}

void BrandIcon::setColor(const QColor &color) {
  if (m_color == color) return;
  m_color = color;
  emit colorChanged();
  update();
}

void BrandIcon::rebuild() {
  // Read before the path is replaced, so availableChanged fires only when emptiness actually
  // flips.
  const bool wasAvailable = available();
  // An unknown logo id yields empty data and so an empty path.
  const QString data = !m_d.isEmpty() ? m_d : BrandLogos::byID(m_logo).value_or(QString());
  m_path = SVGPath::build(data);
  if (available() != wasAvailable) emit availableChanged();
  update();
}

void BrandIcon::paint(QPainter *painter) {
  if (m_path.isEmpty()) return;
  painter->setRenderHint(QPainter::Antialiasing);
  // The path is fitted on each paint, so a resize needs no rebuild.
  painter->fillPath(fit(m_path, QRectF(0, 0, width(), height())), m_color);
}
