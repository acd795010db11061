#include "platform/PowerManager.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QPointer>
#include <qcoro/qcorodbuspendingcall.h>

namespace {

// A take is asynchronous, so this bounds only how long a hung service keeps
// the manager waiting for its answer, never the user.
constexpr int kCallTimeoutMs = 5'000;

const QString kGnomeService = QStringLiteral("org.gnome.SessionManager");
const QString kGnomePath = QStringLiteral("/org/gnome/SessionManager");
const QString kFreedesktopService = QStringLiteral("org.freedesktop.PowerManagement.Inhibit");
const QString kFreedesktopPath = QStringLiteral("/org/freedesktop/PowerManagement/Inhibit");

// GNOME's Inhibit flags: 4 is "suspending the session or computer", the
// counterpart of stopping idle sleep; logging out and blanking stay allowed.
constexpr quint32 kGnomeInhibitSuspend = 4;

QDBusMessage gnomeInhibit(const QString &reason) {
  QDBusMessage call =
      QDBusMessage::createMethodCall(kGnomeService, kGnomePath, kGnomeService, QStringLiteral("Inhibit"));
  // No toplevel window: the island is not an X window the session knows.
  call << QStringLiteral("orvane") << quint32(0) << reason << kGnomeInhibitSuspend;
  return call;
}

QDBusMessage freedesktopInhibit(const QString &reason) {
  QDBusMessage call = QDBusMessage::createMethodCall(kFreedesktopService, kFreedesktopPath,
                                                     kFreedesktopService, QStringLiteral("Inhibit"));
  call << QStringLiteral("Orvane") << reason;
  return call;
}

QDBusMessage logindInhibit(const QString &reason) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
      QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
  call << QStringLiteral("sleep") << QStringLiteral("Orvane") << reason << QStringLiteral("block");
  return call;
}

std::optional<quint32> cookieFrom(const QDBusMessage &reply) {
  if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("u"))
    return std::nullopt;
  return reply.arguments().constFirst().toUInt();
}

// True for the errors that mean nobody owns the name, as opposed to an owner
// that refused: only then is the other service asked instead.
bool nameMissing(const QDBusMessage &reply) {
  return reply.type() == QDBusMessage::ErrorMessage &&
         (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
          reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"));
}

}  // namespace

PowerManager &PowerManager::shared() {
  // Deliberately leaked: destroying it during static destruction would talk
  // to D-Bus after the application object is gone.
  static PowerManager *instance =
      new PowerManager(QDBusConnection::sessionBus(), QDBusConnection::systemBus());
  return *instance;
}

PowerManager::PowerManager(QDBusConnection sessionBus, QDBusConnection systemBus, QObject *parent)
    : QObject(parent), m_sessionBus(std::move(sessionBus)), m_systemBus(std::move(systemBus)) {}

PowerManager::~PowerManager() {
  // A take still on its way releases its own result when it finds the
  // manager gone.
  release(m_sessionBus, m_held);
}

void PowerManager::apply(bool on, const QString &reason) {
  if (m_taking) {
    m_wanted = on;
    return;
  }
  if (on == m_active) return;
  if (on) {
    m_taking = true;
    m_wanted = true;
    take(reason);
  } else {
    release(m_sessionBus, m_held);
    m_active = false;
    Q_EMIT activeChanged(false);
  }
}

QCoro::Task<> PowerManager::take(QString reason) {
  QPointer<PowerManager> self(this);
  // Copies, so the end of this frame never needs the manager.
  const QDBusConnection sessionBus = m_sessionBus;
  const QDBusConnection systemBus = m_systemBus;

  // Both services are asked at once; the session one may need a second call.
  const QDBusPendingCall sleepCall = systemBus.asyncCall(logindInhibit(reason), kCallTimeoutMs);
  Locks taken;
  taken.session = co_await takeSessionInhibitor(sessionBus, reason);
  const QDBusMessage sleepReply = co_await sleepCall;
  if (sleepReply.type() == QDBusMessage::ReplyMessage && sleepReply.signature() == QLatin1String("h"))
    taken.sleepLock = qvariant_cast<QDBusUnixFileDescriptor>(sleepReply.arguments().constFirst());

  if (!self) {
    release(sessionBus, taken);
    co_return;
  }
  self->finishTake(std::move(taken));
}

void PowerManager::finishTake(Locks taken) {
  m_taking = false;
  if (!m_wanted || !taken.any()) {
    // Switched off meanwhile, or nothing granted (then the next apply retries).
    release(m_sessionBus, taken);
    return;
  }
  m_held = std::move(taken);
  m_active = true;
  Q_EMIT activeChanged(true);
}

QCoro::Task<std::optional<PowerManager::SessionInhibitor>> PowerManager::takeSessionInhibitor(
    QDBusConnection bus, QString reason) {
  const QDBusPendingCall gnomeCall = bus.asyncCall(gnomeInhibit(reason), kCallTimeoutMs);
  const QDBusMessage gnomeReply = co_await gnomeCall;
  if (const std::optional<quint32> cookie = cookieFrom(gnomeReply))
    co_return SessionInhibitor{SessionInhibitor::Service::gnome, *cookie};
  if (!nameMissing(gnomeReply)) co_return std::nullopt;

  const QDBusPendingCall fdoCall = bus.asyncCall(freedesktopInhibit(reason), kCallTimeoutMs);
  const QDBusMessage fdoReply = co_await fdoCall;
  if (const std::optional<quint32> cookie = cookieFrom(fdoReply))
    co_return SessionInhibitor{SessionInhibitor::Service::freedesktop, *cookie};
  co_return std::nullopt;
}

void PowerManager::release(const QDBusConnection &sessionBus, Locks &locks) {
  if (locks.session) {
    const bool gnome = locks.session->service == SessionInhibitor::Service::gnome;
    QDBusMessage call =
        gnome ? QDBusMessage::createMethodCall(kGnomeService, kGnomePath, kGnomeService,
                                               QStringLiteral("Uninhibit"))
              : QDBusMessage::createMethodCall(kFreedesktopService, kFreedesktopPath, kFreedesktopService,
                                               QStringLiteral("UnInhibit"));
    call << locks.session->cookie;
    // The answer changes nothing: a cookie the service no longer knows is
    // already released.
    sessionBus.send(call);
    locks.session.reset();
  }
  // Closing the last copy of the descriptor is what ends logind's lock.
  locks.sleepLock = QDBusUnixFileDescriptor();
}
