#pragma once

#include "tunnels/Tunnel.h"

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <memory>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

// Reads the tunnels from the local ngrok agent's web API. Keeps no state
// between calls.
namespace TunnelScanner {

// The agent's API on the IPv4 loopback address, port 4040.
QUrl defaultAgent();

// GET <agent>/api/tunnels, one tunnel per local address (an https one when
// the agent has both schemes), sorted by local port as text, so "10000"
// comes before "3000". An empty agent address asks nothing and gives an
// empty list. Any failure gives an empty list too: no agent, an agent
// silent for 2 s or not done within 3 s, or a body of another shape.
// Main thread. The caller's manager (makeManager) is shared into the request,
// so it outlives a caller that goes away mid-request.
QCoro::Task<QList<Tunnel>> scan(std::shared_ptr<QNetworkAccessManager> manager, QUrl agent);
// A manager for the agent: no proxy, no redirects, replies deleted by scan().
std::shared_ptr<QNetworkAccessManager> makeManager();

// The tunnels of one answer body, as scan() gives them; empty for a body of
// another shape.
QList<Tunnel> parseAgentReply(const QByteArray &body);

}  // namespace TunnelScanner
