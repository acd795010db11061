#pragma once

#include <QObject>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

// Sizes of the island, shared by the root view and the window's click-through.
class NotchLayout : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(qreal panelWidth READ panelWidth CONSTANT)
  Q_PROPERTY(qreal collapsedEarWidth READ collapsedEarWidth CONSTANT)
  Q_PROPERTY(qreal labelSpacing READ labelSpacing CONSTANT)
 public:
  static constexpr qreal kPanelWidth = 550;
  static constexpr qreal kCollapsedEarWidth = 100;
  // Stand-in height of the expanded panel until its tabs are built.
  static constexpr qreal kPlaceholderPanelHeight = 300;

  qreal panelWidth() const { return kPanelWidth; }
  qreal collapsedEarWidth() const { return kCollapsedEarWidth; }
  qreal labelSpacing() const { return kLabelSpacing; }

  // Width of one ear of the status bar: 100 collapsed, half of what the panel
  // leaves beside the camera when expanded.
  Q_INVOKABLE static qreal earWidth(bool expanded, qreal notchWidth, qreal panelWidth = kPanelWidth);
  // The island: the status bar (two ears and the camera gap, notch-high) and,
  // while expanded, the panel below it.
  Q_INVOKABLE static QSizeF islandSize(bool expanded, qreal notchWidth, qreal notchHeight,
                                       qreal panelHeight = kPlaceholderPanelHeight,
                                       qreal panelWidth = kPanelWidth);

  // The content follows the island's outline frame by frame, so nothing is
  // revealed or cut by the growing clip:

  // How far the island has grown, read off its animated width: 0 collapsed,
  // 1 expanded, clamped (the spring's overshoot reads 1).
  Q_INVOKABLE static qreal expandProgress(qreal islandWidth, qreal notchWidth, qreal panelWidth = kPanelWidth);
  // x of an ear's content (logo, figure, suffix) inside an ear earWidth wide:
  // centred in the part the side badge leaves uncovered (covered points on the
  // ear's outer side) while collapsed, 18 from the outer edge expanded, where
  // the right ear's trailing edge holds the label too (expandedWidth). In
  // between it moves with progress and never leaves the ear.
  Q_INVOKABLE static qreal earContentX(qreal progress, qreal earWidth, qreal contentWidth, qreal expandedWidth,
                                       bool leftEar, qreal covered = 0);
  // The label follows the content (5 apart) only where it fits inside the ear.
  Q_INVOKABLE static bool labelFits(qreal contentX, qreal contentWidth, qreal labelWidth, qreal earWidth);
  // The panel below the status row scales with the island from its top
  // centre, so its text is never cut by the island's edge: the largest scale
  // at which panelWidth x panelHeight fits the room the island has below the
  // row. Once the island is at its full width, 1 (a row unfolding inside the
  // open panel grows the island, not the panel's scale).
  Q_INVOKABLE static qreal panelScale(QSizeF island, qreal notchHeight, qreal panelHeight,
                                      qreal panelWidth = kPanelWidth);
  static constexpr qreal kExpandedEarMargin = 18;
  static constexpr qreal kLabelSpacing = 5;
};
