#pragma once

#include "network/NetworkInterface.h"

#include <QList>
#include <QString>

// The machine's own IPv4 addresses. No child process, no network traffic: cheap
// enough for the main thread.
namespace NetworkInfo {

// Every interface that is up and not loopback, with its first IPv4 address,
// in the order of rank().
QList<NetworkInterface> allInterfaces();

// Orders interfaces so the first one is the address other devices on the local
// network most likely reach us at: the default-route interface, then physical
// Ethernet and Wi-Fi names, then bridges, containers and VPNs; by name within
// each group.
QList<NetworkInterface> rank(QList<NetworkInterface> found, const QString &defaultRouteInterface);

// The interface of the IPv4 default route (lowest metric when there are several),
// or the empty string when there is none or the table cannot be read.
QString defaultRouteInterface(const QString &routeFile = QStringLiteral("/proc/net/route"));

}  // namespace NetworkInfo
