/*
 * Drives the island's hover state with two single-shot timers. Entering stops both timers, hides
 * the second ear and expands. Leaving arms the collapse timer; when it fires, the island collapses
 * and the reappear timer starts. That timer shows the ear again only if the island is still
 * collapsed. openSettings takes the same collapse path, but at once.
 */
#include "shell/NotchHover.h"

#include "shell/PanelModel.h"

NotchHover::NotchHover(QObject *parent) : QObject(parent) {
  m_collapseTask.setSingleShot(true);
  m_collapseTask.setInterval(kCollapseDelayMs);
  connect(&m_collapseTask, &QTimer::timeout, this, [this] {
    setExpanded(false);
    scheduleSecondEarReappear();
  });
  m_reappearTask.setSingleShot(true);
  m_reappearTask.setInterval(kReappearDelayMs);
  connect(&m_reappearTask, &QTimer::timeout, this, [this] {
    if (!m_expanded) setSecondEarVisible(true);
  });
}

void NotchHover::setModel(PanelModel *model) {
  if (m_model == model) return;
  m_model = model;
  Q_EMIT modelChanged();
}

void NotchHover::handleHover(bool hovering) {
  if (hovering) {
    m_collapseTask.stop();
    m_reappearTask.stop();
    setSecondEarVisible(false);
    setExpanded(true);
  } else {
    m_collapseTask.start();  // restarting cancels a pending collapse
  }
}

void NotchHover::scheduleSecondEarReappear() { m_reappearTask.start(); }

void NotchHover::openSettings() {
  m_collapseTask.stop();
  setExpanded(false);
  scheduleSecondEarReappear();
  Q_EMIT settingsRequested();
}

void NotchHover::setExpanded(bool expanded) {
  if (m_expanded != expanded) {
    m_expanded = expanded;
    Q_EMIT isExpandedChanged();
  }
  // Forwarded on every call, even when the flag did not change, so a repeated hover re-sends true
  // to the model.
  if (m_model) m_model->setExpanded(expanded);
}

void NotchHover::setSecondEarVisible(bool visible) {
  if (m_secondEarVisible == visible) return;
  m_secondEarVisible = visible;
  Q_EMIT secondEarVisibleChanged();
}
