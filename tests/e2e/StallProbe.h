#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMetaEnum>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <sys/resource.h>

// The stall probe of the test build: how long the GUI thread stayed away from
// its event loop, and the event whose delivery took longest (the receiver's
// class and the event type), so a failure names its culprit.
//
// Two figures. The gap: the longest wall time between two ticks of a precise
// 2 ms timer, whatever the cause. The own time: the longest single event
// delivery counted as the thread's CPU time, or its whole wall time when the
// thread blocked during it (a voluntary context switch: I/O, a lock, a round
// trip to the X server). Time the kernel gave the core to other processes
// counts in the gap but not in the own time, so a loaded machine (builds
// beside the tests) does not make the program look slow.
class StallProbe : public QObject {
 public:
  explicit StallProbe(QObject *parent = nullptr) : QObject(parent) {
    m_probe.setTimerType(Qt::PreciseTimer);
    m_probe.setInterval(2);
    connect(&m_probe, &QTimer::timeout, this, [this] { tick(); });
    m_sinceTick.start();
    m_probe.start();
  }

  // What the application reads before and after each outermost delivery.
  struct Mark {
    qint64 wallNs = 0;
    qint64 cpuNs = 0;
    long voluntarySwitches = 0;
  };
  static Mark mark() {
    timespec cpu{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    timespec wall{};
    clock_gettime(CLOCK_MONOTONIC, &wall);
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {qint64(wall.tv_sec) * 1'000'000'000 + wall.tv_nsec, qint64(cpu.tv_sec) * 1'000'000'000 + cpu.tv_nsec,
            usage.ru_nvcsw};
  }

  // `receiverClass` is read before the delivery: a DeferredDelete (and many
  // other events) may destroy the receiver.
  void delivered(const char *receiverClass, QEvent::Type type, const Mark &before) {
    const Mark after = mark();
    const bool blocked = after.voluntarySwitches != before.voluntarySwitches;
    const qint64 ns = blocked ? after.wallNs - before.wallNs : after.cpuNs - before.cpuNs;
    if (ns <= m_slowestNs) return;
    m_slowestNs = ns;
    const char *name = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
    m_slowest = QStringLiteral("%1 to %2 (%3 ms)")
                    .arg(name ? QString::fromLatin1(name) : QString::number(type),
                         QString::fromLatin1(receiverClass))
                    .arg(double(ns) / 1e6, 0, 'f', 1);
  }

  // "own-ms gap-ms slowest-event", then starts over. The caller's own turn
  // counts in the gap up to now.
  QByteArray takeReport() {
    tick();
    const QByteArray report = QByteArray::number(double(m_slowestNs) / 1e6, 'f', 1) + ' ' +
                              QByteArray::number(double(m_longestNs) / 1e6, 'f', 1) + ' ' +
                              (m_slowest.isEmpty() ? QByteArray("-") : m_slowest.toUtf8());
    m_longestNs = 0;
    m_slowestNs = 0;
    m_slowest.clear();
    return report;
  }

 private:
  void tick() {
    m_longestNs = std::max(m_longestNs, m_sinceTick.nsecsElapsed() - 2'000'000);
    m_sinceTick.restart();
  }

  QTimer m_probe;
  QElapsedTimer m_sinceTick;
  qint64 m_longestNs = 0;
  qint64 m_slowestNs = 0;
  QString m_slowest;
};
