#include "servers/PortScanner.h"

#include "core/Executors.h"
#include "servers/PortScanBackend.h"
#include "servers/ProcStat.h"

#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <initializer_list>

namespace {

// The first path that names an executable file, or the empty string.
QString firstExecutable(std::initializer_list<const char *> candidates) {
  for (const char *path : candidates) {
    QFileInfo info(QString::fromLatin1(path));
    if (info.isFile() && info.isExecutable()) return info.filePath();
  }
  return {};
}

// lsof "p" field value; 0 when empty or not a 32-bit integer.
qint32 parsePid(QStringView value) {
  bool ok = false;
  const qint32 pid = value.toInt(&ok);
  return ok ? pid : 0;
}

// Sorted so that the command line is the same from one scan to the next.
QString joinPids(const QSet<qint32> &pids) {
  QList<qint32> sorted(pids.begin(), pids.end());
  std::sort(sorted.begin(), sorted.end());
  QStringList parts;
  parts.reserve(sorted.size());
  for (qint32 pid : sorted) parts << QString::number(pid);
  return parts.join(u',');
}

struct Listeners {
  QList<DevServer> servers;
  QSet<qint32> pids;
};

// Reads `lsof -F pcn` output: "p" and "c" lines set the current process, each
// "n" line is one listening endpoint of it.
Listeners parseListeners(const QString &output) {
  Listeners result;
  QSet<QString> seen;
  qint32 pid = 0;
  QString command;
  for (const QString &line : output.split(u'\n', Qt::SkipEmptyParts)) {
    const QStringView value = QStringView(line).mid(1);
    switch (line.front().unicode()) {
      case 'p':
        pid = parsePid(value);
        break;
      case 'c':
        // Read whole, as the kernel keeps it and the native scanner reads it,
        // so that the way of scanning does not decide the server's kind.
        command = PortScanner::wholeCommand(pid, value.toString());
        break;
      case 'n': {
        // A record without a real process number would later be handed to
        // kill, where 0 or a negative number signals a whole process group
        // (our own included); such endpoints are left out.
        if (pid <= 0) break;
        const auto endpoint = PortScanner::parseEndpoint(value.toString());
        if (!endpoint) break;
        DevServer server;
        server.pid = pid;
        server.command = command;
        server.port = endpoint->second;
        server.address = endpoint->first;
        server.kind = ServerKinds::infer(command);
        // The IPv4 and IPv6 sockets of one process on one port are one server;
        // the line lsof printed first gives the address.
        if (seen.contains(server.id())) break;
        seen.insert(server.id());
        result.servers.append(server);
        result.pids.insert(pid);
        break;
      }
      default:
        break;
    }
  }
  return result;
}

bool isAsciiDigits(QStringView text) {
  return !text.isEmpty() &&
         std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A ps number field; 0 when it is not a 32-bit integer, which also keeps the
// seconds arithmetic far from overflow on garbage input.
qint64 etimeNumber(QStringView text) {
  bool ok = false;
  const int n = text.toInt(&ok);
  return ok ? n : 0;
}

}  // namespace

QString PortScanner::lsofPath() {
  static const QString path = firstExecutable({"/usr/bin/lsof", "/usr/sbin/lsof", "/sbin/lsof"});
  return path;
}

QString PortScanner::psPath() {
  static const QString path = firstExecutable({"/bin/ps", "/usr/bin/ps"});
  return path;
}

QList<DevServer> PortScanner::scanSync(const Runner &run) {
  const QString output = run(lsofPath(), {QStringLiteral("-nP"), QStringLiteral("-iTCP"),
                                          QStringLiteral("-sTCP:LISTEN"), QStringLiteral("-F"),
                                          QStringLiteral("pcn")});
  Listeners listeners = parseListeners(output);
  if (listeners.servers.isEmpty()) return {};

  const QHash<qint32, QString> cwds = fetchCwds(listeners.pids, run);
  const QHash<qint32, Stats> stats = fetchStats(listeners.pids, run);
  for (DevServer &server : listeners.servers) {
    if (auto it = cwds.constFind(server.pid); it != cwds.cend()) server.cwd = *it;
    if (auto it = stats.constFind(server.pid); it != stats.cend()) {
      server.uptime = it->uptime;
      server.cpuPercent = it->cpu;
      server.memMB = it->memMB;
    }
  }
  // Stable: two processes on one port stay in the order lsof printed them.
  std::stable_sort(listeners.servers.begin(), listeners.servers.end(),
                   [](const DevServer &a, const DevServer &b) { return a.port < b.port; });
  return listeners.servers;
}

QFuture<QList<DevServer>> PortScanner::scan() {
  // The kernel backend when the machine offers it, this lsof path otherwise.
  return QtConcurrent::run(&Executors::scans(), [] { return PortScanBackend::scanSync(); });
}

std::optional<std::pair<QString, int>> PortScanner::parseEndpoint(const QString &name) {
  const qsizetype colon = name.lastIndexOf(u':');
  if (colon < 0) return std::nullopt;
  // Digits only and within the TCP range: a sign or an overlong number is not
  // a port that anything can listen on.
  const QStringView portText = QStringView(name).mid(colon + 1);
  if (!isAsciiDigits(portText) || portText.size() > 5) return std::nullopt;
  const int port = portText.toInt();
  if (port > 65535) return std::nullopt;
  QString address = name.left(colon);
  address.remove(u'[').remove(u']');
  return std::pair{address, port};
}

QHash<qint32, QString> PortScanner::fetchCwds(const QSet<qint32> &pids, const Runner &run) {
  QHash<qint32, QString> cwds;
  if (pids.isEmpty()) return cwds;
  const QString output =
      run(lsofPath(), {QStringLiteral("-a"), QStringLiteral("-d"), QStringLiteral("cwd"),
                       QStringLiteral("-p"), joinPids(pids), QStringLiteral("-F"),
                       QStringLiteral("pn")});
  qint32 pid = 0;
  for (const QString &line : output.split(u'\n', Qt::SkipEmptyParts)) {
    if (line.front() == u'p')
      pid = parsePid(QStringView(line).mid(1));
    else if (line.front() == u'n')
      cwds.insert(pid, line.mid(1));
  }
  return cwds;
}

QHash<qint32, PortScanner::Stats> PortScanner::fetchStats(const QSet<qint32> &pids,
                                                          const Runner &run) {
  QHash<qint32, Stats> stats;
  if (pids.isEmpty()) return stats;
  // "=" after each column name leaves out the header line.
  const QString output = run(psPath(), {QStringLiteral("-o"), QStringLiteral("pid=,etime=,pcpu=,rss="),
                                        QStringLiteral("-p"), joinPids(pids)});
  for (const QString &line : output.split(u'\n', Qt::SkipEmptyParts)) {
    const QStringList pieces = line.simplified().split(u' ', Qt::SkipEmptyParts);
    if (pieces.size() < 4) continue;
    bool ok = false;
    const qint32 pid = pieces[0].toInt(&ok);
    if (!ok) continue;
    // toDouble yields 0 for text that does not parse, which is what we want.
    stats.insert(pid, Stats{formatUptime(parseEtime(pieces[1])), pieces[2].toDouble(),
                            pieces[3].toDouble() / 1024});
  }
  return stats;
}

QString PortScanner::wholeCommand(qint32 pid, const QString &lsofCommand) {
  if (pid <= 0) return lsofCommand;
  const std::optional<ProcStat::Stat> stat = ProcStat::readStat(pid);
  if (!stat) return lsofCommand;
  const QString whole = ProcStat::lsofText(stat->comm, ProcStat::environmentCtype());
  // Only a cut at a ")" is taken back: any other difference means the pid
  // is no longer the process lsof saw.
  return whole.size() > lsofCommand.size() && whole.startsWith(lsofCommand + u')') ? whole : lsofCommand;
}

qint64 PortScanner::parseEtime(const QString &etime) {
  qint64 days = 0;
  QStringView rest = etime;
  if (const qsizetype dash = etime.indexOf(u'-'); dash >= 0) {
    days = etimeNumber(rest.left(dash));
    rest = rest.mid(dash + 1);
  }
  QList<qint64> parts;
  for (QStringView piece : rest.split(u':', Qt::SkipEmptyParts)) parts << etimeNumber(piece);
  qint64 hours = 0, minutes = 0, seconds = 0;
  switch (parts.size()) {
    case 1:
      seconds = parts[0];
      break;
    case 2:
      minutes = parts[0];
      seconds = parts[1];
      break;
    case 3:
      hours = parts[0];
      minutes = parts[1];
      seconds = parts[2];
      break;
    default:
      break;  // not a time; only the days count
  }
  return ((days * 24 + hours) * 60 + minutes) * 60 + seconds;
}

QString PortScanner::formatUptime(qint64 s) {
  if (s <= 59) return QString::number(s) + u's';
  if (s < 3600) return QString::number(s / 60) + u'm';
  if (s < 86400) {
    const qint64 h = s / 3600;
    const qint64 m = s / 60 - 60 * h;
    return m == 0 ? QStringLiteral("%1h").arg(h) : QStringLiteral("%1h %2m").arg(h).arg(m);
  }
  const qint64 d = s / 86400;
  const qint64 r = (s / 3600) % 24;
  return r == 0 ? QStringLiteral("%1d").arg(d) : QStringLiteral("%1d %2h").arg(d).arg(r);
}
