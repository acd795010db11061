#include "tunnels/TunnelManager.h"

#include "core/Shell.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

bool isExecutableFile(const QString &path) {
  const QFileInfo info(path);
  return info.isFile() && info.isExecutable();
}

}  // namespace

QStringList TunnelManager::wellKnownPaths() {
  const QString home = QDir::homePath();
  return {QStringLiteral("/usr/local/bin/ngrok"), QStringLiteral("/usr/bin/ngrok"),
          QStringLiteral("/snap/bin/ngrok"), home + QStringLiteral("/.local/bin/ngrok"),
          home + QStringLiteral("/bin/ngrok")};
}

QString TunnelManager::loginShell() {
  // getpwuid_r: the lookup may run on any worker thread.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
  passwd entry{};
  passwd *found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_shell) {
    const QString shell = QString::fromLocal8Bit(found->pw_shell);
    if (!shell.isEmpty() && isExecutableFile(shell)) return shell;
  }
  return QStringLiteral("/bin/sh");
}

std::optional<QString> TunnelManager::findPath(const QStringList &candidates, const QString &shell) {
  for (const QString &candidate : candidates)
    if (isExecutableFile(candidate)) return candidate;
  if (shell.isEmpty()) return std::nullopt;
  const QString found =
      Shell::run(shell, {QStringLiteral("-lc"), QStringLiteral("command -v ngrok")}).trimmed();
  // `command -v` prints a bare name for aliases and functions; only an
  // absolute path is taken, so nothing is resolved against our working folder.
  if (!found.isEmpty() && QDir::isAbsolutePath(found) && isExecutableFile(found)) return found;
  return std::nullopt;
}

std::optional<QString> TunnelManager::path() {
  static const std::optional<QString> found = findPath(wellKnownPaths(), loginShell());
  return found;
}

QProcess *TunnelManager::launch(const QString &executable, int port) {
  if (port < 1 || port > 65535) return nullptr;
  auto *process = new QProcess;
  process->setProgram(executable);
  process->setArguments({QStringLiteral("http"), QString::number(port), QStringLiteral("--log=stdout")});
  // Nobody reads ngrok's log: an unread pipe would fill and stall it.
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  process->start();
  // Only waits for the exec to succeed or fail, not for ngrok to come up.
  if (!process->waitForStarted()) {
    delete process;
    return nullptr;
  }
  return process;
}

void TunnelManager::terminate(QProcess *process) {
  if (!process) return;
  if (process->state() == QProcess::NotRunning) {
    process->deleteLater();
    return;
  }
  // Free of its owner, so that ngrok gets to close its session on TERM
  // instead of being killed outright when the owner is destroyed.
  process->setParent(nullptr);
  QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
  process->terminate();
}

void TunnelManager::killAll(const QString &pkill, const QString &name) {
  // pkill prints nothing on its output with -x; Shell::run waits for its exit.
  Shell::run(pkill, {QStringLiteral("-x"), name});
}
