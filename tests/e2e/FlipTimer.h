#pragma once

// Times each flip of the island (expanded or collapsed) to the first frame
// that window shows after it: what a person waits between the pointer
// arriving and the panel appearing. Follows the windows across rebuilds.
#include "shell/NotchHover.h"
#include "shell/NotchWindowController.h"
#include "shell/NotchWindowManager.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QQuickItem>
#include <QQuickView>

class FlipTimer : public QObject {
 public:
  explicit FlipTimer(NotchWindowManager *manager) : m_manager(manager) {
    m_clock.start();
    connect(manager, &NotchWindowManager::rebuilt, this, &FlipTimer::follow);
    follow();
  }

  // {"expand": [ms, ...], "collapse": [ms, ...]} since the last call.
  QJsonObject takeReport() {
    QMutexLocker lock(&m_mutex);
    QJsonObject report{{"expand", m_expand}, {"collapse", m_collapse}};
    m_expand = {};
    m_collapse = {};
    return report;
  }

 private:
  // Each rebuild brings new windows, so nothing is connected twice.
  void follow() {
    for (const auto &c : m_manager->controllers()) {
      QQuickView *view = c->window();
      auto *hover = view->rootObject() ? view->rootObject()->findChild<NotchHover *>() : nullptr;
      if (!hover) continue;
      connect(hover, &NotchHover::isExpandedChanged, this, [this, hover] {
        QMutexLocker lock(&m_mutex);
        m_pending = {m_clock.nsecsElapsed(), hover->isExpanded()};
      });
      // Emitted where the frame was rendered; the software renderer does that
      // on the GUI thread, a threaded one would not, hence the lock.
      connect(view, &QQuickWindow::frameSwapped, this, [this] {
        QMutexLocker lock(&m_mutex);
        if (m_pending.sinceNs < 0) return;
        const double ms = double(m_clock.nsecsElapsed() - m_pending.sinceNs) / 1e6;
        (m_pending.expanded ? m_expand : m_collapse).append(ms);
        m_pending.sinceNs = -1;
      }, Qt::DirectConnection);
    }
  }

  struct Pending {
    qint64 sinceNs = -1;
    bool expanded = false;
  };
  NotchWindowManager *m_manager;
  QElapsedTimer m_clock;
  QMutex m_mutex;
  Pending m_pending;
  QJsonArray m_expand, m_collapse;
};
