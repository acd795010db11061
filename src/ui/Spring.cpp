#include "ui/Spring.h"

#include <cmath>
#include <numbers>

double Spring::value(double t) const {
  const double w0 = 2 * std::numbers::pi / response;
  const double wd = w0 * std::sqrt(1 - damping * damping);
  return 1 - std::exp(-damping * w0 * t) *
                 (std::cos(wd * t) + damping * w0 / wd * std::sin(wd * t));
}

double Spring::settleSeconds() const {
  // Walk back from well past the settling point to the last sample still outside
  // the band; 1 ms steps are far finer than a frame.
  constexpr double step = 0.001;
  const double horizon = 10 * response;
  for (double t = horizon; t > 0; t -= step)
    if (std::abs(1 - value(t)) >= 0.001) return t + step;
  return step;
}

double Spring::overshoot() const {
  // The first peak is the highest: at t = pi / wd.
  const double w0 = 2 * std::numbers::pi / response;
  const double wd = w0 * std::sqrt(1 - damping * damping);
  return value(std::numbers::pi / wd) - 1;
}

namespace {
qreal islandCurve(qreal progress) {
  if (progress >= 1) return 1;
  return Motion::kIsland.value(progress * Motion::kIsland.settleSeconds());
}
}  // namespace

QEasingCurve Motion::spring() {
  QEasingCurve curve;
  curve.setCustomType(islandCurve);
  return curve;
}

int Motion::springDuration() {
  static const int ms = int(std::lround(kIsland.settleSeconds() * 1000));
  return ms;
}
