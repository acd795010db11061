#include "servers/ProcessManager.h"


#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Stops are rare, each blocks for under a second, and the user is waiting
// for them, so they get their own threads instead of waiting for a free one
// in the global pool that the scans keep busy.
QThreadPool &stopPool() {
  static QThreadPool *pool = [] {
    auto *p = new QThreadPool;
    p->setMaxThreadCount(8);
    p->setExpiryTimeout(10'000);
    return p;
  }();
  return *pool;
}

}  // namespace

void ProcessManager::killSync(qint32 pid, const Signaller &send) {
  if (pid <= 0) return;
  send(pid, QStringLiteral("TERM"));
  QThread::msleep(kGraceMs);
  // Signal 0 delivers nothing; it only succeeds while the process exists.
  if (send(pid, QStringLiteral("0"))) send(pid, QStringLiteral("KILL"));
}

QFuture<void> ProcessManager::kill(qint32 pid) {
  return QtConcurrent::run(&stopPool(), [pid] { killSync(pid); });
}

QUrl ProcessManager::localUrl(int port) {
  if (port < 1 || port > 65535) return {};
  // The name, not 127.0.0.1: a server bound to ::1 only is still reached,
  // and the browser keeps its per-origin state under the name users type.
  return QUrl(QStringLiteral("http://localhost:%1").arg(port));
}
