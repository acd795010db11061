#include "shell/StatusBarModel.h"

#include "claude/ClaudeTime.h"
#include "shell/PanelModel.h"
#include "core/SettingsStore.h"

StatusBarModel::StatusBarModel(QObject *parent) : QObject(parent) { setSettings(&SettingsStore::shared()); }

void StatusBarModel::setSettings(SettingsStore *settings) {
  if (m_settings) disconnect(m_settings, nullptr, this, nullptr);
  m_settings = settings;
  for (auto signal : {&SettingsStore::compactModeChanged, &SettingsStore::secondEarStyleChanged,
                      &SettingsStore::secondEarSideChanged})
    connect(settings, signal, this, &StatusBarModel::changed);
  Q_EMIT changed();
}

void StatusBarModel::setModel(PanelModel *model) {
  if (m_model == model) return;
  if (m_model) {
    for (QObject *source : std::initializer_list<QObject *>{m_model, m_model->servers(), m_model->focus(),
                                                            m_model->claude()})
      disconnect(source, nullptr, this, nullptr);
  }
  m_model = model;
  if (model) {
    for (auto signal : {&ServersStore::serversChanged, &ServersStore::conflictingPortsChanged,
                        &ServersStore::showAllChanged})
      connect(model->servers(), signal, this, &StatusBarModel::changed);
    connect(model, &PanelModel::keepAwakeActiveChanged, this, &StatusBarModel::changed);
    for (auto signal : {&FocusStore::focusPhaseChanged, &FocusStore::focusRemainingChanged})
      connect(model->focus(), signal, this, &StatusBarModel::changed);
    // The five-hour figure, and once per poll (the flag goes up and down) a
    // fresh look at the clock, so the time left does not stand still while
    // the endpoint fails and the reading stays the same.
    for (auto signal : {&ClaudeStore::claudeRealChanged, &ClaudeStore::isRefreshingClaudeChanged})
      connect(model->claude(), signal, this, &StatusBarModel::changed);
  }
  Q_EMIT modelChanged();
  Q_EMIT changed();
}

StatusBarRules::Inputs StatusBarModel::inputs() const {
  StatusBarRules::Inputs in;
  in.mode = m_settings->compactMode();
  if (!m_model) return in;
  const ServersStore &servers = *m_model->servers();
  in.devServers = int(servers.servers().size());
  in.conflicts = int(servers.conflictingPorts().size());
  in.showAll = servers.showAll();
  in.keepAwake = m_model->keepAwakeActive();
  in.focusRunning = m_model->focus()->focusPhase() != FocusPhase::idle;
  in.focusOnBreak = m_model->focus()->focusPhase() == FocusPhase::onBreak;
  if (const auto &real = m_model->claude()->claudeReal(); real && real->fiveHour) {
    in.fiveHourPct = real->fiveHour->usedPercentage;
    if (real->fiveHour->resetsAt) in.fiveHourReset = ClaudeTime::clock(*real->fiveHour->resetsAt);
  }
  return in;
}

QVariantList StatusBarModel::indicators() const {
  QVariantList out;
  for (const StatusBarRules::Indicator &i : StatusBarRules::indicators(inputs()))
    out.append(QVariantMap{{"kind", i.kind}, {"symbol", i.symbol}, {"text", i.text}, {"color", i.color}});
  return out;
}

QString StatusBarModel::style() const { return SettingsTypes::rawValue(m_settings->secondEarStyle()); }
QString StatusBarModel::side() const { return SettingsTypes::rawValue(m_settings->secondEarSide()); }

double StatusBarModel::secondEarOffset(double width) const {
  return StatusBarRules::secondEarOffset(m_settings->secondEarStyle(), m_settings->secondEarSide(), width);
}

QVariantMap StatusBarModel::pill(double notchHeight) const {
  const auto p = StatusBarRules::pill(m_settings->secondEarStyle(), m_settings->secondEarSide(), notchHeight);
  return {{"height", p.height},           {"leadingMargin", p.leadingMargin}, {"trailingMargin", p.trailingMargin},
          {"topRadius", p.topRadius},     {"bottomRadius", p.bottomRadius},   {"capsule", p.capsule},
          {"filled", p.filled},           {"strokeOpacity", p.strokeOpacity}};
}
