#include "servers/NativePortScanner.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "servers/PortScanner.h"
#include "servers/ProcStat.h"
#include "servers/SockDiag.h"

namespace {

constexpr char kSocketPrefix[] = "socket:[";
constexpr size_t kSocketPrefixLength = sizeof kSocketPrefix - 1;

// The inode of a "socket:[12345]" link target; 0 for anything else.
quint64 socketInode(const char *link, ssize_t length) {
  if (length <= ssize_t(kSocketPrefixLength) + 1 ||
      std::memcmp(link, kSocketPrefix, kSocketPrefixLength) != 0)
    return 0;
  quint64 inode = 0;
  for (ssize_t i = kSocketPrefixLength; i < length && link[i] != ']'; ++i) {
    if (link[i] < '0' || link[i] > '9') return 0;
    inode = inode * 10 + quint64(link[i] - '0');
  }
  return inode;
}

// A decimal directory entry name ("1234"), or -1.
long long decimalName(const char *name) {
  if (!*name) return -1;
  long long value = 0;
  for (const char *p = name; *p; ++p) {
    if (*p < '0' || *p > '9' || value > (1ll << 32)) return -1;
    value = value * 10 + (*p - '0');
  }
  return value;
}

// Calls f(name, d_ino) for each entry of an open directory, in the kernel's
// order (ascending for /proc and for /proc/<pid>/fd).
template <typename F>
void forEachEntry(int dirFd, F &&f) {
  alignas(dirent64) char buffer[32768];
  for (;;) {
    const ssize_t n = ::getdents64(dirFd, buffer, sizeof buffer);
    if (n <= 0) return;
    for (ssize_t offset = 0; offset < n;) {
      const auto *entry = reinterpret_cast<const dirent64 *>(buffer + offset);
      offset += entry->d_reclen;
      if (entry->d_name[0] != '.') f(entry->d_name, quint64(entry->d_ino));
    }
  }
}

// What the records of one process share.
struct ProcessFacts {
  bool alive = false;
  QString command;
  std::optional<QString> cwd;
  std::optional<PortScanner::Stats> stats;
};

ProcessFacts readFacts(qint32 pid, std::optional<double> uptime) {
  ProcessFacts facts;
  const std::optional<ProcStat::Stat> stat = ProcStat::readStat(pid);
  if (!stat) return facts;  // ended since its descriptors were read
  facts.alive = true;
  const locale_t ctype = ProcStat::environmentCtype();
  facts.command = ProcStat::lsofText(stat->comm, ctype);
  if (const auto cwd = ProcStat::readCwd(pid)) facts.cwd = ProcStat::lsofText(*cwd, ctype);
  const std::optional<quint64> rss = ProcStat::readRssKiB(pid);
  if (uptime && rss) {
    const long hz = ProcStat::clockTicksPerSecond();
    const double elapsed = ProcStat::elapsedSeconds(*uptime, stat->startTicks, hz);
    facts.stats =
        PortScanner::Stats{PortScanner::formatUptime(qint64(elapsed)),
                           ProcStat::psCpuPercent(stat->cpuTicks, elapsed, hz), double(*rss) / 1024};
  }
  return facts;
}

}  // namespace

