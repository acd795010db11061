#pragma once

#include <QObject>
#include <memory>

class NotchViewModel;
class NotchWindowManager;
class Workspace;

// The launch sequence, the keyboard shortcuts that stand in for a main menu,
// and the orderly stop when the program quits.
class AppDelegate : public QObject {
  Q_OBJECT
 public:
  AppDelegate();
  ~AppDelegate() override;

  void applicationDidFinishLaunching();
  void applicationWillTerminate();

  NotchViewModel *model() const { return m_model.get(); }
  NotchWindowManager *windowManager() const { return m_windowManager.get(); }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  std::unique_ptr<Workspace> m_workspace;
  std::unique_ptr<NotchViewModel> m_model;
  std::unique_ptr<NotchWindowManager> m_windowManager;
};
