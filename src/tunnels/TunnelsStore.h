#pragma once

#include "core/BootTimer.h"
#include "core/KeyedListModel.h"
#include "core/ObservableField.h"
#include "core/PeriodicLoop.h"
#include "tunnels/Tunnel.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;
class QProcess;

// ngrok tunnels: what the local agent reports, the one tunnel this program
// started, and the loop that keeps the list fresh while ngrok is installed.
class TunnelsStore : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by the panel model")

  Q_PROPERTY(KeyedListModel *tunnelList READ tunnelList CONSTANT)

  ORV_FIELD(QList<Tunnel>, tunnels, setTunnels);
  ORV_OPTIONAL(int, exposedPort, setExposedPort);
  ORV_FIELD(bool, isLaunchingTunnel, setIsLaunchingTunnel) = false;
  // Whether the ngrok executable was found; false until the lookup is done.
  ORV_FIELD(bool, ngrokInstalled, setNgrokInstalled) = false;

 public:
  // The seams. Defaults touch nothing: ngrok is never found, the agent is
  // never asked, nobody's ngrok is stopped and nothing is copied or opened.
  struct Deps {
    // Where ngrok is (blocking; run on a worker thread); TunnelManager::path
    // in production.
    std::function<std::optional<QString>()> ngrokPath;
    // The ngrok agent's API; TunnelScanner::defaultAgent() in production.
    QUrl tunnelAgent;
    // Ends every ngrok process of the user (blocking; run on a worker
    // thread); TunnelManager::killAll in production.
    std::function<void()> killAllTunnels;
    // Puts a new tunnel's public URL on the clipboard.
    std::function<void(const QString &)> setClipboardText;
    // Opens a tunnel's address or the ngrok download page.
    std::function<void(const QUrl &)> openUrl;
    BootTimer::Clock clock = BootTimer::bootNowNs;
  };
  // From the root: whether the panel is open (the loop runs faster then).
  struct Links {
    std::function<bool()> isExpanded = [] { return false; };
  };

  explicit TunnelsStore(Deps deps, QObject *parent = nullptr);
  ~TunnelsStore() override;
  void setLinks(Links links) { m_links = std::move(links); }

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
  // Opens a tunnel's public address: http or https with a host, exactly as
  // the agent reported it, else nothing.
  Q_INVOKABLE void openTunnel(const QString &publicURL);
  // Opens a web address (the ngrok download page).
  Q_INVOKABLE void openAddress(const QString &url);
  // start(): looks ngrok up off the main thread and runs the tunnel loop
  // when it was found. stop(): ends that loop and terminates our ngrok.
  void start();
  void stop();

 private:
  QCoro::Task<std::optional<QString>> ngrokPath();
  QCoro::Task<> afterStopTunnel(QPointer<QProcess> ending);
  QCoro::Task<QList<Tunnel>> askAgent();
  void terminateTunnelProcess();

  Deps m_deps;
  Links m_links;
  // The list for QML follows `tunnels` by diffing.
  KeyedListModel m_tunnelList;
  PeriodicLoop *m_tunnelTask = nullptr;
  QPointer<QProcess> m_tunnelProcess;  // the ngrok this program started
  std::optional<QString> m_ngrokPath;
  bool m_ngrokLookedUp = false;
  bool m_tunnelLoopWanted = false;
  quint64 m_tunnelLaunch = 0;  // bumped by each launch and stop; an older poll ends
  std::shared_ptr<QNetworkAccessManager> m_agentNet;  // made on the first scan
};
