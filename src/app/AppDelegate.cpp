#include "app/AppDelegate.h"
#include "app/ProductionDeps.h"

#include "app/NotchViewModel.h"
#include "shell/NotchWindowManager.h"
#include "platform/Workspace.h"
#include "core/SettingsStore.h"
#include "settings/SettingsWindowController.h"

#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>


AppDelegate::AppDelegate(const std::function<void(NotchViewModel::Deps &)> &adjust)
    : m_workspace(std::make_unique<LinuxWorkspace>()) {
  NotchViewModel::Deps deps = productionDeps(m_workspace.get());
  if (adjust) adjust(deps);
  m_settingsWindow = std::make_unique<SettingsWindowController>(deps.settings, &SettingsStore::shared());
  m_model = std::make_unique<NotchViewModel>(std::move(deps));
}

AppDelegate::~AppDelegate() {
  m_settingsWindow.reset();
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
  // The gear button of any notch window opens the one settings window.
  connect(m_windowManager.get(), &NotchWindowManager::settingsRequested, m_settingsWindow.get(),
          &SettingsWindowController::show);
  m_model->start();
  m_settingsWindow->start();
}

void AppDelegate::applicationWillTerminate() {
  m_settingsWindow->stop();
  m_model->stop();
}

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
