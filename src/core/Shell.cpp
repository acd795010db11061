#include "core/Shell.h"

#include <QByteArray>
#include <QStringDecoder>
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

// Spawns executable with argv; stdout goes to outFd (or /dev/null when -1) and
// stderr always to /dev/null. Returns the child's pid or -1.
pid_t spawn(const QString &executable, const QStringList &arguments, int outFd) {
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

  pid_t pid = -1;
  // posix_spawn (not spawnp): no search in PATH, the path is taken as given.
  int rc = posix_spawn(&pid, path.constData(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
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
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return {};
  pid_t pid = spawn(executable, arguments, fds[1]);
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return {};
  }
  QByteArray out;
  char buf[65536];
  for (;;) {
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n > 0) {
      out.append(buf, n);
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(fds[0]);
  waitExit(pid);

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
