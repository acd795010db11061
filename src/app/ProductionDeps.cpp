#include "app/ProductionDeps.h"

#include "claude/ClaudeCredentials.h"
#include "claude/ClaudeFolders.h"
#include "core/SettingsStore.h"
#include "git/GitHubAuth.h"
#include "git/GitScanner.h"
#include "network/NetworkInfo.h"
#include "platform/Autostart.h"
#include "platform/Openers.h"
#include "platform/Notifier.h"
#include "platform/PowerManager.h"
#include "platform/Workspace.h"
#include "servers/PortScanner.h"
#include "scripts/TerminalRunner.h"
#include "servers/ProcessManager.h"
#include "shell/TabRegistry.h"
#include "ssh/SSHConfig.h"
#include "tunnels/TunnelManager.h"
#include "tunnels/TunnelScanner.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <memory>

NotchViewModel::Deps productionDeps(Workspace *workspace) {
  NotchViewModel::Deps d;
  const auto openUrl = [workspace](const QUrl &url) { workspace->openUrl(url); };
  const auto setClipboardText = [workspace](const QString &text) { workspace->setClipboardText(text); };

  d.servers.scanPorts = [] { return PortScanner::scan(); };
  d.servers.killProcess = [](qint32 pid) { return ProcessManager::kill(pid); };
  d.servers.openUrl = openUrl;

  d.network.interfaces = [] { return NetworkInfo::allInterfaces(); };
  d.network.publicIPURL = QUrl(QStringLiteral("https://api.ipify.org"));
  d.network.speedTestConfig.baseURL = QUrl(QStringLiteral("https://speed.cloudflare.com"));

  d.tunnels.ngrokPath = [] { return TunnelManager::path(); };
  d.tunnels.tunnelAgent = TunnelScanner::defaultAgent();
  d.tunnels.killAllTunnels = [] { TunnelManager::killAll(); };
  d.tunnels.setClipboardText = setClipboardText;
  d.tunnels.openUrl = openUrl;

  // Claude Code's own variables say where it keeps its login and transcripts;
  // these are the only environment variables the program looks at.
  d.claude.claudeFolders = ClaudeFolders::resolve(QDir::homePath(), qEnvironmentVariable("XDG_CONFIG_HOME"),
                                                  qEnvironmentVariable("CLAUDE_CONFIG_DIR"));
  d.claude.claudeCredentials = [folders = d.claude.claudeFolders] { return ClaudeCredentials::read(folders); };

  // Both tabs run their commands in the terminal chosen in the settings at the
  // moment of the click.
  const auto runInTerminal = [workspace](const QStringList &command, const QString &directory) {
    TerminalRunner::run(command, directory, SettingsStore::shared().terminalApp(), *workspace);
  };
  d.scripts.projectFolders = [] { return SettingsStore::shared().gitFolders(); };
  d.scripts.home = QDir::homePath();
  d.scripts.runInTerminal = runInTerminal;
  d.ssh.home = QDir::homePath();
  d.ssh.readHosts = [home = QDir::homePath()] { return SSHConfig::hosts(home); };
  d.ssh.runInTerminal = runInTerminal;
  d.ssh.openInEditor = [workspace](const QString &path) { Editor::open(*workspace, path); };
  // One cache for the life of the program: a repository whose HEAD and config
  // did not change costs one git process per pass.
  d.git.scanRepos = [cache = std::make_shared<GitScanCache>(), git = GitScanner::defaultRunner()](
                        QStringList serverCwds, QStringList folders) {
    return GitScanner::scan(std::move(serverCwds), std::move(folders), QDir::homePath(), git, cache,
                            QDateTime::currentSecsSinceEpoch());
  };
  d.git.gitFolders = [] { return SettingsStore::shared().gitFolders(); };
  d.git.readToken = [] { return GitHubAuth::read(); };
  d.git.saveToken = [](const QString &token) { return GitHubAuth::save(token); };
  d.git.clearToken = [] { return GitHubAuth::clear(); };
  d.git.github.baseUrl = QUrl(QStringLiteral("https://api.github.com"));
  d.git.openInEditor = [workspace](const QString &path) { Editor::open(*workspace, path); };
  d.git.openInTerminal = [workspace](const QString &path) { Terminal::open(*workspace, path); };
  d.git.openUrl = openUrl;
  d.focus.requestAuth = [] { Notifier::requestAuth(); };
  d.focus.notify = [](const QString &title, const QString &body) { Notifier::send(title, body); };

  d.observeWake = [workspace](QObject *context, std::function<void()> onWake) {
    return QObject::connect(workspace, &Workspace::didWake, context, std::move(onWake));
  };
  d.applyKeepAwake = [](bool active, const QString &reason) { PowerManager::shared().apply(active, reason); };
  d.keepAwakeAuto = [] { return SettingsStore::shared().keepAwakeAuto(); };
  d.setClipboardText = setClipboardText;

  // The settings window. Its token section writes the same keyring item that
  // the CI client reads (a blank token deletes it); both calls block and run
  // on the io pool.
  d.settings.readToken = [] { return GitHubAuth::read().value_or(QString()); };
  d.settings.saveToken = [](const QString &token) { GitHubAuth::save(token); };
  const Autostart autostart = Autostart::forThisProgram();
  d.settings.loginItemEnabled = [autostart] { return autostart.isEnabled(); };
  d.settings.setLoginItemEnabled = [autostart](bool on) { autostart.setEnabled(on); };
  d.settings.hasApplication = [workspace](const QString &identifier) {
    return workspace->applicationForIdentifier(identifier).has_value();
  };
  d.settings.quit = [] { QCoreApplication::quit(); };
  d.settings.homePath = QDir::homePath();
  d.settings.tabLabel = [](PanelTab tab) {
    const TabInfo &info = TabRegistry::info(tab);
    return TabLabel{info.title, info.symbol};
  };
  d.settings.updates.feed = QUrl(QStringLiteral(ORVANE_UPDATE_FEED));
  d.settings.updates.currentVersion = QStringLiteral(ORVANE_VERSION);
  d.settings.updates.settingsPath = SettingsStore::defaultFilePath();
  d.settings.updates.openUrl = openUrl;
  d.settings.updates.notify = [](const QString &title, const QString &body) { Notifier::send(title, body); };
  return d;
}
