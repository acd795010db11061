#pragma once

#include "servers/DevServer.h"

#include <QList>
#include <QString>

// Whether the machine should be kept from idle sleep, and the text that says
// why: the name given to the sleep lock and the keep-awake button's help text.
struct KeepAwakeState {
  bool active = false;
  QString reason;

  bool operator==(const KeepAwakeState &) const = default;
};

namespace KeepAwake {

// The user's request wins; without it, automatic mode keeps the machine awake
// while any listener of a known dev-server kind runs. allServers is the full
// scan, not the filtered list the servers tab shows, so an unrecognised daemon
// never keeps the machine awake whatever the tab shows.
KeepAwakeState evaluate(bool manual, bool automatic, const QList<DevServer> &allServers);

}  // namespace KeepAwake
