/*
 * Bridges the panel's stores and the settings to the status bar view. Each watched signal from the
 * settings, the servers, focus, claude and git stores or the panel's keep-awake figure calls
 * update. update gathers one Inputs snapshot through inputs(), runs it through StatusBarRules, and
 * stores and notifies each result only when it differs from the kept one. setModel and setSettings
 * drop the old source's connections before connecting the new one, and both end by running update.
 * The static helpers turn raw style and side strings into the rule functions' enums for QML.
 */
#include "shell/StatusBarModel.h"

#include "claude/ClaudeTime.h"
#include "shell/PanelModel.h"
#include "core/SettingsStore.h"
#include "git/GitRules.h"

namespace {
template <typename T>
bool assign(T &field, const T &value) {
  if (field == value) return false;
  field = value;
  return true;
}
}  // namespace

StatusBarModel::StatusBarModel(QObject *parent) : QObject(parent) { setSettings(&SettingsStore::shared()); }

void StatusBarModel::update() {
  const StatusBarRules::Inputs in = inputs();
  QVariantList indicators;
  // The focus indicator's text is the focusClock property (inputs() leaves
  // it out of the list); `clock` marks where it goes.
  for (const StatusBarRules::Indicator &i : StatusBarRules::indicators(in))
    indicators.append(QVariantMap{
        {"kind", i.kind}, {"symbol", i.symbol}, {"text", i.text}, {"color", i.color}, {"clock", i.kind == "focus"}});
  if (assign(m_leftSlot, StatusBarRules::leftSlot(in))) Q_EMIT leftSlotChanged();
  if (assign(m_rightSlot, StatusBarRules::rightSlot(in))) Q_EMIT rightSlotChanged();
  // Since the focus entry carries no clock text, a ticking focus period leaves this list equal and
  // emits nothing.
  if (assign(m_indicators, indicators)) Q_EMIT indicatorsChanged();
  if (assign(m_hasIndicators, StatusBarRules::hasIndicators(in))) Q_EMIT hasIndicatorsChanged();
  if (assign(m_dominantColor, StatusBarRules::dominantColor(in))) Q_EMIT dominantColorChanged();
  // Style and side come straight from the settings, not from the Inputs snapshot.
  if (assign(m_style, SettingsTypes::rawValue(m_settings->secondEarStyle()))) Q_EMIT styleChanged();
  if (assign(m_side, SettingsTypes::rawValue(m_settings->secondEarSide()))) Q_EMIT sideChanged();
}

void StatusBarModel::setSettings(SettingsStore *settings) {
  if (m_settings) disconnect(m_settings, nullptr, this, nullptr);
  m_settings = settings;
  // Compact mode changes the slots and indicators; the two second-ear settings change style and
  // side.
  for (auto signal : {&SettingsStore::compactModeChanged, &SettingsStore::secondEarStyleChanged,
                      &SettingsStore::secondEarSideChanged})
    connect(settings, signal, this, &StatusBarModel::update);
  // Runs once at once, so every value reflects the new store before any of its signals arrive.
  update();
}

