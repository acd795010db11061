#pragma once

// Load fixture for the port scan benchmark: a crowd of processes that each hold
// many open descriptors (files, pipes, unix and TCP sockets), some of them
// listening on a loopback port. The children are ours: they are killed and
// reaped when the fixture ends, and they die with this process whatever way it
// ends (PR_SET_PDEATHSIG), so a failed run leaves nothing behind.
//
// One of the processes can churn: like a dev server re-creating its listener
// or a watch-mode test runner binding port 0, it closes its extra listener and
// opens a new one, on request (churnOnce) or every so often (startChurn).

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
#include <cstdint>
#include <vector>

class PortScanLoad {
 public:
  // Every `listenEvery`-th process (0: none) also listens on 127.0.0.1.
  // With `churn`, the middle process holds one more listener that it can
  // re-create; it counts among the listeners.
  PortScanLoad(int processes, int descriptors, int listenEvery, bool churn = false) {
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    int control[2] = {-1, -1};
    if (churn && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, control) != 0) return;
    const pid_t parent = ::getpid();
    for (int i = 0; i < processes; ++i) {
      const bool churns = churn && i == processes / 2;
      const pid_t pid = ::fork();
      if (pid < 0) break;
      if (pid == 0) {
        if (control[0] >= 0) ::close(control[0]);
        if (!churns && control[1] >= 0) ::close(control[1]);
        child(parent, ready, descriptors, listenEvery > 0 && i % listenEvery == 0, churns ? control[1] : -1);
      }
      m_pids.push_back(pid);
      if (churns) {
        m_churner = pid;
        ++m_listeners;
      }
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
    if (control[1] >= 0) ::close(control[1]);
    m_control = control[0];
    m_ready = processes > 0 && got == processes && (!churn || m_churner > 0);
  }

  ~PortScanLoad() {
    if (m_control >= 0) ::close(m_control);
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
  pid_t churner() const { return m_churner; }

  // The churning process re-creates its listener once; the new port, or 0.
  int churnOnce() { return ask('c'); }
  // From now on it re-creates it every `ms` milliseconds, until stopChurn.
  bool startChurn(int ms) {
    if (ms <= 0 || ms > 255 * 100) return false;
    const char command[2] = {'g', char(ms / 100)};
    return ::write(m_control, command, 2) == 2;
  }
  bool stopChurn() { return ask('s') >= 0; }

 private:
  int ask(char command) {
    if (m_control < 0 || ::write(m_control, &command, 1) != 1) return -1;
    uint16_t port = 0;
    ssize_t n;
    do {
      n = ::read(m_control, &port, sizeof port);
    } while (n < 0 && errno == EINTR);
    return n == sizeof port ? int(port) : -1;
  }

  static int listenLoopback() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(fd, 16) != 0)
      ::_exit(2);
    return fd;
  }

  static uint16_t portOf(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    return ntohs(address.sin_port);
  }

  // The churning process: answers 'c' (re-create now, reply with the port),
  // 'g' + tenths of a second (re-create on that period), 's' (stop, reply 0).
  [[noreturn]] static void churnLoop(int control, int listener) {
    int period = -1;
    for (;;) {
      pollfd p{control, POLLIN, 0};
      const int ready = ::poll(&p, 1, period);
      if (ready < 0 && errno == EINTR) continue;
      char command = 'c';
      bool reply = false;
      if (ready > 0) {
        if (::read(control, &command, 1) != 1) ::_exit(0);
        if (command == 'g') {
          unsigned char tenths = 0;
          if (::read(control, &tenths, 1) != 1) ::_exit(0);
          period = int(tenths) * 100;
          continue;
        }
        reply = true;
      }
      uint16_t port = 0;
      if (command == 's') {
        period = -1;
      } else {
        ::close(listener);
        listener = listenLoopback();
        port = portOf(listener);
      }
      if (reply && ::write(control, &port, sizeof port) != sizeof port) ::_exit(0);
    }
  }

  [[noreturn]] static void child(pid_t parent, const int ready[2], int descriptors, bool listens, int control) {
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
    int open = control >= 0 ? 5 : 4;
    auto listen = [&] {
      listenLoopback();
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
    const int churning = control >= 0 ? listenLoopback() : -1;
    if (::write(ready[1], "+", 1) != 1) ::_exit(5);
    ::close(ready[1]);
    if (control >= 0) churnLoop(control, churning);
    for (;;) ::pause();
  }

  std::vector<pid_t> m_pids;
  pid_t m_churner = 0;
  int m_control = -1;
  int m_listeners = 0;
  bool m_ready = false;
};
