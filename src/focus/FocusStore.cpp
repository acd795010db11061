#include "focus/FocusStore.h"

#include "focus/FocusRules.h"

namespace {
constexpr qint64 kTickMs = 1'000;
}  // namespace

FocusStore::FocusStore(Deps deps, QObject *parent) : QObject(parent), m_deps(std::move(deps)) {
  connect(this, &FocusStore::focusRemainingChanged, this, &FocusStore::showClock);
  showClock();
}

FocusStore::~FocusStore() { stop(); }

void FocusStore::startFocus() {
  if (m_deps.requestAuth) m_deps.requestAuth();
  beginFocusPhase(FocusPhase::working);
  // One ticker at a time: a start while running replaces it. Its first tick
  // runs at once.
  PeriodicLoop::end(m_focusTask);
  m_focusTask = PeriodicLoop::started([this] { return tickPass(); }, [] { return kTickMs; }, this, m_deps.clock);
}

void FocusStore::stopFocus() {
  PeriodicLoop::end(m_focusTask);
  setFocusPhase(FocusPhase::idle);
  setFocusEndsAt(std::nullopt);
  setFocusRemaining(0);
}

void FocusStore::skipFocusPhase() {
  if (m_focusPhase == FocusPhase::idle) return;
  beginFocusPhase(m_focusPhase == FocusPhase::working ? FocusPhase::onBreak : FocusPhase::working);
}

void FocusStore::beginFocusPhase(FocusPhase phase) {
  // Counted from now, not from the end of the previous period.
  const QDateTime now = m_deps.wallClock();
  const int minutes =
      FocusRules::periodMinutes(phase == FocusPhase::working ? m_focusWorkMinutes : m_focusBreakMinutes);
  setFocusPhase(phase);
  setFocusEndsAt(now.addSecs(qint64(minutes) * 60));
  setFocusRemaining(secondsLeft(now));
}

void FocusStore::focusTick() {
  if (!m_focusEndsAt) return;
  const QDateTime now = m_deps.wallClock();
  const double left = secondsLeft(now);
  if (left > 0) {
    setFocusRemaining(left);
    return;
  }
  // Over, however long ago (the machine may have slept through several
  // periods): the next period starts now, and one notification says so.
  const bool wasWorking = m_focusPhase == FocusPhase::working;
  beginFocusPhase(wasWorking ? FocusPhase::onBreak : FocusPhase::working);
  const FocusRules::Notice notice =
      wasWorking ? FocusRules::workDone(m_focusBreakMinutes) : FocusRules::breakOver(m_focusWorkMinutes);
  if (m_deps.notify) m_deps.notify(notice.title, notice.body);
}

void FocusStore::stop() { PeriodicLoop::end(m_focusTask); }

QCoro::Task<> FocusStore::tickPass() {
  focusTick();
  co_return;
}

void FocusStore::showClock() {
  const QString clock = FocusRules::focusClock(m_focusRemaining);
  if (clock == m_focusClock) return;
  m_focusClock = clock;
  Q_EMIT focusClockChanged();
}

double FocusStore::secondsLeft(const QDateTime &now) const {
  return m_focusEndsAt ? double(now.msecsTo(*m_focusEndsAt)) / 1000.0 : 0;
}
