#pragma once

#include <QDBusConnection>
#include <QString>
#include <qcoro/qcorotask.h>

// Desktop notifications through the session's notification service
// (org.freedesktop.Notifications). Nothing here waits on the service: a
// desktop without one, or one that refuses, costs nothing and says nothing.
namespace Notifier {

// Whether a notification service answers on the bus (starting it when the bus
// can). Linux asks no permission; this is only the check, and callers may
// drop the answer.
QCoro::Task<bool> requestAuth(QDBusConnection bus = QDBusConnection::sessionBus());

// Posts a new notification from "Orvane" with the title as its summary, the
// body, and the desktop's sound for an incoming message. Sent without waiting
// for the answer.
void send(const QString &title, const QString &body, const QDBusConnection &bus = QDBusConnection::sessionBus());

}  // namespace Notifier
