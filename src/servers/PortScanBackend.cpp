#include "servers/PortScanBackend.h"

#include <QMutex>
#include <QMutexLocker>
#include <QtGlobal>
#include <memory>

#include "servers/NativePortScanner.h"
#include "servers/PortScanner.h"

namespace {

struct Backend {
  // The native scanner keeps the owners of the sockets between scans, so
  // there is one of it, and scans through it take turns (each is short).
  QMutex mutex;
  std::unique_ptr<NativePortScanner> native;
  bool warnedFallback = false;

  Backend() {
    if (NativePortScanner::isAvailable()) native = std::make_unique<NativePortScanner>();
    qInfo("[Orvane] port scanner: %s", native ? "netlink" : "lsof");
  }
};

Backend &backend() {
  static Backend instance;
  return instance;
}

}  // namespace

QString PortScanBackend::name() {
  return backend().native ? QStringLiteral("netlink") : QStringLiteral("lsof");
}

QList<DevServer> PortScanBackend::scanSync() {
  Backend &b = backend();
  if (b.native) {
    QMutexLocker lock(&b.mutex);
    bool ok = false;
    QList<DevServer> servers = b.native->scan(&ok);
    if (ok) return servers;
    // The kernel answered at start but not now (out of descriptors, say):
    // this one scan goes the slow way instead of showing no servers.
    if (!b.warnedFallback) {
      b.warnedFallback = true;
      qWarning("[Orvane] port scanner: netlink scan failed, using lsof for this scan");
    }
  }
  return PortScanner::scanSync();
}
