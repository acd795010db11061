#pragma once

#include "ssh/SSHHost.h"

#include <QList>
#include <QString>

// Reads the hosts of the user's SSH client configuration (~/.ssh/config), in
// file order: one entry per name of each Host line that is not a pattern,
// with the block's HostName and User. Include lines are read in place (globs,
// paths relative to ~/.ssh, up to 16 files deep, a file never inside itself).
// Keeps no state; a missing or unreadable file gives no hosts.
namespace SSHConfig {

// Include nesting stops here, as the ssh client's does.
constexpr int kMaxIncludeDepth = 16;

// The hosts of <home>/.ssh/config.
QList<SSHHost> hosts(const QString &home);
// The hosts of one file's text; Include lines are resolved against home.
QList<SSHHost> parse(const QString &text, const QString &home = {});

}  // namespace SSHConfig
