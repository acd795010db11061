/*
 * Feeds the notch views from periodic passes. start creates PeriodicLoop children for refresh,
 * Claude usage, the public address and tunnels, and registers the wake callback; stop ends and
 * removes them. A refresh pass scans ports through the Services seam, then updates servers,
 * interfaces, local address, CPU history, the visible list with its conflicts, and the keep-awake
 * lock. Keep-awake figures come from KeepAwake::evaluate on demand, and cached copies let their
 * signals fire only on change.
 */
#include "core/NotchViewModel.h"


#include "servers/KeepAwake.h"

#include <QSysInfo>
#include <qcoro/qcorofuture.h>

namespace {
// The refresh pause is chosen from m_isExpanded by a function rather than fixed.
constexpr qint64 kRefreshExpandedMs = 3'000;
constexpr qint64 kRefreshCollapsedMs = 10'000;
constexpr qint64 kPublicIPPauseMs = 600'000;
}  // namespace

NotchViewModel::NotchViewModel(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_hostname(QSysInfo::machineHostName()) {
  // The list views read the keyed model; it follows `servers` by diffing.
  connect(this, &NotchViewModel::serversChanged, this,
          [this] { m_serverList.setItems(m_servers); });
  connect(this, &NotchViewModel::keepAwakeManualChanged, this, &NotchViewModel::refreshKeepAwake);
  connect(this, &NotchViewModel::allServersChanged, this, &NotchViewModel::refreshKeepAwake);
  // The cache starts at the rule's value, so a later refreshKeepAwake notifies only on a real
  // change.
  const KeepAwakeState initial = KeepAwake::evaluate(m_keepAwakeManual, m_services.keepAwakeAuto(), m_allServers);
  m_keepAwakeActiveShown = initial.active;
  m_keepAwakeReasonShown = initial.reason;
}

NotchViewModel::~NotchViewModel() { stop(); }

PeriodicLoop *NotchViewModel::makeLoop(PeriodicLoop::Pass pass, PeriodicLoop::PauseMs pause) {
  auto *loop = new PeriodicLoop(std::move(pass), std::move(pause), this, m_services.clock);
  loop->start();
  return loop;
}

void NotchViewModel::start() {
  // A second start does nothing while the refresh loop exists; isStarted reads the same pointer.
  if (m_refreshTask) return;
  // The loops hold the model through `this` only inside passes that the loop
  // itself owns; the loop objects are children of the model and die with it.
  m_refreshTask = makeLoop([this] { return refresh(); },
                           [this] { return m_isExpanded ? kRefreshExpandedMs : kRefreshCollapsedMs; });
  startClaudeLoops();
  m_publicIPTask = makeLoop([this] { return fetchPublicIP(); }, [] { return kPublicIPPauseMs; });
  startTunnelLoop();
  if (m_services.observeWake) m_wakeObserver = m_services.observeWake(this, [this] { onWake(); });
}

void NotchViewModel::stop() {
  if (m_refreshTask) {
    m_refreshTask->stop();
    m_refreshTask->deleteLater();
    m_refreshTask = nullptr;
  }
  stopClaudeLoops();
  if (m_publicIPTask) {
    m_publicIPTask->stop();
    m_publicIPTask->deleteLater();
    m_publicIPTask = nullptr;
  }
  stopTunnels();
  if (m_wakeObserver) {
    disconnect(m_wakeObserver);
    m_wakeObserver = {};
  }
}

void NotchViewModel::onWake() {
  QCoro::connect(pollRealUsage(), this, [this] { Q_EMIT wakeHandled(); });
}

QCoro::Task<> NotchViewModel::refresh() {
  // The guard detects destruction of the model during the awaited scan, so later steps never touch
  // a dead object.
  QPointer<NotchViewModel> self(this);
  const QList<DevServer> found = co_await m_services.scanPorts();
  if (!self) co_return;
  setAllServers(found);
  setNetworkInterfaces(m_services.interfaces());
  // The local address is the first interface's ip, or none when there is no interface; lanURL then
  // returns none.
  setLocalIP(m_networkInterfaces.isEmpty() ? std::nullopt
                                           : std::optional<QString>(m_networkInterfaces.first().ip));
  recordCPUHistory();
  recompute();
  applyKeepAwake();
  if (m_isLoading) setIsLoading(false);
}

bool NotchViewModel::keepAwakeActive() const {
  return KeepAwake::evaluate(m_keepAwakeManual, m_services.keepAwakeAuto(), m_allServers).active;
}

QString NotchViewModel::keepAwakeReason() const {
  return KeepAwake::evaluate(m_keepAwakeManual, m_services.keepAwakeAuto(), m_allServers).reason;
}

void NotchViewModel::applyKeepAwake() {
  if (!m_services.applyKeepAwake) return;
  const KeepAwakeState state = KeepAwake::evaluate(m_keepAwakeManual, m_services.keepAwakeAuto(), m_allServers);
  m_services.applyKeepAwake(state.active, state.reason);
}

void NotchViewModel::refreshKeepAwake() {
  const KeepAwakeState state = KeepAwake::evaluate(m_keepAwakeManual, m_services.keepAwakeAuto(), m_allServers);
  // Each flag is compared against its own cached value, so each signal reports only its figure.
  const bool activeChanged = state.active != m_keepAwakeActiveShown;
  const bool reasonChanged = state.reason != m_keepAwakeReasonShown;
  m_keepAwakeActiveShown = state.active;
  m_keepAwakeReasonShown = state.reason;
  if (activeChanged) Q_EMIT keepAwakeActiveChanged();
  if (reasonChanged) Q_EMIT keepAwakeReasonChanged();
}

void NotchViewModel::toggleKeepAwake() {
  setKeepAwakeManual(!m_keepAwakeManual);
  applyKeepAwake();
}

void NotchViewModel::recompute() {
  QList<DevServer> visible;
  visible.reserve(m_allServers.size());
  for (const DevServer &s : m_allServers)
    if (m_showAll || s.kind != ServerKind::other) visible.append(s);
  setServers(visible);
  setConflictingPorts(findConflicts(m_servers));
}

void NotchViewModel::toggleShowAll() {
  setShowAll(!m_showAll);
  recompute();
}

PortSet NotchViewModel::findConflicts(const QList<DevServer> &servers) {
  QHash<int, QSet<qint32>> pidsByPort;
  // The pid sets merge duplicate rows of one process. Two distinct pids on a port, such as port
  // 3000 held by pids 10 and 11, mark it as conflicting.
  for (const DevServer &s : servers) pidsByPort[s.port].insert(s.pid);
  PortSet conflicts;
  for (auto it = pidsByPort.cbegin(); it != pidsByPort.cend(); ++it)
    if (it.value().size() >= 2) conflicts.insert(it.key());
  return conflicts;
}

void NotchViewModel::recordCPUHistory() {
  CPUHistory next;
  for (const DevServer &s : m_allServers) {
    if (next.contains(s.pid)) continue;  // one sample per process per pass
    QList<double> samples = m_cpuHistory.value(s.pid);
    // A missing CPU reading counts as 0.
    samples.append(s.cpuPercent.value_or(0));
    // Keeps the newest 30 samples. Pids absent from this pass lose their history, since next
    // starts empty.
    if (samples.size() > kHistoryLength) samples.remove(0, samples.size() - kHistoryLength);
    next.insert(s.pid, samples);
  }
  setCpuHistory(next);
}

std::optional<QString> NotchViewModel::lanURL(const DevServer &server) const {
  if (!m_localIP) return std::nullopt;
  return QStringLiteral("http://%1:%2").arg(*m_localIP).arg(server.port);
}

QVariant NotchViewModel::lanURLFor(int port) const {
  // lanURL reads only the port, so a blank server carrying it is enough. No local address yields a
  // null QVariant.
  DevServer s;
  s.port = port;
  auto url = lanURL(s);
  return url ? QVariant(*url) : QVariant();
}

void NotchViewModel::setExpanded(bool expanded) {
  // Only a change to expanded starts the extra pass.
  if (expanded == m_isExpanded) return;
  setIsExpandedField(expanded);
  if (expanded) expansionPass();
}

QCoro::Task<> NotchViewModel::expansionPass() {
  QPointer<NotchViewModel> self(this);
  // The tunnel scan waits for the refresh and is skipped if the model died in between.
  co_await refresh();
  if (!self) co_return;
  co_await scanTunnels();
}
