#include "core/Shell.h"

#include <QByteArray>
#include <QStringDecoder>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

// Spawns executable with argv; stdout goes to outFd (or /dev/null when -1) and
// stderr always to /dev/null. With ownGroup the child leads a new process
// group, which a time-out kills as a whole. Returns the child's pid or -1.
pid_t spawn(const QString &executable, const QStringList &arguments, int outFd, bool ownGroup = false) {
  QByteArray path = executable.toLocal8Bit();
  std::vector<QByteArray> store;
  store.reserve(arguments.size() + 1);
  store.push_back(path);
  for (const QString &a : arguments) store.push_back(a.toLocal8Bit());
  std::vector<char *> argv;
  for (QByteArray &b : store) argv.push_back(b.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (outFd >= 0)
    posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (ownGroup) {
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
  }

  pid_t pid = -1;
  // posix_spawn (not spawnp): no search in PATH, the path is taken as given.
  int rc = posix_spawn(&pid, path.constData(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return rc == 0 ? pid : -1;
}

int msLeft(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : int(std::min<long long>(left, 1'000'000));
}

// Reaps the child, waiting at most until the deadline. False when it is
// still running then.
bool reapBy(pid_t pid, Clock::time_point deadline) {
  int status = 0;
  // A child that closed its output is almost always about to exit: check
  // often at first, then back off.
  useconds_t pause = 50;
  for (;;) {
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) return true;
    if (r == 0 && Clock::now() >= deadline) return false;
    if (r == 0) {
      usleep(pause);
      pause = std::min<useconds_t>(pause * 2, 5000);
    }
  }
}

int waitExit(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

}  // namespace

QString Shell::run(const QString &executable, const QStringList &arguments) {
  return runFor(executable, arguments, kDefaultTimeout);
}

QString Shell::runFor(const QString &executable, const QStringList &arguments,
                      std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return {};
  pid_t pid = spawn(executable, arguments, fds[1], true);
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return {};
  }
  QByteArray out;
  char buf[65536];
  bool timedOut = false;
  for (;;) {
    pollfd p{fds[0], POLLIN, 0};
    const int ready = poll(&p, 1, msLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      timedOut = true;
      break;
    }
    const ssize_t n = ready < 0 ? -1 : read(fds[0], buf, sizeof buf);
    if (n > 0) {
      out.append(buf, n);
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(fds[0]);
  // Output closed is not the end of the child: it may close it and hang on.
  // Out of time, the group goes; the answer still counts when the child
  // itself had finished and only a helper it left behind held the output.
  const bool finished = reapBy(pid, timedOut ? Clock::now() : deadline);
  if (timedOut || !finished) ::kill(-pid, SIGKILL);
  if (!finished) {
    waitExit(pid);
    return {};
  }

  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(out);
  if (decoder.hasError()) return {};
  return text;
}

bool Shell::kill(qint32 pid, const QString &signal) {
  pid_t child = spawn(QStringLiteral("/bin/kill"),
                      {QStringLiteral("-") + signal, QString::number(pid)}, -1);
  if (child < 0) return false;
  int status = waitExit(child);
  return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
