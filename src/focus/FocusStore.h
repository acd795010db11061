#pragma once

#include "core/BootTimer.h"
#include "core/ObservableField.h"
#include "core/PeriodicLoop.h"
#include "focus/FocusPhase.h"

#include <QDateTime>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <qcoro/qcorotask.h>

// The focus timer: a work period, then a break, then work again, until the
// user stops it. Each period ends at a wall-clock instant (focusEndsAt), so
// time spent asleep counts; a ticker checks it once a second on the boot
// clock and flips to the next period (with one notification) when it is due.
class FocusStore : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by the panel model")

  ORV_FIELD(FocusPhase, focusPhase, setFocusPhase) = FocusPhase::idle;
  // Seconds left in the period as of the last tick; 0 when idle.
  ORV_FIELD(double, focusRemaining, setFocusRemaining) = 0;
  // Lengths of the next periods; every launch starts with 50 and 10.
  ORV_FIELD(int, focusWorkMinutes, setFocusWorkMinutes) = 50;
  ORV_FIELD(int, focusBreakMinutes, setFocusBreakMinutes) = 10;
  ORV_OPTIONAL(QDateTime, focusEndsAt, setFocusEndsAt);
  // focusRemaining as m:ss; changes at most once a tick.
  Q_PROPERTY(QString focusClock READ focusClock NOTIFY focusClockChanged)
  // A period runs (the phase is not idle): the tab shows its running page.
  Q_PROPERTY(bool isRunning READ isRunning NOTIFY focusPhaseChanged)
  Q_PROPERTY(bool isOnBreak READ isOnBreak NOTIFY focusPhaseChanged)

 public:
  // The seams. Defaults post nothing.
  struct Deps {
    // The wall clock that decides when a period ends (tests move it).
    std::function<QDateTime()> wallClock = [] { return QDateTime::currentDateTimeUtc(); };
    // The ticker's one-second sleep.
    BootTimer::Clock clock = BootTimer::bootNowNs;
    // Called on every start: checks that notifications can be shown.
    std::function<void()> requestAuth;
    // Posts one desktop notification; returns at once, failures are silent.
    std::function<void(const QString &title, const QString &body)> notify;
  };

  explicit FocusStore(Deps deps, QObject *parent = nullptr);
  ~FocusStore() override;

  // The tab's buttons.
  Q_INVOKABLE void startFocus();
  Q_INVOKABLE void stopFocus();
  Q_INVOKABLE void skipFocusPhase();
  // The tab's presets; a running period keeps its end, the next one uses them.
  Q_INVOKABLE void chooseWorkMinutes(int minutes) { setFocusWorkMinutes(minutes); }
  Q_INVOKABLE void chooseBreakMinutes(int minutes) { setFocusBreakMinutes(minutes); }

  // Starts a period of `phase` now.
  void beginFocusPhase(FocusPhase phase);
  // One tick of the ticker: the time left, or the flip to the next period.
  void focusTick();
  // The panel model's stop (on quit): ends the ticker, leaves the fields.
  void stop();

  QString focusClock() const { return m_focusClock; }
  bool isRunning() const { return m_focusPhase != FocusPhase::idle; }
  bool isOnBreak() const { return m_focusPhase == FocusPhase::onBreak; }
  bool isTicking() const { return m_focusTask != nullptr; }

 Q_SIGNALS:
  void focusClockChanged();

 private:
  QCoro::Task<> tickPass();
  void showClock();
  double secondsLeft(const QDateTime &now) const;

  Deps m_deps;
  PeriodicLoop *m_focusTask = nullptr;
  QString m_focusClock;
};
