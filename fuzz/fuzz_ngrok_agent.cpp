// The ngrok agent's /api/tunnels answer, and the local port of each tunnel.
#include <QSet>

#include "FuzzSupport.h"
#include "tunnels/TunnelScanner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QList<Tunnel> tunnels = TunnelScanner::parseAgentReply(Fuzz::bytes(data, size));
  // Local addresses seen so far; a repeat fails the check, since the parse must leave one tunnel
  // per address.
  QSet<QString> local;
  for (qsizetype i = 0; i < tunnels.size(); ++i) {
    Fuzz::require(!local.contains(tunnels[i].localAddr), "one tunnel per local address");
    local.insert(tunnels[i].localAddr);
    const QString port = tunnels[i].localPort().value_or(QString());
    // Ports compare as text, so a tunnel without a port counts as the empty string and sorts
    // first.
    if (i > 0) Fuzz::require(tunnels[i - 1].localPort().value_or(QString()) <= port, "sorted by port text");
  }
  return 0;
}
