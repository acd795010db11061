/*
 * Turns focus-timer state into the texts, notifications and pill colours the focus tab shows. The
 * FocusRules functions are pure: they take minutes, a phase or a palette and return strings or
 * small structs. FocusTabFormat wraps some of them into name-keyed QVariantMaps for QML, and the
 * preset pills read the process-wide current palette.
 */
#include "focus/FocusRules.h"

#include "core/ThemeStore.h"

#include <algorithm>
#include <cmath>

namespace {
// Takes the colour by value, so the caller's colour is left as it was; alpha runs from 0 to 1.
QColor withAlpha(QColor c, double alpha) {
  c.setAlphaF(float(alpha));
  return c;
}
}  // namespace

QString FocusRules::focusClock(double remainingSeconds) {
  // NaN and negatives both read 0:00.
  const long long total = remainingSeconds > 0 ? std::llround(remainingSeconds) : 0;
  // Rounding comes before the split. For example, 89.6 rounds to 90 and reads 1:30, and 5399.6
  // rounds to 5400 and reads 90:00.
  return QString::asprintf("%lld:%02lld", total / 60, total % 60);
}

// Zero and negative lengths become 1, so a zero or negative preset still gives a one-minute
// period; larger values pass through unchanged.
int FocusRules::periodMinutes(int minutes) { return std::max(minutes, 1); }

FocusRules::Notice FocusRules::workDone(int breakMinutes) {
  return {QStringLiteral("Focus done ✦"), QStringLiteral("Take a %1-min break.").arg(breakMinutes)};
}

FocusRules::Notice FocusRules::breakOver(int workMinutes) {
  return {QStringLiteral("Break's over"), QStringLiteral("Back to %1 min session.").arg(workMinutes)};
}

QList<int> FocusRules::workPresets() { return {25, 50, 90}; }
QList<int> FocusRules::breakPresets() { return {5, 10, 15}; }

FocusRules::PresetPill FocusRules::presetPill(const Palette &palette, int minutes, int chosen) {
  // Selection is an exact integer match, so a chosen length that is not one of the presets selects
  // no pill.
  const bool selected = minutes == chosen;
  return {QStringLiteral("%1m").arg(minutes), selected, selected ? QColor(Qt::black) : palette.dim(),
          selected ? palette.accent() : withAlpha(Qt::white, 0.06)};
}

QString FocusRules::startTitle(int workMinutes, int breakMinutes) {
  return QStringLiteral("Start focus · %1/%2").arg(workMinutes).arg(breakMinutes);
}

QString FocusRules::idleNote() {
  return QStringLiteral(
      "Gentle — no alarm. The countdown shows in the notch; at 0 it flips to a break on its own, and loops.");
}

// Any phase other than working, idle included, reads as a break; the colour, length and skip title
// below follow the same rule.
QString FocusRules::phaseHeader(FocusPhase phase) {
  return phase == FocusPhase::working ? QStringLiteral("// working") : QStringLiteral("// break");
}

QString FocusRules::phaseColor(FocusPhase phase) {
  return phase == FocusPhase::working ? QStringLiteral("accent") : QStringLiteral("green");
}

QString FocusRules::periodLength(FocusPhase phase, int workMinutes, int breakMinutes) {
  return phase == FocusPhase::working ? QStringLiteral("%1m session").arg(workMinutes)
                                      : QStringLiteral("%1m break").arg(breakMinutes);
}

QString FocusRules::skipTitle(FocusPhase phase) {
  return phase == FocusPhase::working ? QStringLiteral("skip to break") : QStringLiteral("back to work");
}

QVariantMap FocusTabFormat::presetPill(int minutes, int chosen) {
  // The map keys match the PresetPill fields, and the colours reach QML as QColor values inside
  // the map.
  const auto p = FocusRules::presetPill(currentPalette(), minutes, chosen);
  return {{"text", p.text}, {"selected", p.selected}, {"textColor", p.textColor}, {"fillColor", p.fillColor}};
}

QVariantMap FocusTabFormat::runningPage(bool onBreak, int workMinutes, int breakMinutes) {
  // QML passes a bool, so only working and onBreak reach the rules from here, never idle.
  const FocusPhase phase = onBreak ? FocusPhase::onBreak : FocusPhase::working;
  return {{"header", FocusRules::phaseHeader(phase)},
          {"color", FocusRules::phaseColor(phase)},
          {"length", FocusRules::periodLength(phase, workMinutes, breakMinutes)},
          {"skip", FocusRules::skipTitle(phase)}};
}
