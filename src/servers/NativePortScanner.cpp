#include "servers/NativePortScanner.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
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

// 64-bit FNV-1a, to fold many small texts into one comparable number.
constexpr quint64 kHashStart = 14695981039346656037ull;
quint64 hashBytes(quint64 hash, const void *data, size_t size) {
  const auto *bytes = static_cast<const unsigned char *>(data);
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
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

std::optional<quint64> NativePortScanner::activity(qint32 pid) const {
  // Each thread's line holds its run time in nanoseconds and how often it was
  // put on a processor: a thread that ran at all since the last look changed
  // one of them. A thread that came or went changes the list of names.
  char path[32];
  std::snprintf(path, sizeof path, "%d/task", pid);
  // The task folder links once per thread: most processes have one, whose
  // figures are the process's own, and need no listing.
  struct stat info {};
  if (::fstatat(m_procFd, path, &info, 0) != 0) return std::nullopt;
  if (info.st_nlink == 3) {
    std::snprintf(path, sizeof path, "%d/schedstat", pid);
    char line[128];
    const ssize_t n = ProcStat::readAt(m_procFd, path, line, sizeof line);
    if (n <= 0) return std::nullopt;
    return hashBytes(kHashStart, line, size_t(n));
  }
  const int dir = ::openat(m_procFd, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return std::nullopt;
  quint64 hash = hashBytes(kHashStart, "threads", 7);
  bool complete = true;
  forEachEntry(dir, [&](const char *name, quint64) {
    char file[300];
    std::snprintf(file, sizeof file, "%s/schedstat", name);
    char line[128];
    const ssize_t n = ProcStat::readAt(dir, file, line, sizeof line);
    if (n <= 0) {
      complete = false;  // a thread just ended, or no scheduler figures: unknown
      return;
    }
    hash = hashBytes(hash, name, std::strlen(name) + 1);
    hash = hashBytes(hash, line, size_t(n));
  });
  ::close(dir);
  if (!complete) return std::nullopt;
  return hash;
}

std::optional<quint64> NativePortScanner::owner(qint32 pid) const {
  // /proc/<pid> belongs to the process's user while it may be inspected and
  // to root while it may not, so a change here is what can make an unreadable
  // process readable.
  char path[16];
  std::snprintf(path, sizeof path, "%d", pid);
  struct stat info {};
  if (::fstatat(m_procFd, path, &info, 0) != 0) return std::nullopt;
  const quint64 ids[2] = {info.st_uid, info.st_gid};
  return hashBytes(kHashStart, ids, sizeof ids);
}

bool NativePortScanner::walk(qint32 pid, std::vector<Socket> &sockets) const {
  char path[32];
  std::snprintf(path, sizeof path, "%d/fd", pid);
  const int dir = ::openat(m_procFd, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  forEachEntry(dir, [&](const char *name, quint64) {
    char link[64];
    const ssize_t length = ::readlinkat(dir, name, link, sizeof link);
    if (const quint64 inode = socketInode(link, length)) sockets.push_back({int(decimalName(name)), inode});
  });
  ::close(dir);
  return true;
}

void NativePortScanner::forget(qint32 pid, const Process &process) {
  for (const Socket &socket : process.sockets) {
    for (auto it = m_holders.find(socket.inode); it != m_holders.end() && it.key() == socket.inode;) {
      if (it->pid == pid)
        it = m_holders.erase(it);
      else
        ++it;
    }
  }
}

QList<DevServer> NativePortScanner::scan(bool *ok) {
  const std::optional<std::vector<SockDiag::Listener>> listeners =
      m_procFd >= 0 ? SockDiag::tcpListeners() : std::nullopt;
  if (ok) *ok = listeners.has_value();
  if (!listeners) return {};

  // Processes are told apart by pid and by the inode of their /proc folder,
  // which the kernel makes anew when a pid is taken by another process.
  struct Entry {
    qint32 pid;
    quint64 dirInode;
  };
  std::vector<Entry> processes;
  if (const int dir = ::openat(m_procFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    forEachEntry(dir, [&](const char *name, quint64 inode) {
      const long long pid = decimalName(name);
      if (pid > 0 && pid <= INT32_MAX) processes.push_back({qint32(pid), inode});
    });
    ::close(dir);
  }
  QHash<qint32, quint64> current;
  current.reserve(qsizetype(processes.size()));
  for (const Entry &p : processes) current.insert(p.pid, p.dirInode);
  for (auto it = m_processes.begin(); it != m_processes.end();) {
    if (current.value(it.key(), 0) == it->dirInode) {
      ++it;
    } else {
      forget(it.key(), *it);
      it = m_processes.erase(it);
    }
  }

  // Whatever a process does to its descriptors (opens, closes, receives one
  // over a unix socket, gets one from the kernel on accept), it has run to do
  // it. So a process whose threads have not run since its last read holds
  // exactly the sockets read then, and only the others are read again. The
  // figures are taken before the descriptors: a change made during the read
  // shows as a run at the next scan. Sockets that are not listening are kept
  // too, as another holder of the same socket may start listening on it.
  m_lastWalked.clear();
  for (const Entry &p : processes) {
    Process &process = m_processes[p.pid];
    const bool known = process.dirInode == p.dirInode;
    std::optional<quint64> ran;
    if (known) {
      const std::optional<quint64> now = process.readable ? activity(p.pid) : owner(p.pid);
      if (now && now == process.activity) continue;
      forget(p.pid, process);
      if (process.readable) ran = now;
    }
    if (!known || !process.readable) ran = activity(p.pid);
    const std::optional<quint64> owned = owner(p.pid);
    process.dirInode = p.dirInode;
    process.sockets.clear();
    process.readable = walk(p.pid, process.sockets);
    // A process we may not read (another user's) is tried again only when
    // its owner changes; what its threads do is not ours to know.
    process.activity = process.readable ? ran : owned;
    m_lastWalked.push_back(p.pid);
    for (const Socket &socket : process.sockets) m_holders.insert(socket.inode, {p.pid, socket.fd, socket.inode});
  }

  // Every descriptor of every listening socket. A socket nobody holds is in
  // flight in a unix socket's queue (or held where we may not look); it
  // shows once a process has received it, as that process will have run.
  QHash<quint64, const SockDiag::Listener *> byInode;
  std::vector<Holder> found;
  for (const SockDiag::Listener &l : *listeners) {
    byInode.insert(l.inode, &l);
    for (auto it = m_holders.constFind(l.inode); it != m_holders.cend() && it.key() == l.inode; ++it)
      found.push_back(*it);
  }

  // lsof order: by pid, then by descriptor number; the first descriptor of a
  // process on a port gives the record (an IPv4 and IPv6 pair is one server).
  std::sort(found.begin(), found.end(),
            [](const Holder &a, const Holder &b) { return a.pid != b.pid ? a.pid < b.pid : a.fd < b.fd; });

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
