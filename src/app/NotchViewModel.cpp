#include "app/NotchViewModel.h"

#include "servers/KeepAwake.h"

#include <qcoro/qcorofuture.h>

namespace {
constexpr qint64 kRefreshExpandedMs = 3'000;
constexpr qint64 kRefreshCollapsedMs = 10'000;
// Repositories every 5 s while the panel is open, 15 s while closed; CI once a minute.
constexpr qint64 kGitExpandedMs = 5'000;
constexpr qint64 kGitCollapsedMs = 15'000;
constexpr qint64 kCIMs = 60'000;
}  // namespace

NotchViewModel::NotchViewModel(Deps deps, QObject *parent) : PanelModel(parent), m_deps(std::move(deps)) {
  m_deps.tunnels.clock = m_deps.clock;
  m_deps.network.clock = m_deps.clock;
  m_deps.claude.clock = m_deps.clock;
  m_deps.focus.clock = m_deps.clock;
  m_serversStore = new ServersStore(m_deps.servers, this);
  m_tunnelsStore = new TunnelsStore(m_deps.tunnels, this);
  m_networkStore = new NetworkStore(m_deps.network, this);
  m_claudeStore = new ClaudeStore(m_deps.claude, this);
  m_focusStore = new FocusStore(m_deps.focus, this);
  m_gitStore = new GitStore(m_deps.git, this);
  m_scriptsStore = new ScriptsStore(m_deps.scripts, this);
  m_sshStore = new SSHStore(m_deps.ssh, this);
  m_clipboard = new Clipboard(m_deps.setClipboardText, this);

  // What the stores need from each other, handed over here.
  m_serversStore->setLinks(
      {.localIP = [this] { return m_networkStore->localIP(); },
       .tunnelURL = [this](int port) -> std::optional<QString> {
         const std::optional<Tunnel> t = m_tunnelsStore->tunnel(port);
         return t ? std::optional<QString>(t->publicURL) : std::nullopt;
       },
       .ngrokInstalled = [this] { return m_tunnelsStore->ngrokInstalled(); },
       .launchingPort = [this]() -> std::optional<int> {
         return m_tunnelsStore->isLaunchingTunnel() ? m_tunnelsStore->exposedPort() : std::nullopt;
       },
       .refresh = [this] { return refresh(); }});
  // The rows show the LAN address and the tunnels; they follow both.
  connect(m_networkStore, &NetworkStore::localIPChanged, m_serversStore, &ServersStore::refreshRows);
  for (auto signal : {&TunnelsStore::tunnelsChanged, &TunnelsStore::ngrokInstalledChanged,
                      &TunnelsStore::isLaunchingTunnelChanged, &TunnelsStore::exposedPortChanged})
    connect(m_tunnelsStore, signal, m_serversStore, &ServersStore::refreshRows);
  m_tunnelsStore->setLinks({.isExpanded = [this] { return isExpanded(); }});
  // The running servers' folders: a repository or project is active while a
  // dev server works in it.
  const auto serverCwds = [this] {
    QStringList cwds;
    for (const DevServer &s : m_serversStore->allServers())
      if (s.cwd) cwds.append(*s.cwd);
    return cwds;
  };
  m_gitStore->setLinks({.serverCwds = serverCwds});
  m_scriptsStore->setLinks({.serverCwds = serverCwds});

  connect(this, &PanelModel::keepAwakeManualChanged, this, &NotchViewModel::refreshKeepAwake);
  connect(m_serversStore, &ServersStore::allServersChanged, this, &NotchViewModel::refreshKeepAwake);
  refreshKeepAwake();
}

NotchViewModel::~NotchViewModel() { stop(); }

void NotchViewModel::start() {
  if (m_refreshTask) return;
  // The loops hold the model through `this` only inside passes that the loop
  // itself owns; the loop objects are children of the model and die with it.
  m_refreshTask = PeriodicLoop::started(
      [this] { return refresh(); }, [this] { return isExpanded() ? kRefreshExpandedMs : kRefreshCollapsedMs; },
      this, m_deps.clock);
  m_sshStore->reloadHosts();
  m_gitLoop = PeriodicLoop::started(
      [this] { return refreshGitAndProjects(); },
      [this] { return isExpanded() ? kGitExpandedMs : kGitCollapsedMs; }, this, m_deps.clock);
  m_ciLoop = PeriodicLoop::started([this] { return m_gitStore->refreshCI(); }, [] { return kCIMs; }, this,
                                   m_deps.clock);
  m_claudeStore->start();
  m_networkStore->start();
  m_tunnelsStore->start();
  if (m_deps.observeWake) m_wakeObserver = m_deps.observeWake(this, [this] { onWake(); });
}

void NotchViewModel::stop() {
  PeriodicLoop::end(m_refreshTask);
  PeriodicLoop::end(m_gitLoop);
  PeriodicLoop::end(m_ciLoop);
  m_claudeStore->stop();
  m_networkStore->stop();
  m_tunnelsStore->stop();
  m_focusStore->stop();
  if (m_wakeObserver) {
    disconnect(m_wakeObserver);
    m_wakeObserver = {};
  }
}

void NotchViewModel::onWake() {
  QCoro::connect(m_claudeStore->pollRealUsage(), this, [this] { Q_EMIT wakeHandled(); });
}

QCoro::Task<> NotchViewModel::refresh() {
  QPointer<NotchViewModel> self(this);
  const QList<DevServer> found = co_await m_serversStore->scan();
  if (!self) co_return;
  m_serversStore->applyScan(found);
  m_networkStore->readInterfaces();
  applyKeepAwake();
  if (isLoading()) setIsLoading(false);
}

QCoro::Task<> NotchViewModel::refreshGitAndProjects() {
  QPointer<NotchViewModel> self(this);
  co_await m_gitStore->refreshGit();
  if (!self) co_return;
  co_await m_scriptsStore->refreshProjects();
}

void NotchViewModel::applyKeepAwake() {
  if (!m_deps.applyKeepAwake) return;
  const KeepAwakeState state =
      KeepAwake::evaluate(keepAwakeManual(), m_deps.keepAwakeAuto(), m_serversStore->allServers());
  m_deps.applyKeepAwake(state.active, state.reason);
}

void NotchViewModel::refreshKeepAwake() {
  const KeepAwakeState state =
      KeepAwake::evaluate(keepAwakeManual(), m_deps.keepAwakeAuto(), m_serversStore->allServers());
  showKeepAwake(state.active, state.reason);
}

void NotchViewModel::toggleKeepAwake() {
  PanelModel::toggleKeepAwake();
  applyKeepAwake();
}

void NotchViewModel::setExpanded(bool expanded) {
  if (expanded == isExpanded()) return;
  setIsExpandedField(expanded);
  if (!expanded) return;
  // The SSH hosts are re-read on every opening; edits show from the next one.
  m_sshStore->reloadHosts();
  expansionPass();
}

QCoro::Task<> NotchViewModel::expansionPass() {
  QPointer<NotchViewModel> self(this);
  co_await refresh();
  if (!self) co_return;
  co_await m_gitStore->refreshGit();
  if (!self) co_return;
  co_await m_scriptsStore->refreshProjects();
  if (!self) co_return;
  co_await m_gitStore->refreshCI();
  if (!self) co_return;
  co_await m_tunnelsStore->scanTunnels();
}
