#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QProcess;

// Finds the user's own ngrok executable and starts and stops ngrok processes.
// Keeps no state apart from the once-per-process location of the executable.
namespace TunnelManager {

// Where ngrok usually lands on Linux: /usr/local/bin, /usr/bin, /snap/bin,
// ~/.local/bin and ~/bin, in that order.
QStringList wellKnownPaths();

// The user's login shell from the password database; /bin/sh when the entry
// names none or names something that cannot be run.
QString loginShell();

// The first of candidates that is an executable file; otherwise what
// `shell -lc "command -v ngrok"` prints, when that is the absolute path of an
// executable file (a login shell, so the user's profile has set PATH).
// Runs the shell and blocks until it exits: never on the main thread.
std::optional<QString> findPath(const QStringList &candidates, const QString &shell);

// findPath over the well-known paths and the login shell, worked out on the
// first call and kept for the life of the process. Blocks on the first call.
std::optional<QString> path();

// Starts `executable http <port> --log=stdout` with its output and input on
// the null device, and returns the running child (the caller owns it), or
// nullptr when the port is out of range or the start failed.
QProcess *launch(const QString &executable, int port);

// Sends TERM to a child from launch() and lets it go: the object deletes
// itself once the process has ended. nullptr is ignored.
void terminate(QProcess *process);

// `pkill -x <name>`: ends every process of that exact name that the user may
// signal, including tunnels started outside the program. Blocks until pkill
// exits. Tests pass a name of their own so the user's real ngrok survives.
void killAll(const QString &pkill = QStringLiteral("/usr/bin/pkill"),
             const QString &name = QStringLiteral("ngrok"));

}  // namespace TunnelManager
