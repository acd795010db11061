#pragma once

#include "core/BootTimer.h"
#include "core/PeriodicLoop.h"
#include "settings/SettingsViewModel.h"
#include "shell/PanelModel.h"

#include <QObject>
#include <functional>

// The root model: makes the feature stores, starts and stops their loops in
// order, runs the composed refresh pass (scan -> interfaces -> CPU history ->
// recompute -> keep-awake -> loading flag) and the expansion pass, and
// handles waking from sleep. Lives on the main thread for the whole process.
class NotchViewModel : public PanelModel {
  Q_OBJECT

 public:
  // Every seam of the program. Defaults touch nothing real; the production
  // values are built in app/ProductionDeps.cpp.
  struct Deps {
    ServersStore::Deps servers;
    TunnelsStore::Deps tunnels;
    NetworkStore::Deps network;
    ClaudeStore::Deps claude;
    GitStore::Deps git;
    FocusStore::Deps focus;
    // The settings window's page (the application delegate makes the window).
    SettingsViewModel::Deps settings;
    ScriptsStore::Deps scripts;
    SSHStore::Deps ssh;
    // The boot clock of every loop (each store's own clock is set from it).
    BootTimer::Clock clock = BootTimer::bootNowNs;
    // Registers a callback for "the machine woke from sleep"; the connection
    // is the observer token that stop() removes. Absent: no wake handling.
    std::function<QMetaObject::Connection(QObject *context, std::function<void()>)> observeWake;
    // Takes or releases the keep-awake lock (the power manager).
    std::function<void(bool active, const QString &reason)> applyKeepAwake;
    // Whether automatic keep-awake is on (a setting).
    std::function<bool()> keepAwakeAuto = [] { return true; };
    // Puts text (an address, a tunnel's public URL) on the clipboard.
    std::function<void(const QString &)> setClipboardText;
  };

  explicit NotchViewModel(Deps deps, QObject *parent = nullptr);
  ~NotchViewModel() override;

  // Loops
  void start();
  void stop();
  bool isStarted() const { return m_refreshTask != nullptr; }
  QCoro::Task<> refresh();
  // The git loop's pass: the repositories, then the projects.
  QCoro::Task<> refreshGitAndProjects();

  // Keep-awake: the user's request, or automatic while a dev server runs.
  // Re-applies the rule to the power lock (after every pass and on the button).
  void applyKeepAwake();
  // Re-reads the rule's two figures for the views (after its inputs changed,
  // the automatic setting included).
  void refreshKeepAwake();
  void toggleKeepAwake() override;

  void setExpanded(bool expanded) override;

 Q_SIGNALS:
  void wakeHandled();

 private:
  void onWake();
  QCoro::Task<> expansionPass();

  Deps m_deps;
  PeriodicLoop *m_refreshTask = nullptr;
  PeriodicLoop *m_gitLoop = nullptr;
  PeriodicLoop *m_ciLoop = nullptr;
  QMetaObject::Connection m_wakeObserver;
};
