/*
 * Wraps a CLOCK_BOOTTIME timerfd as a one-shot Qt timer. start and startAt both arm an absolute
 * deadline through armAbsolute. A QSocketNotifier on the fd calls onReadable on expiry, which
 * emits timeout once if m_active is still set. cancel clears m_active and disarms the fd.
 */
#include "core/BootTimer.h"

#include <QSocketNotifier>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

qint64 BootTimer::bootNowNs() {
  timespec ts{};
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

BootTimer::BootTimer(QObject *parent, Clock clock) : QObject(parent), m_clock(std::move(clock)) {
  // If creation fails, there is no fd or notifier: m_active is still tracked, but timeout is never
  // emitted.
  m_fd = timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  if (m_fd >= 0) {
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &BootTimer::onReadable);
  }
}

BootTimer::~BootTimer() {
  if (m_fd >= 0) ::close(m_fd);
}

void BootTimer::start(qint64 ms) {
  // Milliseconds become an absolute deadline on the injected clock: 1500 ms adds 1500000000 ns.
  startAt(m_clock() + ms * 1'000'000);
}

void BootTimer::startAt(qint64 deadlineNs) { armAbsolute(deadlineNs); }

void BootTimer::armAbsolute(qint64 deadlineNs) {
  m_active = true;
  if (m_fd < 0) return;
  // A zero it_value would disarm the timer; a deadline at or before "now" is
  // clamped to 1 ns after the epoch, which the kernel treats as already expired.
  if (deadlineNs <= 0) deadlineNs = 1;
  itimerspec spec{};
  // The deadline is split for the kernel: 2500000000 ns becomes 2 s and 500000000 ns.
  spec.it_value.tv_sec = deadlineNs / 1'000'000'000;
  spec.it_value.tv_nsec = deadlineNs % 1'000'000'000;
  timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &spec, nullptr);
}

void BootTimer::cancel() {
  m_active = false;
  if (m_fd < 0) return;
  itimerspec spec{};
  // An all-zero it_value disarms the timer.
  timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &spec, nullptr);
  uint64_t expirations = 0;
  (void)::read(m_fd, &expirations, sizeof expirations);  // drop a pending expiry
}

void BootTimer::onReadable() {
  uint64_t expirations = 0;
  // A short read on the non-blocking fd is ignored. The expiry is consumed before m_active is
  // checked, so a cancelled timer still drains it.
  if (::read(m_fd, &expirations, sizeof expirations) != sizeof expirations) return;
  if (!m_active) return;
  m_active = false;
  Q_EMIT timeout();
}
