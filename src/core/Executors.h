#pragma once

class QThreadPool;

// Named thread pools for blocking work, so that a slow or hung task of one
// kind never starves another, nor Qt's global pool (which Qt Quick itself
// uses while painting). Each pool lives for the whole process.
namespace Executors {

// Scans that run outside commands (ports; later git and scripts). A scan may
// block for a command's whole time-out, so a few may run side by side.
QThreadPool &scans();

// Short blocking I/O: the secret store, small files, the login-shell lookup
// of ngrok, signalling processes.
QThreadPool &io();

}  // namespace Executors
