#pragma once

#include "core/Shell.h"
#include "servers/DevServer.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

// Finds the processes listening on local TCP ports with lsof and ps. Keeps no
// state between calls, so scans may run side by side.
namespace PortScanner {

// Per-process figures read from ps.
struct Stats {
  QString uptime;  // already formatted, e.g. "2h 30m"
  double cpu = 0;  // percent; 100 is one full core
  double memMB = 0;
};

// Runs an executable by absolute path and returns its standard output (empty on
// failure). Shell::run in production; tests pass fixtures through it.
using Runner = std::function<QString(const QString &executable, const QStringList &arguments)>;

// The listeners, sorted by port. Blocks for up to three child processes: never
// call it on the main thread.
QList<DevServer> scanSync(const Runner &run = Shell::run);

// scanSync on the global thread pool.
QFuture<QList<DevServer>> scan();

// The name field of one lsof line ("*:3000", "[::1]:8080") as (address, port).
std::optional<std::pair<QString, int>> parseEndpoint(const QString &name);

// Working directory of each process; one lsof call for all of them.
QHash<qint32, QString> fetchCwds(const QSet<qint32> &pids, const Runner &run);

// Uptime, CPU and memory of each process; one ps call for all of them.
QHash<qint32, Stats> fetchStats(const QSet<qint32> &pids, const Runner &run);

// lsof ends a command name at a ")" that closes no "(" of the name, while the
// kernel's name runs to the last ")" of /proc/<pid>/stat and may hold one
// ("a) (node) b" comes out as "a"). The running process's whole name, in
// lsof's escaping, when lsof's text is such a cut of it; otherwise the text.
QString wholeCommand(qint32 pid, const QString &lsofCommand);

// A ps elapsed time ([[days-]hours:]minutes:seconds) in whole seconds.
qint64 parseEtime(const QString &etime);

// "42s", "5m", "2h 30m", "1d 2h".
QString formatUptime(qint64 seconds);

// Where the tools live on this machine; looked up once per process. Empty when
// none of the usual places holds the tool (every scan then finds nothing).
QString lsofPath();
QString psPath();

}  // namespace PortScanner
