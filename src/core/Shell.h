#pragma once

#include <QString>
#include <QStringList>
#include <chrono>

// Runs outside commands by absolute path. Both calls block until the child ends
// (or its time is up), so they are never called on the main thread.
namespace Shell {

// Long enough for lsof on a loaded machine; short enough that a hung tool
// costs the loop that ran it one pass, not the rest of the session.
inline constexpr std::chrono::milliseconds kDefaultTimeout{10'000};

// Standard output decoded as UTF-8; the empty string when the launch fails,
// the bytes are not valid UTF-8 or the command runs past its time-out. The
// exit status is not looked at; the error stream is discarded (to /dev/null)
// so a chatty child can never block on it. The child gets a process group of
// its own, and the whole group is killed when the time is up, so a hung tool
// leaves no helpers behind.
QString run(const QString &executable, const QStringList &arguments);
QString runFor(const QString &executable, const QStringList &arguments, std::chrono::milliseconds timeout);

// Sends a signal through /bin/kill ("TERM", "KILL", "0" to probe). True when
// kill exited with status 0.
bool kill(qint32 pid, const QString &signal);
}  // namespace Shell