NativePortScanner::NativePortScanner() { m_procFd = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

NativePortScanner::~NativePortScanner() {
  if (m_procFd >= 0) ::close(m_procFd);
}

bool NativePortScanner::isAvailable() {
  const int self = ::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (self < 0) return false;
  ::close(self);
  return SockDiag::tcpListeners().has_value() && ProcStat::readUptime().has_value() &&
         ProcStat::readStat(qint32(::getpid())).has_value() &&
         ProcStat::readRssKiB(qint32(::getpid())).has_value();
}

std::vector<NativePortScanner::Process> NativePortScanner::listProcesses() const {
  std::vector<Process> processes;
  const int dir = ::openat(m_procFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return processes;
  forEachEntry(dir, [&](const char *name, quint64 inode) {
    const long long pid = decimalName(name);
    if (pid > 0 && pid <= INT32_MAX) processes.push_back({qint32(pid), inode});
  });
  ::close(dir);
  std::sort(processes.begin(), processes.end(),
            [](const Process &a, const Process &b) { return a.pid < b.pid; });
  return processes;
}

bool NativePortScanner::walk(qint32 pid, const QSet<quint64> &wanted, std::vector<Holder> &found) {
  char path[32];
  std::snprintf(path, sizeof path, "%d/fd", pid);
  const int dir = ::openat(m_procFd, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  forEachEntry(dir, [&](const char *name, quint64) {
    char link[64];
    const ssize_t length = ::readlinkat(dir, name, link, sizeof link);
    const quint64 inode = socketInode(link, length);
    if (inode != 0 && wanted.contains(inode)) found.push_back({pid, int(decimalName(name)), inode});
  });
  ::close(dir);
  return true;
}

bool NativePortScanner::stillHolds(const Holder &holder) const {
  char path[48];
  std::snprintf(path, sizeof path, "%d/fd/%d", holder.pid, holder.fd);
  char link[64];
  return socketInode(link, ::readlinkat(m_procFd, path, link, sizeof link)) == holder.inode;
}

QList<DevServer> NativePortScanner::scan(bool *ok) {
  const std::optional<std::vector<SockDiag::Listener>> listeners =
      m_procFd >= 0 ? SockDiag::tcpListeners() : std::nullopt;
  if (ok) *ok = listeners.has_value();
  if (!listeners) return {};

  QHash<quint64, const SockDiag::Listener *> byInode;
  QSet<quint64> listening;
  for (const SockDiag::Listener &l : *listeners) {
    byInode.insert(l.inode, &l);
    listening.insert(l.inode);
  }

  // Processes are told apart by pid and by the inode of their /proc folder,
  // which the kernel makes anew when a pid is taken by another process.
  const std::vector<Process> processes = listProcesses();
  QHash<qint32, quint64> current;
  current.reserve(qsizetype(processes.size()));
  QSet<qint32> toWalk;
  for (const Process &p : processes) {
    current.insert(p.pid, p.dirInode);
    if (m_known.value(p.pid, 0) != p.dirInode) toWalk.insert(p.pid);
  }

  // Owners from the last scan: a descriptor that still links to its socket is
  // taken as is. One that does not sends its process to a full walk (it may
  // have moved the socket to another descriptor number).
  std::vector<Holder> found;
  for (const Holder &h : m_holders) {
    if (!listening.contains(h.inode) || !current.contains(h.pid) || toWalk.contains(h.pid)) continue;
    if (stillHolds(h))
      found.push_back(h);
    else
      toWalk.insert(h.pid);
  }
  std::erase_if(found, [&](const Holder &h) { return toWalk.contains(h.pid); });

  // New processes may hold any socket (a forked worker shares its parent's),
  // so each is walked in full. Processes seen before cannot have gained one
  // of the known sockets without a new process or a moved descriptor.
  QList<qint32> walkOrder(toWalk.begin(), toWalk.end());
  std::sort(walkOrder.begin(), walkOrder.end());
  for (qint32 pid : walkOrder) walk(pid, listening, found);
  m_lastWalked = int(walkOrder.size());

  QSet<quint64> owned;
  for (const Holder &h : found) owned.insert(h.inode);
  QSet<quint64> unowned;
  QSet<quint64> missing;
  for (quint64 inode : listening) {
    if (owned.contains(inode)) continue;
    (m_unowned.contains(inode) ? unowned : missing).insert(inode);
  }

  // A socket nobody was seen to hold is new in a process seen before: look
  // through the other processes until every such socket has its owner. The
  // sockets of processes we may not read (another user's, another pid
  // namespace's) are never found; they are remembered so that they do not
  // cost a walk on every scan.
  if (!missing.isEmpty()) {
    const QSet<quint64> wanted = missing + unowned;
    for (const Process &p : processes) {
      if (toWalk.contains(p.pid)) continue;
      const size_t before = found.size();
      walk(p.pid, wanted, found);
      ++m_lastWalked;
      for (size_t i = before; i < found.size(); ++i) {
        missing.remove(found[i].inode);
        unowned.remove(found[i].inode);
      }
      if (missing.isEmpty()) break;
    }
    unowned += missing;
  }
  m_unowned = unowned;
  m_known = std::move(current);

  // lsof order: by pid, then by descriptor number; the first descriptor of a
  // process on a port gives the record (an IPv4 and IPv6 pair is one server).
  std::sort(found.begin(), found.end(),
            [](const Holder &a, const Holder &b) { return a.pid != b.pid ? a.pid < b.pid : a.fd < b.fd; });
  m_holders = found;

  const std::optional<double> uptime = ProcStat::readUptime();
  QList<DevServer> servers;
  QSet<quint64> seen;
  qint32 factsPid = 0;
  ProcessFacts facts;
  for (const Holder &h : found) {
    if (h.pid != factsPid) {
      facts = readFacts(h.pid, uptime);
      factsPid = h.pid;
    }
    if (!facts.alive) continue;
    const SockDiag::Listener *listener = byInode.value(h.inode);
    const quint64 identity = (quint64(quint32(h.pid)) << 32) | quint32(listener->port);
    if (seen.contains(identity)) continue;
    seen.insert(identity);

    DevServer server;
    server.pid = h.pid;
    server.command = facts.command;
    server.port = listener->port;
    server.address = listener->address;
    server.kind = ServerKinds::infer(facts.command);
    server.cwd = facts.cwd;
    if (facts.stats) {
      server.uptime = facts.stats->uptime;
      server.cpuPercent = facts.stats->cpu;
      server.memMB = facts.stats->memMB;
    }
    servers.append(server);
  }
  std::stable_sort(servers.begin(), servers.end(),
                   [](const DevServer &a, const DevServer &b) { return a.port < b.port; });
  return servers;
}
