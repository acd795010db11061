#pragma once

#include "core/BootTimer.h"

#include <QObject>
#include <qcoro/qcorotask.h>

// One periodic background job of the model: runs its pass at once, then pauses
// on the boot clock, and again. A pass never overlaps the previous one; stop()
// cancels the pause at once (a pass in flight finishes, its result is kept, and
// no further pass starts).
class PeriodicLoop : public QObject {
  Q_OBJECT
 public:
  using Pass = std::function<QCoro::Task<>()>;
  using PauseMs = std::function<qint64()>;  // asked after every pass

  PeriodicLoop(Pass pass, PauseMs pause, QObject *parent = nullptr,
               BootTimer::Clock clock = BootTimer::bootNowNs);

  void start();
  void stop();
  // A loop already started, a child of `parent`.
  static PeriodicLoop *started(Pass pass, PauseMs pause, QObject *parent, BootTimer::Clock clock);
  // Stops the loop, lets it go and clears the handle; a null handle is left alone.
  static void end(PeriodicLoop *&loop);
  bool isRunning() const { return m_running; }
  bool isPausing() const { return m_timer.isActive(); }

 Q_SIGNALS:
  void passFinished();

 private:
  void runPass();
  void onPassDone();

  Pass m_pass;
  PauseMs m_pause;
  BootTimer m_timer;
  bool m_running = false;
  bool m_inPass = false;
};
