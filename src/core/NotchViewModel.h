#pragma once

#include "core/KeyedListModel.h"
#include "core/ObservableField.h"
#include "core/PeriodicLoop.h"
#include "focus/FocusPhase.h"
#include "network/NetworkInterface.h"
#include "servers/DevServer.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

using CPUHistory = QHash<qint32, QList<double>>;
using PortSet = QSet<int>;

// Everything the notch windows show, and the owner of the periodic loops.
// Lives on the main thread for the whole process; background work hands its
// results back here. Feature methods live beside their features
// (servers/NotchViewModelServers.cpp and so on).
class NotchViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("created once by the application")

  Q_PROPERTY(KeyedListModel *serverList READ serverList CONSTANT)
  Q_PROPERTY(int serverCount READ serverCount NOTIFY serversChanged)
  Q_PROPERTY(int conflictCount READ conflictCount NOTIFY conflictingPortsChanged)
  Q_PROPERTY(int historyLength READ historyLength CONSTANT)
  Q_PROPERTY(QString hostname READ hostname CONSTANT)
  Q_PROPERTY(bool keepAwakeActive READ keepAwakeActive NOTIFY keepAwakeChanged)
  Q_PROPERTY(QString keepAwakeReason READ keepAwakeReason NOTIFY keepAwakeChanged)

  ORV_FIELD(QList<DevServer>, servers, setServers);
  ORV_FIELD(PortSet, conflictingPorts, setConflictingPorts);
  ORV_FIELD(bool, isLoading, setIsLoading) = true;
  ORV_FIELD(bool, showAll, setShowAll) = false;
  ORV_FIELD(bool, keepAwakeManual, setKeepAwakeManual) = false;
  ORV_FIELD(FocusPhase, focusPhase, setFocusPhase) = FocusPhase::idle;
  ORV_FIELD(double, focusRemaining, setFocusRemaining) = 0;
  ORV_FIELD(int, focusWorkMinutes, setFocusWorkMinutes) = 50;
  ORV_FIELD(int, focusBreakMinutes, setFocusBreakMinutes) = 10;
  ORV_OPTIONAL(QDateTime, focusEndsAt, setFocusEndsAt);
  ORV_FIELD(QString, runFilter, setRunFilter);
  ORV_FIELD(QString, gitFilter, setGitFilter);
  ORV_FIELD(QString, sshFilter, setSshFilter);
  ORV_OPTIONAL(QString, localIP, setLocalIP);
  ORV_FIELD(QList<NetworkInterface>, networkInterfaces, setNetworkInterfaces);
  ORV_OPTIONAL(QString, publicIP, setPublicIP);
  ORV_FIELD(bool, isFetchingPublicIP, setIsFetchingPublicIP) = false;
  ORV_OPTIONAL(int, exposedPort, setExposedPort);
  ORV_FIELD(bool, isLaunchingTunnel, setIsLaunchingTunnel) = false;
  ORV_FIELD(bool, isRunningSpeedTest, setIsRunningSpeedTest) = false;
  ORV_FIELD(QList<double>, downloadSamples, setDownloadSamples);
  ORV_FIELD(QList<double>, uploadSamples, setUploadSamples);
  ORV_FIELD(CPUHistory, cpuHistory, setCpuHistory);
  ORV_OPTIONAL(double, implied5h, setImplied5h);
  ORV_OPTIONAL(double, implied7d, setImplied7d);
  ORV_OPTIONAL(QString, claudeError, setClaudeError);
  ORV_FIELD(bool, isRefreshingClaude, setIsRefreshingClaude) = false;
  ORV_FIELD(QList<DevServer>, allServers, setAllServers);
  ORV_FIELD(bool, isExpanded, setIsExpandedField) = false;

 public:
  // The seams to the machine; tests replace them with fakes.
  struct Services {
    std::function<QFuture<QList<DevServer>>()> scanPorts;
    std::function<QList<NetworkInterface>()> interfaces;
    // Registers a callback for "the machine woke from sleep"; the connection
    // is the observer token that stop() removes. Absent: no wake handling.
    std::function<QMetaObject::Connection(QObject *context, std::function<void()>)> observeWake;
    BootTimer::Clock clock = BootTimer::bootNowNs;
    // Takes or releases the keep-awake lock (the power manager); absent in
    // tests that do not look at it.
    std::function<void(bool active, const QString &reason)> applyKeepAwake;
    // Whether automatic keep-awake is on (a setting).
    std::function<bool()> keepAwakeAuto = [] { return true; };
  };

  explicit NotchViewModel(Services services, QObject *parent = nullptr);
  ~NotchViewModel() override;

  static constexpr int kHistoryLength = 30;
  int historyLength() const { return kHistoryLength; }
  QString hostname() const { return m_hostname; }
  KeyedListModel *serverList() { return &m_serverList; }
  int serverCount() const { return int(m_servers.size()); }
  int conflictCount() const { return int(m_conflictingPorts.size()); }

  // Loops
  void start();
  void stop();
  bool isStarted() const { return m_refreshTask != nullptr; }
  QCoro::Task<> refresh();

  // Derived values
  void recompute();
  Q_INVOKABLE void toggleShowAll();
  static PortSet findConflicts(const QList<DevServer> &servers);
  void recordCPUHistory();
  std::optional<QString> lanURL(const DevServer &server) const;
  Q_INVOKABLE QVariant lanURLFor(int port) const;
  Q_INVOKABLE bool isConflicting(int port) const { return m_conflictingPorts.contains(port); }
  Q_INVOKABLE QList<double> cpuHistoryFor(int pid) const { return m_cpuHistory.value(pid); }

  // Keep-awake: the user's request, or automatic while a dev server runs.
  bool keepAwakeActive() const;
  QString keepAwakeReason() const;
  // Re-applies the rule to the power lock (after every pass and on the button).
  void applyKeepAwake();
  Q_INVOKABLE void toggleKeepAwake();

  // Expansion: opening starts one extra refresh pass.
  Q_INVOKABLE void setExpanded(bool expanded);

  // Account usage poll; the wake handler runs it.
  QCoro::Task<> pollRealUsage();

 Q_SIGNALS:
  void wakeHandled();
  void keepAwakeChanged();

 private:
  void onWake();
  QCoro::Task<> expansionPass();
  PeriodicLoop *makeLoop(PeriodicLoop::Pass pass, PeriodicLoop::PauseMs pause);

  Services m_services;
  QString m_hostname;
  KeyedListModel m_serverList;
  // Task handles: present while the loops run.
  PeriodicLoop *m_refreshTask = nullptr;
  QMetaObject::Connection m_wakeObserver;
};
