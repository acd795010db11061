#pragma once

#include "core/KeyedListModel.h"
#include "core/ObservableField.h"
#include "servers/DevServer.h"
#include "servers/ServerRowsModel.h"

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
  // What the tab draws: one row per visible server, with its computed roles.
  Q_PROPERTY(KeyedRowsModel *rows READ rows CONSTANT)
  Q_PROPERTY(int serverCount READ serverCount NOTIFY serversChanged)
  Q_PROPERTY(int conflictCount READ conflictCount NOTIFY conflictingPortsChanged)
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
  // What the root hands this store from the others: the LAN address
  // (network), what the tunnels say about a port, and the composed refresh
  // pass that follows a stop. The root calls refreshRows() when one of them
  // changes.
  struct Links {
    std::function<std::optional<QString>()> localIP = [] { return std::nullopt; };
    std::function<std::optional<QString>(int port)> tunnelURL = [](int) { return std::nullopt; };
    std::function<bool()> ngrokInstalled = [] { return false; };
    // The port whose tunnel is starting, if one is.
    std::function<std::optional<int>()> launchingPort = [] { return std::nullopt; };
    std::function<QCoro::Task<>()> refresh;
  };

  explicit ServersStore(Deps deps, QObject *parent = nullptr);
  void setLinks(Links links) {
    m_links = std::move(links);
    refreshRows();
  }

  static constexpr int kHistoryLength = 30;
  int historyLength() const { return kHistoryLength; }
  KeyedListModel *serverList() { return &m_serverList; }
  ServerRowsModel *rows() { return &m_rows; }
  // Recomputes the rows from the servers and the links; only rows and roles
  // that changed are reported.
  void refreshRows();
  // One scan's result: the list, the CPU samples, what the tab shows; the
  // rows follow once.
  void applyScan(const QList<DevServer> &found);
  int serverCount() const { return int(m_servers.size()); }
  int conflictCount() const { return int(m_conflictingPorts.size()); }

  // One scan, or an empty list without a scanner.
  QFuture<QList<DevServer>> scan() const;

  // Derived values: what the tab shows and the conflicts, from allServers.
  void recompute();
  Q_INVOKABLE void toggleShowAll();
  static PortSet findConflicts(const QList<DevServer> &servers);
  void recordCPUHistory();
  std::optional<QString> lanURL(const DevServer &server) const;

  // Row actions.
  QCoro::Task<> kill(const DevServer &server);  // stop its process, then refresh
  Q_INVOKABLE void killServer(const QVariant &server);
  Q_INVOKABLE void openInBrowser(int port);

 private:
  Deps m_deps;
  Links m_links;
  KeyedListModel m_serverList;
  ServerRowsModel m_rows;
  bool m_holdRows = false;   // inside applyScan/recompute: the rows follow once at the end
  bool m_rowsStale = false;  // an input of the rows changed while they were held
};