void StatusBarModel::setModel(PanelModel *model) {
  // Setting the same model again reconnects nothing and emits nothing.
  if (m_model == model) return;
  if (m_model) {
    // m_model is a QPointer, so a destroyed model reads as null and this disconnect is skipped.
    for (QObject *source : std::initializer_list<QObject *>{m_model, m_model->servers(), m_model->focus(),
                                                            m_model->claude(), m_model->git()})
      disconnect(source, nullptr, this, nullptr);
  }
  m_model = model;
  if (model) {
    for (auto signal : {&ServersStore::serversChanged, &ServersStore::conflictingPortsChanged,
                        &ServersStore::showAllChanged})
      connect(model->servers(), signal, this, &StatusBarModel::update);
    connect(model, &PanelModel::keepAwakeActiveChanged, this, &StatusBarModel::update);
    connect(model->git(), &GitStore::gitReposChanged, this, &StatusBarModel::update);
    // The phase decides the indicator; the ticking clock is its own property.
    connect(model->focus(), &FocusStore::focusPhaseChanged, this, &StatusBarModel::update);
    // The clock is forwarded as its own signal and does not go through update.
    connect(model->focus(), &FocusStore::focusClockChanged, this, &StatusBarModel::focusClockChanged);
    // The five-hour figure, and once per poll (the flag goes up and down) a
    // fresh look at the clock, so the time left does not stand still while
    // the endpoint fails and the reading stays the same.
    for (auto signal : {&ClaudeStore::claudeRealChanged, &ClaudeStore::isRefreshingClaudeChanged})
      connect(model->claude(), signal, this, &StatusBarModel::update);
  }
  // focusClockChanged is emitted because the clock's source changed, even when the text stays the
  // same.
  Q_EMIT modelChanged();
  Q_EMIT focusClockChanged();
  update();
}

// Empty without a model.
QString StatusBarModel::focusClock() const { return m_model ? m_model->focus()->focusClock() : QString(); }

StatusBarRules::Inputs StatusBarModel::inputs() const {
  StatusBarRules::Inputs in;
  in.mode = m_settings->compactMode();
  // Without a model only the mode is set; every other figure keeps its Inputs default.
  if (!m_model) return in;
  const ServersStore &servers = *m_model->servers();
  in.devServers = int(servers.servers().size());
  in.conflicts = int(servers.conflictingPorts().size());
  in.showAll = servers.showAll();
  in.keepAwake = m_model->keepAwakeActive();
  const QList<GitRepo> &repos = m_model->git()->gitRepos();
  in.reposNeedingAttention = GitRules::needingAttention(repos);
  in.ahead = GitRules::totalAhead(repos);
  in.behind = GitRules::totalBehind(repos);
  in.focusRunning = m_model->focus()->focusPhase() != FocusPhase::idle;
  in.focusOnBreak = m_model->focus()->focusPhase() == FocusPhase::onBreak;
  // in.focusClock stays empty: the clock reaches the view as focusClock.
  if (const auto &real = m_model->claude()->claudeReal(); real && real->fiveHour) {
    in.fiveHourPct = real->fiveHour->usedPercentage;
    if (real->fiveHour->resetsAt)
      in.fiveHourReset = ClaudeTime::clock(*real->fiveHour->resetsAt, m_model->claude()->now());
  }
  return in;
}

namespace {
// An unknown or empty raw value falls back to badge, and to left for the side.
SecondEarStyle styleOf(const QString &raw) { return SettingsTypes::fromRaw<SecondEarStyle>(raw).value_or(SecondEarStyle::badge); }
SecondEarSide sideOf(const QString &raw) { return SettingsTypes::fromRaw<SecondEarSide>(raw).value_or(SecondEarSide::left); }
}  // namespace

double StatusBarModel::secondEarOffset(const QString &style, const QString &side, double width) {
  return StatusBarRules::secondEarOffset(styleOf(style), sideOf(side), width);
}

double StatusBarModel::secondEarSlide(const QString &style, double width) {
  return StatusBarRules::secondEarSlide(styleOf(style), width);
}

double StatusBarModel::earCovered(const QString &style, const QString &side, bool leftEar) {
  return StatusBarRules::earCovered(styleOf(style), sideOf(side), leftEar);
}

QVariantMap StatusBarModel::pill(const QString &style, const QString &side, double notchHeight) {
  const auto p = StatusBarRules::pill(styleOf(style), sideOf(side), notchHeight);
  return {{"height", p.height},           {"leadingMargin", p.leadingMargin}, {"trailingMargin", p.trailingMargin},
          {"topRadius", p.topRadius},     {"bottomRadius", p.bottomRadius},   {"capsule", p.capsule},
          {"filled", p.filled},           {"strokeOpacity", p.strokeOpacity}};
}
