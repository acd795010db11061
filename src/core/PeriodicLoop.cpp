/*
 * Runs an asynchronous pass, then arms the boot-clock timer with a freshly asked pause, and
 * repeats on each timeout; m_running gates new passes and m_inPass keeps two passes from
 * overlapping.
 */
#include "core/PeriodicLoop.h"

PeriodicLoop::PeriodicLoop(Pass pass, PauseMs pause, QObject *parent, BootTimer::Clock clock)
    : QObject(parent), m_pass(std::move(pass)), m_pause(std::move(pause)), m_timer(this, std::move(clock)) {
  connect(&m_timer, &BootTimer::timeout, this, &PeriodicLoop::runPass);
}

void PeriodicLoop::start() {
  if (m_running) return;
  m_running = true;
  if (!m_inPass) runPass();  // a pass still finishing from before a stop() resumes the loop itself
}

void PeriodicLoop::stop() {
  m_running = false;
  m_timer.cancel();
}

void PeriodicLoop::runPass() {
  if (!m_running || m_inPass) return;
  m_inPass = true;
  // runPass returns before the pass ends; completion arrives through onPassDone, which clears
  // m_inPass and arms the next pause.
  QCoro::connect(m_pass(), this, [this] { onPassDone(); });
}

void PeriodicLoop::onPassDone() {
  m_inPass = false;
  Q_EMIT passFinished();
  // A stop() during the pass left m_running false, so no pause is armed.
  if (m_running) m_timer.start(m_pause());
}

PeriodicLoop *PeriodicLoop::started(Pass pass, PauseMs pause, QObject *parent, BootTimer::Clock clock) {
  auto *loop = new PeriodicLoop(std::move(pass), std::move(pause), parent, std::move(clock));
  loop->start();
  return loop;
}

void PeriodicLoop::end(PeriodicLoop *&loop) {
  if (!loop) return;
  loop->stop();
  loop->deleteLater();
  loop = nullptr;
}
