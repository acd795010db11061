#include "tunnels/TunnelsStore.h"

#include "core/CopyOf.h"
#include "core/Executors.h"

#include "tunnels/TunnelManager.h"
#include "tunnels/TunnelScanner.h"
#include "tunnels/TunnelCardRules.h"

#include <QProcess>
#include <QtConcurrent/QtConcurrentRun>
#include <chrono>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

namespace {
constexpr qint64 kTunnelsExpandedMs = 5'000;
constexpr qint64 kTunnelsCollapsedMs = 20'000;
// A launch polls the agent 20 times, half a second apart: about 10 s for
// ngrok to sign in and report the public URL.
constexpr int kLaunchPolls = 20;
constexpr std::chrono::milliseconds kLaunchPollInterval{500};
// How long a stop waits for our own ngrok to be gone before re-reading the
// agent, so that the list does not show the tunnel that was just stopped.
constexpr int kStopWaitSteps = 20;
constexpr std::chrono::milliseconds kStopWaitStep{100};
}  // namespace

TunnelsStore::TunnelsStore(Deps deps, QObject *parent) : QObject(parent), m_deps(std::move(deps)) {
  connect(this, &TunnelsStore::tunnelsChanged, this, [this] { m_tunnelList.setItems(m_tunnels); });
}

TunnelsStore::~TunnelsStore() { stop(); }

std::optional<Tunnel> TunnelsStore::tunnel(int port) const {
  const QString wanted = QString::number(port);
  for (const Tunnel &t : m_tunnels)
    if (t.localPort() == wanted) return t;
  return std::nullopt;
}

QVariant TunnelsStore::tunnelURLFor(int port) const {
  const std::optional<Tunnel> t = tunnel(port);
  return t ? QVariant(t->publicURL) : QVariant();
}

QCoro::Task<std::optional<QString>> TunnelsStore::ngrokPath() {
  if (m_ngrokLookedUp) co_return copyOf(m_ngrokPath);
  if (!m_deps.ngrokPath) co_return std::nullopt;
  QPointer<TunnelsStore> self(this);
  // The lookup may run a login shell, which can take a while: off the main thread.
  const std::optional<QString> found = co_await QtConcurrent::run(&Executors::io(), m_deps.ngrokPath);
  if (self) {
    m_ngrokPath = found;
    m_ngrokLookedUp = true;
    setNgrokInstalled(found.has_value());
  }
  co_return found;
}

void TunnelsStore::start() {
  m_tunnelLoopWanted = true;
  QCoro::connect(ngrokPath(), this, [this](const std::optional<QString> &path) {
    // A stop() during the lookup wins; a second start() adds no second loop.
    if (!path || !m_tunnelLoopWanted || m_tunnelTask) return;
    m_tunnelTask = PeriodicLoop::started(
        [this] { return scanTunnels(); },
        [this] { return m_links.isExpanded() ? kTunnelsExpandedMs : kTunnelsCollapsedMs; }, this, m_deps.clock);
  });
}

void TunnelsStore::stop() {
  m_tunnelLoopWanted = false;
  PeriodicLoop::end(m_tunnelTask);
  terminateTunnelProcess();
}

void TunnelsStore::terminateTunnelProcess() {
  QProcess *process = m_tunnelProcess;
  m_tunnelProcess = nullptr;
  TunnelManager::terminate(process);
}

QCoro::Task<QList<Tunnel>> TunnelsStore::askAgent() {
  if (m_deps.tunnelAgent.isEmpty()) return TunnelScanner::scan(nullptr, {});
  if (!m_agentNet) m_agentNet = TunnelScanner::makeManager();
  return TunnelScanner::scan(m_agentNet, m_deps.tunnelAgent);
}

QCoro::Task<> TunnelsStore::scanTunnels() {
  QPointer<TunnelsStore> self(this);
  const std::optional<QString> path = co_await ngrokPath();
  if (!self) co_return;
  if (!path) {
    if (!m_tunnels.isEmpty()) setTunnels({});
    co_return;
  }
  const QList<Tunnel> found = co_await askAgent();
  if (!self) co_return;
  setTunnels(found);
}

QCoro::Task<> TunnelsStore::launchTunnel(int port) {
  QPointer<TunnelsStore> self(this);
  const std::optional<QString> path = co_await ngrokPath();
  if (!self || !path) co_return;

  // One tunnel of ours at a time; a launch still polling for the previous
  // one sees the new number and leaves the launch state to this one.
  terminateTunnelProcess();
  const quint64 launch = ++m_tunnelLaunch;
  setIsLaunchingTunnel(true);
  setExposedPort(port);

  QProcess *process = TunnelManager::launch(*path, port);
  if (!process) {
    setIsLaunchingTunnel(false);
    setExposedPort(std::nullopt);
    co_return;
  }
  process->setParent(this);
  m_tunnelProcess = process;
  const QPointer<QProcess> mine(process);

  for (int poll = 0; poll < kLaunchPolls; ++poll) {
    co_await QCoro::sleepFor(kLaunchPollInterval);
    if (!self || launch != m_tunnelLaunch) co_return;
    const QList<Tunnel> found = co_await askAgent();
    if (!self || launch != m_tunnelLaunch) co_return;
    setTunnels(found);
    if (const std::optional<Tunnel> up = tunnel(port)) {
      if (m_deps.setClipboardText) m_deps.setClipboardText(up->publicURL);
      break;
    }
    // ngrok gave up (no auth token, port already tunnelled) or was stopped.
    if (!mine || mine->state() == QProcess::NotRunning) break;
  }
  setIsLaunchingTunnel(false);
  // exposedPort keeps the port, also when no URL showed up in time.
}

void TunnelsStore::stopTunnel() {
  ++m_tunnelLaunch;  // a launch still polling ends here
  QPointer<QProcess> ending = m_tunnelProcess;
  terminateTunnelProcess();
  setIsLaunchingTunnel(false);
  setExposedPort(std::nullopt);
  afterStopTunnel(ending);
}

QCoro::Task<> TunnelsStore::afterStopTunnel(QPointer<QProcess> ending) {
  QPointer<TunnelsStore> self(this);
  // pkill is quick but still a child process: not on the main thread.
  if (m_deps.killAllTunnels) co_await QtConcurrent::run(&Executors::io(), m_deps.killAllTunnels);
  for (int step = 0; step < kStopWaitSteps && ending && ending->state() != QProcess::NotRunning; ++step)
    co_await QCoro::sleepFor(kStopWaitStep);
  if (!self) co_return;
  co_await scanTunnels();
}

void TunnelsStore::openTunnel(const QString &publicURL) {
  if (!m_deps.openUrl) return;
  if (const std::optional<QUrl> url = TunnelCardRules::openableURL(publicURL)) m_deps.openUrl(*url);
}

void TunnelsStore::openAddress(const QString &url) {
  const QUrl address(url);
  if (m_deps.openUrl && address.isValid() && !address.isRelative()) m_deps.openUrl(address);
}
