#pragma once

#include "claude/ClaudeRecords.h"
#include "claude/ClaudeUsageReader.h"
#include "core/KeyedListModel.h"
#include "core/ObservableField.h"
#include "core/PeriodicLoop.h"
#include "focus/FocusPhase.h"
#include "network/NetworkInterface.h"
#include "network/SpeedRecords.h"
#include "servers/DevServer.h"
#include "servers/Tunnel.h"
#include "servers/TunnelManager.h"
#include "servers/TunnelScanner.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class QProcess;

class ClaudeUsageAPI;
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
  Q_PROPERTY(KeyedListModel *tunnelList READ tunnelList CONSTANT)
  Q_PROPERTY(int serverCount READ serverCount NOTIFY serversChanged)
  Q_PROPERTY(int conflictCount READ conflictCount NOTIFY conflictingPortsChanged)
  Q_PROPERTY(int cpuHistoryCount READ cpuHistoryCount NOTIFY cpuHistoryChanged)
  Q_PROPERTY(int historyLength READ historyLength CONSTANT)
  Q_PROPERTY(QString hostname READ hostname CONSTANT)
  Q_PROPERTY(bool keepAwakeActive READ keepAwakeActive NOTIFY keepAwakeActiveChanged)
  Q_PROPERTY(QString keepAwakeReason READ keepAwakeReason NOTIFY keepAwakeReasonChanged)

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
  ORV_FIELD(QList<Tunnel>, tunnels, setTunnels);
  ORV_OPTIONAL(int, exposedPort, setExposedPort);
  ORV_FIELD(bool, isLaunchingTunnel, setIsLaunchingTunnel) = false;
  // Whether the ngrok executable was found; false until the lookup is done.
  ORV_FIELD(bool, ngrokInstalled, setNgrokInstalled) = false;
  ORV_OPTIONAL(SpeedTestResult, speedTest, setSpeedTest);
  ORV_OPTIONAL(SpeedProgress, liveSpeed, setLiveSpeed);
  ORV_FIELD(bool, isRunningSpeedTest, setIsRunningSpeedTest) = false;
  ORV_FIELD(QList<double>, downloadSamples, setDownloadSamples);
  ORV_FIELD(QList<double>, uploadSamples, setUploadSamples);
  ORV_FIELD(CPUHistory, cpuHistory, setCpuHistory);
  ORV_OPTIONAL(ClaudeLocalUsage, claudeUsage, setClaudeUsage);
  ORV_OPTIONAL(ClaudeRealUsage, claudeReal, setClaudeReal);
  ORV_OPTIONAL(double, implied5h, setImplied5h);
  ORV_OPTIONAL(double, implied7d, setImplied7d);
  ORV_OPTIONAL(QString, claudeError, setClaudeError);
  ORV_FIELD(bool, isRefreshingClaude, setIsRefreshingClaude) = false;
  ORV_OPTIONAL(QDateTime, claudeTokenExpiry, setClaudeTokenExpiry);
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
    // Opens an address with its default handler (the browser).
    std::function<void(const QUrl &)> openUrl;
    // Whether automatic keep-awake is on (a setting).
    std::function<bool()> keepAwakeAuto = [] { return true; };
    // The plain-text service that answers with the caller's public address,
    // and the speed-test service. Empty (the default): nothing is fetched, so
    // no test reaches beyond loopback.
    QUrl publicIPURL;
    SpeedTestConfig speedTestConfig;
    // Claude usage. Where Claude Code's login is read (blocking; run on a
    // worker thread): absent finds none, so tests never touch the user's
    // login; ClaudeCredentials::read in production.
    std::function<std::optional<ClaudeCreds>()> claudeCredentials;
    // The account API and its time-outs; tests point it at a loopback server.
    ClaudeApiConfig claudeApi;
    // Wall-clock time: token expiry, reading times, the transcript windows.
    // Also called on the usage reader's thread.
    std::function<QDateTime()> wallClock = [] { return QDateTime::currentDateTimeUtc(); };
    // Claude Code's data folders (ClaudeFolders::resolve): their projects/
    // hold the transcripts. Empty: no transcript is read.
    QStringList claudeFolders;
    // Tunnels. Where ngrok is (blocking; run on a worker thread): absent in
    // tests that do not use it, which turns tunnels off; TunnelManager::path
    // in production.
    std::function<std::optional<QString>()> ngrokPath;
    // The ngrok agent's API; TunnelScanner::defaultAgent() in production.
    // Empty: nothing is asked, and every scan finds no tunnel.
    QUrl tunnelAgent;
    // Ends every ngrok process of the user (blocking; run on a worker
    // thread); TunnelManager::killAll in production. Absent: nobody's ngrok
    // is touched, not even in a test that forgot this seam.
    std::function<void()> killAllTunnels;
    // Puts text (an address, a tunnel's public URL) on the clipboard; absent:
    // nothing is copied.
    std::function<void(const QString &)> setClipboardText;
  };

  explicit NotchViewModel(Services services, QObject *parent = nullptr);
  ~NotchViewModel() override;

  static constexpr int kHistoryLength = 30;
  int historyLength() const { return kHistoryLength; }
  QString hostname() const { return m_hostname; }
  KeyedListModel *serverList() { return &m_serverList; }
  int serverCount() const { return int(m_servers.size()); }
  int conflictCount() const { return int(m_conflictingPorts.size()); }
  int cpuHistoryCount() const { return int(m_cpuHistory.size()); }

  // Wall-clock time as the model sees it (its clock seam): the rules that
  // write ages and countdowns read it here, never the system clock.
  QDateTime now() const { return m_services.wallClock(); }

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
  // Re-reads the rule's two figures for the views, each notifying only when
  // it changed (after its inputs did, the automatic setting included).
  void refreshKeepAwake();
  Q_INVOKABLE void toggleKeepAwake();

  // Row actions of the servers tab.
  QCoro::Task<> kill(const DevServer &server);  // stop its process, then refresh
  Q_INVOKABLE void killServer(const QVariant &server);
  Q_INVOKABLE void openInBrowser(int port);
  // Opens a web address (the ngrok download page) through the desktop's opener.
  Q_INVOKABLE void openAddress(const QString &url);
  // Opens a tunnel's public address: http or https with a host, exactly as
  // the agent reported it, else nothing.
  Q_INVOKABLE void openTunnel(const QString &publicURL);
  Q_INVOKABLE void copyText(const QString &text);

  // Expansion: opening starts one extra refresh pass.
  Q_INVOKABLE void setExpanded(bool expanded);

  // Account usage poll; the wake handler runs it.
  QCoro::Task<> pollRealUsage();

  // Network (network/NotchViewModelNetwork.cpp).
  // One fetch of the public address at a time; a failure keeps the last one.
  QCoro::Task<> fetchPublicIP();
  // One speed test at a time: live progress, samples, then the result.
  QCoro::Task<> runSpeedTest();
  Q_INVOKABLE void startSpeedTest() { runSpeedTest(); }

  // Claude usage (claude/NotchViewModelClaude.cpp).
  // The token to send: the cached one while it has more than two minutes
  // left, else the stored login read again off the main thread.
  QCoro::Task<std::optional<QString>> freshToken(bool forceReread);
  // Derives implied5h and implied7d, once each, from a server reading and the
  // local sums.
  void calibrateLocalLimits();
  // The local sums as a percentage of the calibrated limits; not clamped.
  std::optional<double> localPct5h() const;
  std::optional<double> localPct7d() const;
  ClaudeUsageReader &claudeReader() { return m_claudeReader; }
  // start(): the local usage loop (600 s) and the account usage loop (60 s).
  // stop(): ends both.
  void startClaudeLoops();
  void stopClaudeLoops();

  // Tunnels (servers/NotchViewModelTunnels.cpp).
  KeyedListModel *tunnelList() { return &m_tunnelList; }
  // The first tunnel whose local port is this port.
  std::optional<Tunnel> tunnel(int port) const;
  // Its public URL, or null.
  Q_INVOKABLE QVariant tunnelURLFor(int port) const;
  // Starts ngrok for the port and polls the agent until the port's public URL
  // shows (then copied to the clipboard), ngrok exits, or about 10 s passed.
  QCoro::Task<> launchTunnel(int port);
  Q_INVOKABLE void exposePort(int port) { launchTunnel(port); }
  // Ends our ngrok and every other one of the user, then re-reads the agent.
  Q_INVOKABLE void stopTunnel();
  // One scan of the agent into `tunnels` (the tunnel loop's pass).
  QCoro::Task<> scanTunnels();
  // start(): looks ngrok up off the main thread and runs the tunnel loop
  // when it was found. stop(): ends that loop and terminates our ngrok.
  void startTunnelLoop();
  void stopTunnels();

 Q_SIGNALS:
  void wakeHandled();
  void keepAwakeActiveChanged();
  void keepAwakeReasonChanged();

 private:
  void onWake();
  QCoro::Task<> expansionPass();
  PeriodicLoop *makeLoop(PeriodicLoop::Pass pass, PeriodicLoop::PauseMs pause);

  Services m_services;
  QString m_hostname;
  // The keep-awake figures last shown, for notify-on-change.
  bool m_keepAwakeActiveShown = false;
  QString m_keepAwakeReasonShown;
  KeyedListModel m_serverList;
  // Task handles: present while the loops run.
  PeriodicLoop *m_refreshTask = nullptr;
  PeriodicLoop *m_publicIPTask = nullptr;
  // Tunnels: the list for QML follows `tunnels`, like serverList follows `servers`.
  KeyedListModel m_tunnelList;
  QMetaObject::Connection m_tunnelListFollows =
      connect(this, &NotchViewModel::tunnelsChanged, this, [this] { m_tunnelList.setItems(m_tunnels); });
  QCoro::Task<std::optional<QString>> ngrokPath();
  QCoro::Task<> afterStopTunnel(QPointer<QProcess> ending);
  void terminateTunnelProcess();
  PeriodicLoop *m_tunnelTask = nullptr;
  QPointer<QProcess> m_tunnelProcess;  // the ngrok this program started
  std::optional<QString> m_ngrokPath;
  bool m_ngrokLookedUp = false;
  bool m_tunnelLoopWanted = false;
  quint64 m_tunnelLaunch = 0;  // bumped by each launch and stop; an older poll ends
  // Claude usage. The token lives here, in the secret store and in the request
  // header only: it is never a property and never printed.
  QCoro::Task<> claudeUsagePass();
  ClaudeUsageAPI *claudeClient();
  std::optional<QString> m_claudeToken;
  ClaudeUsageReader m_claudeReader{m_services.claudeFolders, m_services.wallClock};
  ClaudeUsageAPI *m_claudeApi = nullptr;  // a child, made on the first poll
  PeriodicLoop *m_claudeTask = nullptr;
  PeriodicLoop *m_realClaudeTask = nullptr;
  QMetaObject::Connection m_wakeObserver;
};
