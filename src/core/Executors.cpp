#include "core/Executors.h"

#include <QThreadPool>

namespace {

QThreadPool *makePool(const char *name, int threads) {
  auto *pool = new QThreadPool;
  pool->setObjectName(QString::fromLatin1(name));
  pool->setMaxThreadCount(threads);
  return pool;
}

}  // namespace

// Never destroyed: a task may still be finishing while the process exits,
// and destroying a pool waits for its tasks.
QThreadPool &Executors::scans() {
  static QThreadPool *pool = makePool("orvane-scans", 4);
  return *pool;
}

QThreadPool &Executors::io() {
  static QThreadPool *pool = makePool("orvane-io", 2);
  return *pool;
}
