#pragma once

#include <QString>
#include <QStringList>

// Runs outside commands by absolute path. Both calls block until the child ends,
// so they are never called on the main thread.
namespace Shell {
// Standard output decoded as UTF-8; the empty string when the launch fails or
// the bytes are not valid UTF-8. The exit status is not looked at; the error
// stream is discarded (to /dev/null) so a chatty child can never block on it.
QString run(const QString &executable, const QStringList &arguments);

// Sends a signal through /bin/kill ("TERM", "KILL", "0" to probe). True when
// kill exited with status 0.
bool kill(qint32 pid, const QString &signal);
}  // namespace Shell
