#pragma once

#include "core/KeyedListModel.h"
#include "core/ObservableField.h"
#include "servers/DevServer.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

using CPUHistory = QHash<qint32, QList<double>>;
using PortSet = QSet<int>;

// The dev servers on local ports: the last scan, what the tab shows of it, the
// conflicts, the CPU history of each process, and the row actions. The scan
// itself is the root's composed refresh pass; this store takes its result.
class ServersStore : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by the panel model")

  Q_PROPERTY(KeyedListModel *serverList READ serverList CONSTANT)
  Q_PROPERTY(int serverCount READ serverCount NOTIFY serversChanged)
  Q_PROPERTY(int conflictCount READ conflictCount NOTIFY conflictingPortsChanged)
  Q_PROPERTY(int cpuHistoryCount READ cpuHistoryCount NOTIFY cpuHistoryChanged)
  Q_PROPERTY(int historyLength READ historyLength CONSTANT)

  ORV_FIELD(QList<DevServer>, allServers, setAllServers);
  ORV_FIELD(QList<DevServer>, servers, setServers);
  ORV_FIELD(PortSet, conflictingPorts, setConflictingPorts);
  ORV_FIELD(CPUHistory, cpuHistory, setCpuHistory);
  ORV_FIELD(bool, showAll, setShowAll) = false;

 public:
  // The seams. Defaults touch nothing: no scan finds a server, nothing is
  // opened and no process is stopped.
  struct Deps {
    std::function<QFuture<QList<DevServer>>()> scanPorts;
    // Stops a process (ProcessManager::kill in production).
    std::function<QFuture<void>(qint32 pid)> killProcess;
    // Opens an address with its default handler (the browser).
    std::function<void(const QUrl &)> openUrl;
  };
  // What the root hands this store from the others: the LAN address (network)
  // and the composed refresh pass that follows a stop.
  struct Links {
    std::function<std::optional<QString>()> localIP = [] { return std::nullopt; };
    std::function<QCoro::Task<>()> refresh;
  };

  explicit ServersStore(Deps deps, QObject *parent = nullptr);
  void setLinks(Links links) { m_links = std::move(links); }

  static constexpr int kHistoryLength = 30;
  int historyLength() const { return kHistoryLength; }
  KeyedListModel *serverList() { return &m_serverList; }
  int serverCount() const { return int(m_servers.size()); }
  int conflictCount() const { return int(m_conflictingPorts.size()); }
  int cpuHistoryCount() const { return int(m_cpuHistory.size()); }

  // One scan, or an empty list without a scanner.
  QFuture<QList<DevServer>> scan() const;

  // Derived values: what the tab shows and the conflicts, from allServers.
  void recompute();
  Q_INVOKABLE void toggleShowAll();
  static PortSet findConflicts(const QList<DevServer> &servers);
  void recordCPUHistory();
  std::optional<QString> lanURL(const DevServer &server) const;
  Q_INVOKABLE QVariant lanURLFor(int port) const;
  Q_INVOKABLE bool isConflicting(int port) const { return m_conflictingPorts.contains(port); }
  Q_INVOKABLE QList<double> cpuHistoryFor(int pid) const { return m_cpuHistory.value(pid); }

  // Row actions.
  QCoro::Task<> kill(const DevServer &server);  // stop its process, then refresh
  Q_INVOKABLE void killServer(const QVariant &server);
  Q_INVOKABLE void openInBrowser(int port);

 private:
  Deps m_deps;
  Links m_links;
  KeyedListModel m_serverList;
};
