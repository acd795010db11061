/*
 * Paints sample series as antialiased sparklines in painted Quick items. Sparkline draws its own
 * values at a 15% fill. DualSparkline takes its series from QML as typed values or plain
 * JavaScript objects, scales all of them against one shared maximum so their heights compare, and
 * draws each at a 10% fill. Each setter repaints only when the value actually changed.
 */
#include "ui/Sparkline.h"

#include "ui/SparkPath.h"

#include <QPainter>
#include <QVariantMap>
#include <algorithm>

namespace {
// The area at fillOpacity, then the line over it.
void drawSeries(QPainter *painter, const QList<double> &values, const QColor &color, const QSizeF &size,
                double maxV, qreal fillOpacity) {
  if (values.size() < 2) return;
  QColor fill = color;
  // The fill multiplies the colour's own alpha, so a half-transparent colour at 0.15 fills at
  // 0.075.
  fill.setAlphaF(float(color.alphaF() * fillOpacity));
  painter->fillPath(sparkPath(values, size, maxV, true), fill);
  QPen pen(color, 1.5, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
  painter->strokePath(sparkPath(values, size, maxV, false), pen);
}

// With the floor of 1.0 that both items pass, empty or all-zero data still gives a scale above 0,
// which sparkPath needs.
double largest(const QList<double> &values, double floor) {
  for (double v : values) floor = std::max(floor, v);
  return floor;
}
}  // namespace

Sparkline::Sparkline(QQuickItem *parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

double Sparkline::scaleMax(const QList<double> &values) { return largest(values, 1.0); }

void Sparkline::setValues(const QList<double> &values) {
  if (m_values == values) return;
  m_values = values;
  Q_EMIT valuesChanged();
  update();
}

void Sparkline::setColor(const QColor &color) {
  if (m_color == color) return;
  m_color = color;
  Q_EMIT colorChanged();
  update();
}

void Sparkline::paint(QPainter *painter) {
  painter->setRenderHint(QPainter::Antialiasing);
  drawSeries(painter, m_values, m_color, size(), scaleMax(m_values), 0.15);
}

DualSparkline::DualSparkline(QQuickItem *parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

double DualSparkline::scaleMax(const QList<SparkSeries> &series) {
  double maxV = 1.0;
  for (const SparkSeries &s : series) maxV = largest(s.values, maxV);
  return maxV;
}

QVariantList DualSparkline::series() const {
  QVariantList out;
  for (const SparkSeries &s : m_series) out.append(QVariant::fromValue(s));
  return out;
}

void DualSparkline::setSeries(const QVariantList &series) {
  QList<SparkSeries> parsed;
  for (const QVariant &entry : series) {
    // Only a variant that really holds a SparkSeries is taken as one; anything else, even a
    // convertible one, goes through the map path.
    if (entry.canConvert<SparkSeries>() && entry.metaType() == QMetaType::fromType<SparkSeries>()) {
      parsed.append(entry.value<SparkSeries>());
      continue;
    }
    // A JavaScript object {values: [...], color: "..."}.
    const QVariantMap map = entry.toMap();
    SparkSeries s;
    for (const QVariant &v : map.value(QStringLiteral("values")).toList()) s.values.append(v.toDouble());
    s.color = map.value(QStringLiteral("color")).value<QColor>();
    parsed.append(s);
  }
  setSeriesList(parsed);
}

void DualSparkline::setSeriesList(const QList<SparkSeries> &series) {
  if (m_series == series) return;
  m_series = series;
  Q_EMIT seriesChanged();
  update();
}

void DualSparkline::paint(QPainter *painter) {
  painter->setRenderHint(QPainter::Antialiasing);
  const double maxV = scaleMax(m_series);
  // Later series are drawn over earlier ones.
  for (const SparkSeries &s : m_series) drawSeries(painter, s.values, s.color, size(), maxV, 0.1);
}
