/*
 * Picks the keep-awake state by precedence: the manual request, then automatic mode off, then
 * whether any recognised server runs.
 */
#include "servers/KeepAwake.h"

#include <algorithm>

KeepAwakeState KeepAwake::evaluate(bool manual, bool automatic, const QList<DevServer> &allServers) {
  // U+00B7 MIDDLE DOT between the state and its cause.
  static const QString manualReason = QStringLiteral("Keeping awake \u00B7 manual");
  static const QString serverReason = QStringLiteral("Keeping awake \u00B7 dev server running");
  static const QString sleepReason = QStringLiteral("Allow sleep \u00B7 click to keep awake");

  if (manual) return {true, manualReason};
  if (!automatic) return {false, sleepReason};
  // other is what infer returns for a command matching no rule, so only recognised kinds count; an
  // empty list allows sleep.
  const bool devServerRuns = std::any_of(allServers.cbegin(), allServers.cend(),
                                         [](const DevServer &s) { return s.kind != ServerKind::other; });
  if (devServerRuns) return {true, serverReason};
  return {false, sleepReason};
}
