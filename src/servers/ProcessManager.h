#pragma once

#include "core/Shell.h"

#include <QFuture>
#include <QString>
#include <QUrl>
#include <functional>


// What the program does to a dev server's process on the user's behalf:
// stopping it and opening its port in the browser. Keeps no state.
namespace ProcessManager {

// Sends a signal by name ("TERM", "KILL", "0" to probe) and says whether the
// send worked. Shell::kill in production; tests record the sends through it.
using Signaller = std::function<bool(qint32 pid, const QString &signal)>;

// How long a process gets to exit on TERM before it is killed.
inline constexpr int kGraceMs = 400;

// The stop sequence: TERM, a pause of kGraceMs, then KILL only if the process
// still exists. Blocks for that pause and the kill children, so never call it
// on the main thread. A pid of 0 or below is refused without any send: kill(1)
// reads those as "my process group" and "every process I may signal".
void killSync(qint32 pid, const Signaller &send = Shell::kill);

// killSync on a pool of its own, so a stop never queues behind port scans.
// Stops of different processes run side by side.
QFuture<void> kill(qint32 pid);

// "http://localhost:<port>"; an invalid URL for a port outside 1..65535.
QUrl localUrl(int port);

}  // namespace ProcessManager
