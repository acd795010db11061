#pragma once

#include "shell/NotchMetrics.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <memory>

class PanelModel;
class QQmlEngine;
class QQuickView;
class QScreen;

// One borderless, always-on-top, override-redirect window of 720 x 520 at the
// top centre of one display, hosting the root view. Clicks outside the island
// rectangle that the view reports pass through to whatever is below.
class NotchWindowController : public QObject {
  Q_OBJECT
  Q_PROPERTY(QSizeF islandSize READ islandSize WRITE setIslandSize NOTIFY islandSizeChanged)
  // The side indicator's rectangle in window coordinates; empty when hidden.
  Q_PROPERTY(QRectF sideRect READ sideRect WRITE setSideRect NOTIFY sideRectChanged)
 public:
  static constexpr int kWidth = 720;
  static constexpr int kHeight = 520;
  // The island's outline radii, as the root view draws them.
  static constexpr qreal kTopRadius = 10;
  static constexpr qreal kBottomRadius = 13;

  NotchWindowController(PanelModel *model, QScreen *screen, QQmlEngine *engine,
                        QObject *parent = nullptr);
  ~NotchWindowController() override;

  void show();
  QQuickView *window() const { return m_view.get(); }
  QScreen *screen() const { return m_screen; }
  NotchMetrics metrics() const { return m_metrics; }
  QSizeF islandSize() const { return m_islandSize; }
  void setIslandSize(const QSizeF &size);
  QRectF sideRect() const { return m_sideRect; }
  void setSideRect(const QRectF &rect);

  // The island's rectangle in window coordinates: top centre, islandSize big;
  // empty until the view first reports a size larger than 1 x 1.
  static QRectF islandRect(const QSizeF &windowSize, const QSizeF &islandSize);

 Q_SIGNALS:
  void islandSizeChanged();
  void sideRectChanged();
  void settingsRequested();

 private:
  void applyShape();

  QPointer<QScreen> m_screen;
  NotchMetrics m_metrics;
  std::unique_ptr<QQuickView> m_view;
  QSizeF m_islandSize;
  QRectF m_sideRect;
  bool m_clipDrawing = false;
};
