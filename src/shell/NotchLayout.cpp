#include "shell/NotchLayout.h"

qreal NotchLayout::earWidth(bool expanded, qreal notchWidth, qreal panelWidth) {
  return expanded ? (panelWidth - notchWidth) / 2 : kCollapsedEarWidth;
}

QSizeF NotchLayout::islandSize(bool expanded, qreal notchWidth, qreal notchHeight, qreal panelHeight,
                               qreal panelWidth) {
  const qreal barWidth = 2 * earWidth(expanded, notchWidth, panelWidth) + notchWidth;
  return expanded ? QSizeF(barWidth, notchHeight + panelHeight) : QSizeF(barWidth, notchHeight);
}
