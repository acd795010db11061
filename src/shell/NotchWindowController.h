#pragma once

#include "shell/NotchMetrics.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QRegion>
#include <QTimer>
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
  Q_PROPERTY(QRectF sideRect READ sideRect NOTIFY sideRectChanged)
  // A compositing manager draws the window's translucency; without one the
  // window is clipped to what the view draws.
  Q_PROPERTY(bool composited READ composited NOTIFY compositedChanged)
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
  QRectF sideRect() const { return m_side.rect; }
  // The side indicator's rectangle and outline (a notch outline with the two
  // radii, or a capsule); an empty rectangle when it is hidden.
  Q_INVOKABLE void setSideShape(const QRectF &rect, qreal topRadius, qreal bottomRadius, bool capsule);
  bool composited() const { return !m_clipDrawing; }
  // Looks again for a compositing manager (one may start or stop at any time).
  Q_INVOKABLE void checkCompositor();

  // What the window takes clicks on (device pixels) and what it lets the
  // X server draw (logical pixels; only without a compositor): as applied now.
  QRegion inputRegion() const { return m_appliedInput; }
  QRegion drawnRegion() const { return m_appliedDrawn; }

  // The island's rectangle in window coordinates: top centre, islandSize big;
  // empty until the view first reports a size larger than 1 x 1.
  static QRectF islandRect(const QSizeF &windowSize, const QSizeF &islandSize);

 Q_SIGNALS:
  void islandSizeChanged();
  void sideRectChanged();
  void compositedChanged();
  void settingsRequested();

 private:
  struct SideShape {
    QRectF rect;
    qreal topRadius = 0;
    qreal bottomRadius = 0;
    bool capsule = false;
    bool operator==(const SideShape &) const = default;
  };
  void applyShape();
  void applyRegions(const QRegion &input, const QRegion &drawn);
  void applyWanted();

  QPointer<QScreen> m_screen;
  NotchMetrics m_metrics;
  std::unique_ptr<QQuickView> m_view;
  QSizeF m_islandSize;
  SideShape m_side;
  bool m_clipDrawing = false;
  // Wanted and applied regions: a region shrinks at once, and grows only
  // once the frame that draws the new outline is on screen, so the window
  // never takes clicks on, or shows, a part that is not drawn yet.
  QRegion m_wantedInput, m_wantedDrawn;
  QRegion m_appliedInput, m_appliedDrawn;
  bool m_growPending = false;
  QTimer m_growFallback;  // a change that renders no frame still lands
};
