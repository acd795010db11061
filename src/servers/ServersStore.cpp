/*
 * Holds the last scan and what is derived from it, and rebuilds the tab's rows from those fields
 * plus the Links callbacks. applyScan stores allServers and appends one CPU sample per process,
 * then recompute filters the visible servers and their port conflicts. Changes to servers,
 * conflicts or CPU history each trigger refreshRows. While m_holdRows is set, those triggers only
 * mark m_rowsStale, and the batch refreshes once at its end.
 */
#include "servers/ServersStore.h"

#include "servers/ProcessManager.h"

#include <QPointer>
#include <QScopedValueRollback>
#include <qcoro/qcorofuture.h>

ServersStore::ServersStore(Deps deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)) {
  // The list views read the keyed model; it follows `servers` by diffing.
  connect(this, &ServersStore::serversChanged, this, [this] { m_serverList.setItems(m_servers); });
  for (auto signal : {&ServersStore::serversChanged, &ServersStore::conflictingPortsChanged,
                      &ServersStore::cpuHistoryChanged})
    connect(this, signal, this, &ServersStore::refreshRows);
}

void ServersStore::refreshRows() {
  if (m_holdRows) {
    m_rowsStale = true;  // the holder refreshes once at its end
    return;
  }
  m_rowsStale = false;
  const bool ngrok = m_links.ngrokInstalled();
  const std::optional<int> launching = m_links.launchingPort();
  QList<ServerRowInput> inputs;
  inputs.reserve(m_servers.size());
  for (const DevServer &s : m_servers) {
    ServerRowInput in;
    in.server = s;
    in.conflicting = m_conflictingPorts.contains(s.port);
    in.lanURL = lanURL(s);
    in.tunnelURL = m_links.tunnelURL(s.port);
    in.ngrokInstalled = ngrok;
    // An empty optional equals no port, so no row is launching when no tunnel is starting.
    in.launching = launching == s.port;
    in.cpuSamples = m_cpuHistory.value(s.pid);
    inputs.append(std::move(in));
  }
  m_rows.setInputs(inputs);
}

void ServersStore::applyScan(const QList<DevServer> &found) {
  {
    // The rollback restores the old value on leaving, so recompute's own hold ends with the rows
    // still held, and its refresh waits for this block.
    const QScopedValueRollback hold(m_holdRows, true);
    setAllServers(found);
    // Both read allServers, so they must follow setAllServers.
    recordCPUHistory();
    recompute();
  }
  // A pass that changed nothing the rows show costs no row work at all.
  if (m_rowsStale) refreshRows();
}

QFuture<QList<DevServer>> ServersStore::scan() const {
  if (!m_deps.scanPorts) return QtFuture::makeReadyFuture(QList<DevServer>{});
  return m_deps.scanPorts();
}

void ServersStore::recompute() {
  QList<DevServer> visible;
  visible.reserve(m_allServers.size());
  for (const DevServer &s : m_allServers)
    if (m_showAll || s.kind != ServerKind::other) visible.append(s);
  {
    const QScopedValueRollback hold(m_holdRows, true);
    setServers(visible);
    setConflictingPorts(findConflicts(m_servers));
  }
  // After toggleShowAll this refreshes at once; inside applyScan it only marks the rows stale
  // again.
  if (m_rowsStale) refreshRows();
}

void ServersStore::toggleShowAll() {
  setShowAll(!m_showAll);
  recompute();
}

PortSet ServersStore::findConflicts(const QList<DevServer> &servers) {
  QHash<int, QSet<qint32>> pidsByPort;
  // Pids are counted as a set, so a pid listed twice on one port counts once; two different pids
  // make a conflict.
  for (const DevServer &s : servers) pidsByPort[s.port].insert(s.pid);
  PortSet conflicts;
  for (auto it = pidsByPort.cbegin(); it != pidsByPort.cend(); ++it)
    if (it.value().size() >= 2) conflicts.insert(it.key());
  return conflicts;
}

void ServersStore::recordCPUHistory() {
  CPUHistory next;
  // Built from allServers, so hidden processes keep their history. A pid absent from this scan
  // loses its history, because next starts empty.
  for (const DevServer &s : m_allServers) {
    if (next.contains(s.pid)) continue;  // one sample per process per pass
    QList<double> samples = m_cpuHistory.value(s.pid);
    samples.append(s.cpuPercent.value_or(0));
    // Keeps the last 30 samples: a 31st sample drops the oldest.
    if (samples.size() > kHistoryLength) samples.remove(0, samples.size() - kHistoryLength);
    next.insert(s.pid, samples);
  }
  setCpuHistory(next);
}

std::optional<QString> ServersStore::lanURL(const DevServer &server) const {
  const std::optional<QString> ip = m_links.localIP();
  if (!ip) return std::nullopt;
  return QStringLiteral("http://%1:%2").arg(*ip).arg(server.port);
}

QCoro::Task<> ServersStore::kill(const DevServer &server) {
  if (!m_deps.killProcess) co_return;
  // The store may be destroyed during the await, so the QPointer is checked before any member is
  // touched again.
  QPointer<ServersStore> self(this);
  co_await m_deps.killProcess(server.pid);
  if (!self || !m_links.refresh) co_return;
  // Refresh at once so the list, the conflict marks and keep-awake reflect the
  // stopped server now rather than at the next periodic pass.
  co_await m_links.refresh();
}

void ServersStore::killServer(const QVariant &server) {
  if (!server.canConvert<DevServer>()) return;
  // The returned task is not awaited; a value that isn't a DevServer is ignored.
  kill(server.value<DevServer>());
}

void ServersStore::openInBrowser(int port) {
  if (!m_deps.openUrl) return;
  const QUrl url = ProcessManager::localUrl(port);
  // A port outside 1..65535 gives an invalid URL and opens nothing.
  if (url.isValid()) m_deps.openUrl(url);
}
