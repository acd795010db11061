/*
 * Keeps the SSH tab's hosts and filter in step with its row model. Any change of the host list or
 * the filter rebuilds the rows and the search-field flag. Host reading runs on the I/O executor.
 * Each action does nothing when its injected callback is absent.
 */
#include "ssh/SSHStore.h"

#include "core/Executors.h"
#include "ssh/SSHRules.h"

#include <QPointer>
#include <QHash>
#include <QtConcurrent>
#include <qcoro/qcorofuture.h>

SSHStore::SSHStore(Deps deps, QObject *parent) : QObject(parent), m_deps(std::move(deps)), m_rows(SSHRules::roleNames()) {
  connect(this, &SSHStore::sshHostsChanged, this, &SSHStore::updateRows);
  connect(this, &SSHStore::sshFilterChanged, this, &SSHStore::updateRows);
}

QCoro::Task<> SSHStore::reloadHosts() {
  if (!m_deps.readHosts) co_return;
  // The store can be destroyed while the read runs; this guard lets the resumed coroutine return
  // without touching it.
  QPointer<SSHStore> self(this);
  const QList<SSHHost> hosts = co_await QtConcurrent::run(&Executors::io(), m_deps.readHosts);
  if (!self) co_return;
  setSshHosts(hosts);
}

void SSHStore::connectTo(const QString &alias) {
  if (!m_deps.runInTerminal) return;
  // Only an alias in the current list is run, and only its first match; an unknown alias does
  // nothing.
  for (const SSHHost &host : m_sshHosts) {
    if (host.alias != alias) continue;
    m_deps.runInTerminal(SSHRules::command(host.alias), m_deps.home);
    return;
  }
}

void SSHStore::openConfig() {
  if (m_deps.openInEditor && !m_deps.home.isEmpty()) m_deps.openInEditor(SSHRules::configPath(m_deps.home));
}

void SSHStore::updateRows() {
  QList<KeyedRowsModel::Row> rows;
  QHash<QString, int> seen;
  for (const SSHHost &h : SSHRules::filtered(m_sshHosts, m_sshFilter)) {
    // A name given twice keeps both rows, the second keyed apart.
    const int n = seen[h.alias]++;
    // For example, two hosts named web get the keys "web" and "web\n1".
    rows.append({n == 0 ? h.alias : h.alias + u'\n' + QString::number(n), SSHRules::rowValues(h)});
  }
  m_rows.setRows(rows);
  const bool visible = SSHRules::searchVisible(hostCount(), m_sshFilter);
  // The signal is emitted only when the flag actually flips, not on every rebuild.
  if (visible != m_searchVisible) {
    m_searchVisible = visible;
    Q_EMIT searchVisibleChanged();
  }
}
