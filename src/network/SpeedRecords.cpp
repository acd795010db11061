/*
 * Gives the speed records their text forms: the phase names, the figures rounded for display, and
 * the result that a run's final progress maps to.
 */
#include "network/SpeedRecords.h"

#include <cmath>

QString SpeedPhases::rawValue(SpeedPhase phase) {
  switch (phase) {
    case SpeedPhase::ping:
      return QStringLiteral("ping");
    case SpeedPhase::download:
      return QStringLiteral("download");
    case SpeedPhase::upload:
      return QStringLiteral("upload");
    case SpeedPhase::done:
      return QStringLiteral("done");
  }
  return {};
}

QString SpeedFigures::text(std::optional<double> value) {
  if (!value || !std::isfinite(*value)) return QStringLiteral("\u2014");
  // std::llround rounds halves away from zero: 93.5 reads 94.
  return QString::number(std::llround(*value));
}

SpeedTestResult SpeedTestResult::from(const SpeedProgress &last) {
  // A missing latency or download becomes 0 here, while the upload keeps its absence.
  return {last.latencyMs.value_or(0), last.downloadMbps.value_or(0), last.uploadMbps};
}
