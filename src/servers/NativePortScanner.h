#pragma once

#include <QHash>
#include <QList>
#include <QMultiHash>
#include <optional>
#include <vector>

#include "servers/DevServer.h"

// Finds the processes listening on local TCP ports from the kernel itself: the
// listening sockets from a sock_diag dump, their owners from /proc/<pid>/fd,
// the figures from /proc/<pid>/stat and statm. Gives the same records as the
// lsof and ps scan at a small fraction of its cost.
//
// The expensive part is reading which descriptors hold a socket, so each
// process's socket descriptors are remembered from one scan to the next, and
// a process is read again only when it may have changed them: when it is new,
// or when any of its threads has run since it was last read (a process that
// has not run cannot have opened, received or closed a descriptor). The
// scheduler's per-thread counters in /proc/<pid>/task/<tid>/schedstat tell
// that for a few bytes per thread, where the descriptors cost a link read each.
// (Two processes that share one descriptor table, which only clone() with
// CLONE_FILES and without threads makes, would escape this; nothing common
// does that.) Not thread-safe: one scan at a time per object.
class NativePortScanner {
 public:
  NativePortScanner();
  ~NativePortScanner();
  NativePortScanner(const NativePortScanner &) = delete;
  NativePortScanner &operator=(const NativePortScanner &) = delete;

  // True when the kernel answers sock_diag dumps and /proc shows descriptors.
  static bool isAvailable();

  // The listeners, sorted by port (stable: by pid, then descriptor number, as
  // lsof orders them). *ok is false when the kernel could not be asked; the
  // list is then empty and the caller should use another way.
  QList<DevServer> scan(bool *ok = nullptr);

  // How many processes the last scan read descriptor by descriptor (tests and
  // benchmarks use it to tell the cheap path from the full walk).
  int lastWalkedProcesses() const { return int(m_lastWalked.size()); }
  const std::vector<qint32> &lastWalked() const { return m_lastWalked; }

 private:
  struct Socket {
    int fd;
    quint64 inode;
  };
  struct Holder {
    qint32 pid;
    int fd;
    quint64 inode;
  };
  struct Process {
    quint64 dirInode = 0;  // of /proc/<pid>: changes when the pid is used again
    // What its threads have run (or, for a process we may not read, who owns
    // it) when its descriptors were last read; absent when unknown, which
    // means "read again".
    std::optional<quint64> activity;
    bool readable = false;
    std::vector<Socket> sockets;  // every socket descriptor at that read, by number
  };

  std::optional<quint64> activity(qint32 pid) const;
  std::optional<quint64> owner(qint32 pid) const;
  // Every descriptor of pid that links to a socket, in descriptor order. False
  // when the process cannot be read (gone, or not ours to look at).
  bool walk(qint32 pid, std::vector<Socket> &sockets) const;
  void forget(qint32 pid, const Process &process);

  int m_procFd = -1;
  QHash<qint32, Process> m_processes;
  QMultiHash<quint64, Holder> m_holders;  // socket inode -> descriptors holding it
  std::vector<qint32> m_lastWalked;
};
