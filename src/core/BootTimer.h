#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

// A one-shot timer on CLOCK_BOOTTIME, which keeps counting while the machine
// sleeps: a pause that ran out during suspend fires as soon as it resumes.
// (QTimer runs on CLOCK_MONOTONIC, which stops during suspend.)
class BootTimer : public QObject {
  Q_OBJECT
 public:
  // Nanoseconds on the boot clock; injectable so tests can place a deadline.
  using Clock = std::function<qint64()>;
  static qint64 bootNowNs();

  explicit BootTimer(QObject *parent = nullptr, Clock clock = bootNowNs);
  ~BootTimer() override;

  // Arms the timer to fire at now + ms (exactly, with no slack). A deadline
  // already in the past fires at the next event-loop turn.
  void start(qint64 ms);
  // Arms the timer for an absolute boot-clock time in nanoseconds.
  void startAt(qint64 deadlineNs);
  // Disarms without firing.
  void cancel();
  bool isActive() const { return m_active; }

 Q_SIGNALS:
  void timeout();

 private:
  void onReadable();
  void armAbsolute(qint64 deadlineNs);

  int m_fd = -1;
  QSocketNotifier *m_notifier = nullptr;
  Clock m_clock;
  bool m_active = false;
};
