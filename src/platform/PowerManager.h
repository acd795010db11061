#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// Holds the program's one "do not idle-sleep" request while keep-awake is on.
//
// Two locks are taken together, because neither alone covers every desktop:
// - the session's own inhibitor, which the desktop's idle handling obeys:
//   org.gnome.SessionManager.Inhibit with the suspend flag only (the screen
//   may still blank), or, where no GNOME session manager runs,
//   org.freedesktop.PowerManagement.Inhibit (KDE, Xfce);
// - a logind "sleep" lock in block mode, held as long as the file descriptor
//   logind hands back stays open.
// Holding means at least one of them was granted; releasing undoes every one
// that was.
//
// All D-Bus calls are asynchronous, so apply() returns at once and the panel
// never waits on a slow or hung service; the answers arrive on the main
// thread. Main thread only.
class PowerManager : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool active READ isActive NOTIFY activeChanged)

 public:
  // The instance on the user's session bus and the system bus, made on first
  // use (on the main thread, with the application object alive) and never
  // destroyed: whatever it holds ends with the process.
  static PowerManager &shared();

  // sessionBus carries the desktop's inhibitor, systemBus reaches logind.
  PowerManager(QDBusConnection sessionBus, QDBusConnection systemBus, QObject *parent = nullptr);
  // Releases what it holds.
  ~PowerManager() override;

  // Takes the locks when `on` and none are held, naming them with `reason`;
  // releases them when not `on` and they are held; otherwise does nothing. A
  // new reason alone never renews a held lock. When nothing could be taken
  // the manager stays not holding and the next apply(true, ...) tries again.
  // While a take is on its way, the last state applied decides what happens
  // to its result: kept when on, released at once when off.
  void apply(bool on, const QString &reason);

  // True while at least one lock is held.
  bool isActive() const { return m_active; }
  // True while the services have not yet answered a take.
  bool isTaking() const { return m_taking; }

 Q_SIGNALS:
  void activeChanged(bool active);

 private:
  struct SessionInhibitor {
    enum class Service { gnome, freedesktop };
    Service service = Service::gnome;
    quint32 cookie = 0;
  };
  struct Locks {
    std::optional<SessionInhibitor> session;
    QDBusUnixFileDescriptor sleepLock;
    bool any() const { return session.has_value() || sleepLock.isValid(); }
  };

  QCoro::Task<> take(QString reason);
  void finishTake(Locks taken);
  static QCoro::Task<std::optional<SessionInhibitor>> takeSessionInhibitor(QDBusConnection bus,
                                                                           QString reason);
  static void release(const QDBusConnection &sessionBus, Locks &locks);

  QDBusConnection m_sessionBus;
  QDBusConnection m_systemBus;
  Locks m_held;
  bool m_active = false;
  bool m_taking = false;
  // The state last applied while a take was on its way.
  bool m_wanted = false;
};
