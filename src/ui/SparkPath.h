#pragma once

#include <QList>
#include <QPainterPath>
#include <QSizeF>

// The line of a sample list across a box: samples evenly spaced from the left
// edge to the right edge, 0 on the bottom edge and maxV on the top (y grows
// downwards). Closed, the figure runs down to the bottom corners so it can be
// filled as an area. Empty with fewer than two samples or a maxV that is not
// above 0.
QPainterPath sparkPath(const QList<double> &values, const QSizeF &size, double maxV, bool closed);
