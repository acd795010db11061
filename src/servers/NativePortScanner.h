#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <vector>

#include "servers/DevServer.h"

// Finds the processes listening on local TCP ports from the kernel itself: the
// listening sockets from a sock_diag dump, their owners from /proc/<pid>/fd,
// the figures from /proc/<pid>/stat and statm. Gives the same records as the
// lsof and ps scan at a small fraction of its cost.
//
// The expensive part is finding which descriptors hold a socket, so the owners
// found by one scan are remembered for the next: a later scan re-reads only
// those links, walks the descriptors of processes it has not seen before, and
// walks the rest of /proc only when a listener turned up somewhere it cannot
// have looked. Not thread-safe: one scan at a time per object.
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

  // How many processes the last scan walked descriptor by descriptor (tests
  // and benchmarks use it to tell the cheap path from the full walk).
  int lastWalkedProcesses() const { return m_lastWalked; }

 private:
  struct Holder {
    qint32 pid;
    int fd;
    quint64 inode;
  };
  struct Process {
    qint32 pid;
    quint64 dirInode;  // of /proc/<pid>: changes when the pid is used again
  };

  std::vector<Process> listProcesses() const;
  // Appends every descriptor of pid that links to one of the wanted sockets.
  // False when the process cannot be read (gone, or not ours to look at).
  bool walk(qint32 pid, const QSet<quint64> &wanted, std::vector<Holder> &found);
  bool stillHolds(const Holder &holder) const;

  int m_procFd = -1;
  QHash<qint32, quint64> m_known;  // processes whose descriptors are accounted for
  std::vector<Holder> m_holders;   // listening sockets found by the last scan
  QSet<quint64> m_unowned;         // listening sockets no visible process holds
  int m_lastWalked = 0;
};
