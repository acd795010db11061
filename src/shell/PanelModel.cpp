/*
 * Stores both keep-awake values before signalling and signals only those that changed, so either
 * handler reads both new values.
 */
#include "shell/PanelModel.h"

void PanelModel::showKeepAwake(bool active, const QString &reason) {
  const bool activeChanged = active != m_keepAwakeActive;
  const bool reasonChanged = reason != m_keepAwakeReason;
  m_keepAwakeActive = active;
  m_keepAwakeReason = reason;
  if (activeChanged) Q_EMIT keepAwakeActiveChanged();
  if (reasonChanged) Q_EMIT keepAwakeReasonChanged();
}
