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
 public:
  static constexpr qreal kPanelWidth = 550;
  static constexpr qreal kCollapsedEarWidth = 100;
  // Stand-in height of the expanded panel until its tabs are built.
  static constexpr qreal kPlaceholderPanelHeight = 300;

  qreal panelWidth() const { return kPanelWidth; }
  qreal collapsedEarWidth() const { return kCollapsedEarWidth; }

  // Width of one ear of the status bar: 100 collapsed, half of what the panel
  // leaves beside the camera when expanded.
  Q_INVOKABLE static qreal earWidth(bool expanded, qreal notchWidth, qreal panelWidth = kPanelWidth);
  // The island: the status bar (two ears and the camera gap, notch-high) and,
  // while expanded, the panel below it.
  Q_INVOKABLE static QSizeF islandSize(bool expanded, qreal notchWidth, qreal notchHeight,
                                       qreal panelHeight = kPlaceholderPanelHeight,
                                       qreal panelWidth = kPanelWidth);
};
