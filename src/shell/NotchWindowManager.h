#pragma once

#include <QList>
#include <QObject>
#include <memory>
#include <vector>

class PanelModel;
class NotchWindowController;
class QQmlEngine;
class QScreen;

// Owns one notch window per chosen display and rebuilds them all whenever the
// displays change or the user picks other displays in the settings. Windows
// are recreated, never moved, so each starts with fresh view state.
class NotchWindowManager : public QObject {
  Q_OBJECT
 public:
  explicit NotchWindowManager(PanelModel *model, QObject *parent = nullptr);
  ~NotchWindowManager() override;

  void rebuild();
  QList<QScreen *> screensToShow() const;
  const std::vector<std::unique_ptr<NotchWindowController>> &controllers() const { return m_controllers; }

 Q_SIGNALS:
  void rebuilt();
  // The gear button of one of the windows was clicked.
  void settingsRequested();

 private:
  void watchScreen(QScreen *screen);
  void scheduleRebuild();

  PanelModel *m_model;
  std::unique_ptr<QQmlEngine> m_engine;
  std::vector<std::unique_ptr<NotchWindowController>> m_controllers;
  bool m_rebuildPending = false;
};
