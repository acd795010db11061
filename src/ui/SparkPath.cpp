/*
 * Builds the polyline, or the closed area under it, that the sparkline items stroke and fill.
 */
#include "ui/SparkPath.h"

QPainterPath sparkPath(const QList<double> &values, const QSizeF &size, double maxV, bool closed) {
  QPainterPath path;
  const qsizetype n = values.size();
  // A scale of 0 (or NaN) would put every point at infinity.
  if (n < 2 || !(maxV > 0)) return path;
  const double w = size.width(), h = size.height();
  const double step = w / double(n - 1);
  // Example: three values across width 100 give a step of 50, so x runs 0, 50, 100, and a value
  // equal to maxV lands at y 0.
  auto point = [&](qsizetype i) { return QPointF(step * double(i), h * (1.0 - values[i] / maxV)); };
  path.moveTo(point(0));
  for (qsizetype i = 1; i < n; ++i) path.lineTo(point(i));
  if (closed) {
    path.lineTo(w, h);
    path.lineTo(0, h);
    path.closeSubpath();
  }
  return path;
}
