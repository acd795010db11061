#pragma once

#include <QList>
#include <QString>

#include "servers/DevServer.h"

// Chooses, once per process, how listening ports are found: from the kernel
// (NativePortScanner) where it answers, else with lsof and ps (PortScanner).
// The choice is logged once. Safe to call from several threads.
namespace PortScanBackend {

// The listeners, sorted by port. Blocks: never call it on the main thread.
QList<DevServer> scanSync();

// "netlink" or "lsof": the way chosen.
QString name();

}  // namespace PortScanBackend
