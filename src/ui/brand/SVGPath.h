#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QStringView>

// A small reader of SVG path data for the built-in brand marks. It understands
// M, L, H, V, C, A and Z (upper case absolute, lower case relative); any other
// command letter is skipped and parsing stops at its arguments. Malformed data
// never fails: parsing stops, or a bad number reads as 0, and the path built so
// far is returned. The result is filled with the non-zero winding rule.
namespace SVGPath {

QPainterPath build(QStringView d);

// Appends an elliptical arc from `from` to `to` as a polyline (the endpoint to
// centre conversion of SVG): max(2, |sweep| / 22.5°) straight segments. A zero
// radius or an arc that ends where it starts is a straight line.
void addArc(QPainterPath &path, QPointF from, QPointF to, qreal rx, qreal ry, qreal rotationDeg,
            bool largeArc, bool sweep);

}  // namespace SVGPath
