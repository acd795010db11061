#pragma once

#include "app/NotchViewModel.h"

#include <QObject>
#include <functional>
#include <memory>

class NotchWindowManager;
class SettingsWindowController;
class Workspace;

// The launch sequence, the keyboard shortcuts that stand in for a main menu,
// and the orderly stop when the program quits.
class AppDelegate : public QObject {
  Q_OBJECT
 public:
  // `adjust` lets a test build point the seams at local endpoints; the
  // shipped program passes nothing.
  explicit AppDelegate(const std::function<void(NotchViewModel::Deps &)> &adjust = {});
  ~AppDelegate() override;

  void applicationDidFinishLaunching();
  void applicationWillTerminate();

  NotchViewModel *model() const { return m_model.get(); }
  NotchWindowManager *windowManager() const { return m_windowManager.get(); }
  SettingsWindowController *settingsWindow() const { return m_settingsWindow.get(); }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  std::unique_ptr<Workspace> m_workspace;
  std::unique_ptr<NotchViewModel> m_model;
  std::unique_ptr<NotchWindowManager> m_windowManager;
  std::unique_ptr<SettingsWindowController> m_settingsWindow;
};
