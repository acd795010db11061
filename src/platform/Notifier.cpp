#include "platform/Notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QStringList>
#include <QVariantMap>
#include <qcoro/qcorodbuspendingcall.h>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
constexpr int kCheckTimeoutMs = 5'000;

QDBusMessage notificationsCall(const QString &method) {
  return QDBusMessage::createMethodCall(kService, kPath, kService, method);
}
}  // namespace

QCoro::Task<bool> Notifier::requestAuth(QDBusConnection bus) {
  const QDBusPendingCall call = bus.asyncCall(notificationsCall(QStringLiteral("GetServerInformation")),
                                              kCheckTimeoutMs);
  const QDBusMessage reply = co_await call;
  co_return reply.type() == QDBusMessage::ReplyMessage;
}

void Notifier::send(const QString &title, const QString &body, const QDBusConnection &bus) {
  QDBusMessage call = notificationsCall(QStringLiteral("Notify"));
  // The sound of the freedesktop sound theme for a plain incoming message.
  const QVariantMap hints{{QStringLiteral("sound-name"), QStringLiteral("message-new-instant")}};
  call << QStringLiteral("Orvane")  // app_name
       << quint32(0)                // replaces_id: always a new notification
       << QString()                 // app_icon
       << title << body << QStringList()  // no actions
       << hints
       << qint32(-1);  // expire_timeout: the server's default
  // send() expects no reply: an absent service's error is dropped unread.
  bus.send(call);
}
