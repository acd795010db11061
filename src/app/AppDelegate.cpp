#include "app/AppDelegate.h"

#include "claude/ClaudeCredentials.h"
#include "claude/ClaudeFolders.h"
#include "core/NotchViewModel.h"
#include "network/NetworkInfo.h"
#include "notch/NotchWindowManager.h"
#include "platform/Workspace.h"
#include "core/SettingsStore.h"
#include "servers/PortScanner.h"
#include "servers/PowerManager.h"
#include "servers/TunnelManager.h"
#include "servers/TunnelScanner.h"

#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>

namespace {
NotchViewModel::Services productionServices(Workspace *workspace) {
  NotchViewModel::Services s;
  s.scanPorts = [] { return PortScanner::scan(); };
  s.interfaces = [] { return NetworkInfo::allInterfaces(); };
  s.observeWake = [workspace](QObject *context, std::function<void()> onWake) {
    return QObject::connect(workspace, &Workspace::didWake, context, std::move(onWake));
  };
  s.applyKeepAwake = [](bool active, const QString &reason) { PowerManager::shared().apply(active, reason); };
  s.keepAwakeAuto = [] { return SettingsStore::shared().keepAwakeAuto(); };
  s.ngrokPath = [] { return TunnelManager::path(); };
  s.tunnelAgent = TunnelScanner::defaultAgent();
  s.killAllTunnels = [] { TunnelManager::killAll(); };
  // Claude Code's own variables say where it keeps its login and transcripts;
  // these are the only environment variables the program looks at.
  s.claudeFolders = ClaudeFolders::resolve(QDir::homePath(), qEnvironmentVariable("XDG_CONFIG_HOME"),
                                           qEnvironmentVariable("CLAUDE_CONFIG_DIR"));
  s.claudeCredentials = [folders = s.claudeFolders] { return ClaudeCredentials::read(folders); };
  s.publicIPURL = QUrl(QStringLiteral("https://api.ipify.org"));
  s.speedTestConfig.baseURL = QUrl(QStringLiteral("https://speed.cloudflare.com"));
  s.openUrl = [workspace](const QUrl &url) { workspace->openUrl(url); };
  s.setClipboardText = [workspace](const QString &text) { workspace->setClipboardText(text); };
  return s;
}
}  // namespace

AppDelegate::AppDelegate(const std::function<void(NotchViewModel::Services &)> &adjust)
    : m_workspace(std::make_unique<LinuxWorkspace>()) {
  NotchViewModel::Services services = productionServices(m_workspace.get());
  if (adjust) adjust(services);
  m_model = std::make_unique<NotchViewModel>(std::move(services));
}

AppDelegate::~AppDelegate() {
  m_windowManager.reset();
  m_model.reset();
}

void AppDelegate::applicationDidFinishLaunching() {
  // Ctrl+Q quits from any of the program's windows; text fields keep their
  // own editing keys (undo, redo, cut, copy, paste, select all).
  qGuiApp->installEventFilter(this);
  m_windowManager = std::make_unique<NotchWindowManager>(m_model.get());
  // The automatic keep-awake follows the setting at once, not at the next pass.
  connect(&SettingsStore::shared(), &SettingsStore::keepAwakeAutoChanged, m_model.get(), [this] {
    m_model->refreshKeepAwake();
    m_model->applyKeepAwake();
  });
  m_model->start();
}

void AppDelegate::applicationWillTerminate() { m_model->stop(); }

bool AppDelegate::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Q && key->modifiers() == Qt::ControlModifier) {
      QCoreApplication::quit();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}
