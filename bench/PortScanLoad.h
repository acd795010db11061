#pragma once

// Load fixture for the port scan benchmark: a crowd of processes that each hold
// many open descriptors (files, pipes, unix and TCP sockets), some of them
// listening on a loopback port. The children are ours: they are killed and
// reaped when the fixture ends, and they die with this process whatever way it
// ends (PR_SET_PDEATHSIG), so a failed run leaves nothing behind.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <vector>

class PortScanLoad {
 public:
  // Every `listenEvery`-th process (0: none) also listens on 127.0.0.1.
  PortScanLoad(int processes, int descriptors, int listenEvery) {
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    const pid_t parent = ::getpid();
    for (int i = 0; i < processes; ++i) {
      const pid_t pid = ::fork();
      if (pid < 0) break;
      if (pid == 0) child(parent, ready, descriptors, listenEvery > 0 && i % listenEvery == 0);
      m_pids.push_back(pid);
      if (listenEvery > 0 && i % listenEvery == 0) ++m_listeners;
    }
    ::close(ready[1]);
    // One byte from each child once its descriptors are open; end of file
    // early means some child gave up.
    int got = 0;
    char buffer[256];
    while (got < int(m_pids.size())) {
      pollfd p{ready[0], POLLIN, 0};
      if (::poll(&p, 1, 60000) <= 0) break;
      const ssize_t n = ::read(ready[0], buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      for (ssize_t k = 0; k < n; ++k) got += buffer[k] == '+' ? 1 : 0;
    }
    ::close(ready[0]);
    m_ready = processes > 0 && got == processes;
  }

  ~PortScanLoad() {
    for (pid_t pid : m_pids) ::kill(pid, SIGKILL);
    for (pid_t pid : m_pids)
      while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
  }

  PortScanLoad(const PortScanLoad &) = delete;
  PortScanLoad &operator=(const PortScanLoad &) = delete;

  bool ready() const { return m_ready; }
  const std::vector<pid_t> &pids() const { return m_pids; }
  int listeners() const { return m_listeners; }

 private:
  [[noreturn]] static void child(pid_t parent, const int ready[2], int descriptors, bool listens) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(1);  // the parent ended before the line above
    ::close(ready[0]);
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0) {
      files.rlim_cur = files.rlim_max;
      ::setrlimit(RLIMIT_NOFILE, &files);
    }
    // Stdio and the ready pipe count; fill up to `descriptors` in all, with
    // the listener somewhere in the middle, as a real server would have it.
    int open = 4;
    auto listen = [&] {
      const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
          ::listen(fd, 16) != 0)
        ::_exit(2);
      ++open;
    };
    bool listened = !listens;
    for (int kind = 0; open < descriptors; kind = (kind + 1) % 5) {
      if (!listened && open >= descriptors / 2) {
        listen();
        listened = true;
      }
      int pair[2];
      switch (kind) {
        case 0:
        case 1:
          if (::open("/dev/null", O_RDONLY) < 0) ::_exit(3);
          ++open;
          break;
        case 2:
          if (open + 2 > descriptors || ::pipe(pair) != 0) continue;
          open += 2;
          break;
        case 3:
          if (open + 2 > descriptors || ::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) continue;
          open += 2;
          break;
        default:
          if (::socket(AF_INET, SOCK_DGRAM, 0) < 0) ::_exit(4);
          ++open;
          break;
      }
    }
    if (!listened) listen();
    if (::write(ready[1], "+", 1) != 1) ::_exit(5);
    ::close(ready[1]);
    for (;;) ::pause();
  }

  std::vector<pid_t> m_pids;
  int m_listeners = 0;
  bool m_ready = false;
};
