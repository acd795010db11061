#pragma once

// Looks at every frame each notch window puts on screen, as it is swapped,
// for the three faults a moving island can show:
//   cut       a text that crosses the island's edge (revealed or cut by the
//             growing clip instead of moving with the outline);
//   emptyBox  the side indicator drawn without its content, or half
//             transparent where no compositor can blend it (a black box);
//   undrawn   a part of the window's input region or drawn (X) region that
//             the frame does not draw: the island and the side indicator.
// It also notes, per frame, whether the island was open and where the side
// indicator was, so a test can follow its slide.
#include "shell/NotchHover.h"
#include "shell/NotchWindowController.h"
#include "shell/NotchWindowManager.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickView>
#include <QRegion>

class FrameProbe : public QObject {
 public:
  explicit FrameProbe(NotchWindowManager *manager) : m_manager(manager) {
    connect(manager, &NotchWindowManager::rebuilt, this, &FrameProbe::follow);
    follow();
  }

  // {"frames": n, "cut": [...], "emptyBox": [...], "undrawn": [...],
  //  "side": [[expanded, x, y, w, h, opacity], ...]} since the last call.
  QJsonObject takeReport() {
    QJsonObject report{{"frames", m_frames}, {"cut", m_cut}, {"emptyBox", m_emptyBox},
                       {"undrawn", m_undrawn}, {"side", m_side}};
    m_frames = 0;
    m_cut = m_emptyBox = m_undrawn = m_side = {};
    return report;
  }

 private:
  void follow() {
    for (const auto &c : m_manager->controllers()) {
      NotchWindowController *controller = c.get();
      // Direct: the controller's own (queued) reaction to the frame comes after.
      connect(controller->window(), &QQuickWindow::frameSwapped, this,
              [this, controller] { look(controller); }, Qt::DirectConnection);
    }
  }

  static qreal shownOpacity(QQuickItem *item) {
    qreal o = 1;
    for (QQuickItem *i = item; i; i = i->parentItem()) {
      if (!i->isVisible()) return 0;
      o *= i->opacity();
    }
    return o;
  }

  // The part of item that its clipping ancestors below `stop` leave.
  static QRectF visiblePart(QQuickItem *item, QQuickItem *stop) {
    QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    for (QQuickItem *i = item->parentItem(); i && i != stop; i = i->parentItem())
      if (i->clip()) r &= i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
    return r;
  }

  void findCuts(QQuickItem *root, QQuickItem *island, const QRectF &islandRect) {
    for (QQuickItem *item : root->childItems()) {
      if (!item->isVisible()) continue;
      if (item->inherits("QQuickText") && !item->property("text").toString().isEmpty() &&
          shownOpacity(item) > 0.1) {
        const QRectF r = visiblePart(item, island);
        if (!r.isEmpty() && r.intersects(islandRect) && !islandRect.adjusted(-0.5, -0.5, 0.5, 0.5).contains(r))
          m_cut.append(QStringLiteral("%1 at %2,%3 %4x%5 against the island %6x%7")
                           .arg(item->property("text").toString())
                           .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                           .arg(islandRect.width()).arg(islandRect.height()));
      }
      findCuts(item, island, islandRect);
    }
  }

  // Whether the side indicator shows any of its content.
  static bool hasContent(QQuickItem *root) {
    for (QQuickItem *item : root->childItems()) {
      if (!item->isVisible() || item->opacity() <= 0) continue;
      const bool leaf = item->inherits("QQuickText") || item->metaObject()->className() == QByteArray("BrandIcon");
      if (leaf && item->width() > 0 && item->height() > 0) return true;
      if (hasContent(item)) return true;
    }
    return false;
  }

  void look(NotchWindowController *controller) {
    QQuickItem *root = controller->window()->rootObject();
    auto *island = root ? root->findChild<QQuickItem *>(QStringLiteral("island")) : nullptr;
    auto *hover = root ? root->findChild<NotchHover *>() : nullptr;
    if (!island || !hover) return;
    ++m_frames;
    const QRectF islandRect = island->mapRectToScene(QRectF(0, 0, island->width(), island->height()));
    findCuts(island, island, islandRect);

    QRegion drawn(islandRect.toAlignedRect());
    for (const QString &name : {QStringLiteral("topEar"), QStringLiteral("behindEar")}) {
      auto *slot = root->findChild<QQuickItem *>(name);
      const qreal opacity = slot ? shownOpacity(slot) : 0;
      if (opacity <= 0) continue;
      const QRectF r = slot->mapRectToScene(QRectF(0, 0, slot->width(), slot->height()));
      drawn += r.toAlignedRect();
      m_side.append(QJsonArray{hover->isExpanded(), r.x(), r.y(), r.width(), r.height(), opacity});
      if (!hasContent(slot) || (!controller->composited() && opacity < 1))
        m_emptyBox.append(QStringLiteral("%1 at %2,%3 opacity %4").arg(name).arg(r.x()).arg(r.y()).arg(opacity));
    }
    // Xvfb draws at one device pixel per point.
    const auto outside = [&drawn](const QRegion &region) { return region.subtracted(drawn); };
    if (const QRegion extra = outside(controller->inputRegion()); !extra.isEmpty())
      m_undrawn.append(QStringLiteral("input %1,%2 %3x%4").arg(extra.boundingRect().x()).arg(extra.boundingRect().y())
                           .arg(extra.boundingRect().width()).arg(extra.boundingRect().height()));
    if (const QRegion extra = outside(controller->drawnRegion()); !extra.isEmpty())
      m_undrawn.append(QStringLiteral("mask %1,%2 %3x%4").arg(extra.boundingRect().x()).arg(extra.boundingRect().y())
                           .arg(extra.boundingRect().width()).arg(extra.boundingRect().height()));
  }

  NotchWindowManager *m_manager;
  int m_frames = 0;
  QJsonArray m_cut, m_emptyBox, m_undrawn, m_side;
};
