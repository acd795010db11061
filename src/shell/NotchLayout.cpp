#include "shell/NotchLayout.h"

#include <algorithm>

qreal NotchLayout::earWidth(bool expanded, qreal notchWidth, qreal panelWidth) {
  return expanded ? (panelWidth - notchWidth) / 2 : kCollapsedEarWidth;
}

QSizeF NotchLayout::islandSize(bool expanded, qreal notchWidth, qreal notchHeight, qreal panelHeight,
                               qreal panelWidth) {
  const qreal barWidth = 2 * earWidth(expanded, notchWidth, panelWidth) + notchWidth;
  return expanded ? QSizeF(barWidth, notchHeight + panelHeight) : QSizeF(barWidth, notchHeight);
}

qreal NotchLayout::expandProgress(qreal islandWidth, qreal notchWidth, qreal panelWidth) {
  const qreal collapsed = 2 * kCollapsedEarWidth + notchWidth;
  if (panelWidth <= collapsed) return islandWidth > collapsed ? 1 : 0;
  return std::clamp((islandWidth - collapsed) / (panelWidth - collapsed), 0.0, 1.0);
}

qreal NotchLayout::earContentX(qreal progress, qreal earWidth, qreal contentWidth, qreal expandedWidth,
                               bool leftEar, qreal covered) {
  const qreal p = std::clamp(progress, 0.0, 1.0);
  const qreal centred = (earWidth - covered - contentWidth) / 2 + (leftEar ? covered : 0);
  const qreal outer = leftEar ? kExpandedEarMargin : earWidth - kExpandedEarMargin - expandedWidth;
  const qreal x = centred + (outer - centred) * p;
  // Never past the island's edge (a left ear's outer edge is at 0, a right
  // ear's at earWidth) nor under the badge; too wide for what is left, it
  // moves towards the camera instead.
  return leftEar ? std::max(x, covered) : std::min(x, earWidth - covered - contentWidth);
}

bool NotchLayout::labelFits(qreal contentX, qreal contentWidth, qreal labelWidth, qreal earWidth) {
  return contentX + contentWidth + kLabelSpacing + labelWidth <= earWidth + 0.5;
}

qreal NotchLayout::panelScale(QSizeF island, qreal notchHeight, qreal panelHeight, qreal panelWidth) {
  // Open, the panel keeps its size while its own content grows or shrinks.
  if (panelWidth <= 0 || panelHeight <= 0 || island.width() >= panelWidth) return 1;
  const qreal s = std::min(island.width() / panelWidth, (island.height() - notchHeight) / panelHeight);
  return std::clamp(s, 0.0, 1.0);
}
