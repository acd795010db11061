// The lsof and ps scan on made-up tool output. The input holds the three
// outputs a scan reads, separated by form feeds: lsof's listeners, lsof's
// working directories, ps's figures.
#include <QSet>

#include "FuzzSupport.h"
#include "servers/PortScanner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QList<QByteArray> parts = Fuzz::bytes(data, size).split('\f');
  auto part = [&](int i) { return i < parts.size() ? QString::fromUtf8(parts[i]) : QString(); };
  const PortScanner::Runner run = [&](const QString &, const QStringList &arguments) {
    if (arguments.contains(QStringLiteral("pcn"))) return part(0);
    if (arguments.contains(QStringLiteral("pn"))) return part(1);
    return part(2);
  };

  const QList<DevServer> servers = PortScanner::scanSync(run);
  QSet<QString> ids;
  for (qsizetype i = 0; i < servers.size(); ++i) {
    const DevServer &s = servers[i];
    Fuzz::require(s.pid > 0, "a listener has a real process number");
    Fuzz::require(s.port >= 0 && s.port <= 65535, "a port is a TCP port");
    Fuzz::require(i == 0 || servers[i - 1].port <= s.port, "sorted by port");
    Fuzz::require(!ids.contains(s.id()), "one record per process and port");
    ids.insert(s.id());
    Fuzz::require(s.kind == ServerKinds::infer(s.command), "the kind follows the command");
    s.projectFolder();
    s.memLabel();
  }
  return 0;
}
