/*
 * Turns one Inputs snapshot into what the status bar and the side indicator show. leftSlot and
 * rightSlot pick the two ears' contents by compact mode. indicators lists the extra states that
 * the mode's slots do not already show, and dominantColor picks one colour by the same priority.
 * pill, secondEarOffset, secondEarSlide and earCovered give the side indicator's outline and
 * placement for a style and a side. Colours are palette names given as strings.
 */
#include "shell/StatusBarRules.h"

#include "claude/ClaudeTabRules.h"
#include "ui/brand/BrandLogos.h"

#include <cmath>

namespace StatusBarRules {

namespace {
// A slot flagged empty, returned when an ear has nothing to show.
EarSlot empty() {
  EarSlot s;
  s.isEmpty = true;
  return s;
}
}  // namespace

EarSlot leftSlot(const Inputs &in) {
  EarSlot s;
  switch (in.mode) {
    case CompactMode::servers:
      s.prefix = QStringLiteral("❯");
      s.value = QString::number(in.devServers);
      // E.g. 3 servers with 1 conflict shows "3" in amber; 3 with none shows green; 0 with none
      // shows comment.
      s.color = in.conflicts > 0 ? "amber" : in.devServers > 0 ? "green" : "comment";
      s.label = in.showAll ? "ports" : "dev servers";
      break;
    case CompactMode::claude:
      s.logoPath = BrandLogos::claudeMark();
      s.logoSize = 28;
      // Without a five-hour reading the mark is drawn in comment.
      s.color = in.fiveHourPct ? ClaudeTabRules::thresholdColor(*in.fiveHourPct) : "comment";
      s.label = "claude";
      break;
    case CompactMode::git:
      s.symbol = "arrow.triangle.branch";
      s.value = QString::number(in.reposNeedingAttention);
      s.color = in.reposNeedingAttention > 0 ? "amber" : "green";
      s.label = "need attention";
      break;
  }
  return s;
}

EarSlot rightSlot(const Inputs &in) {
  EarSlot s;
  switch (in.mode) {
    case CompactMode::servers:
      // With no conflicts the right ear stays empty.
      if (in.conflicts == 0) return empty();
      s.symbol = "exclamationmark.triangle.fill";
      s.value = QString::number(in.conflicts);
      s.color = "amber";
      s.label = "conflicts";
      return s;
    case CompactMode::claude:
      // Without a reading the ear shows a dash, with both colours set to comment.
      if (!in.fiveHourPct) {
        s.value = QStringLiteral("—");
        s.color = "comment";
        s.valueColor = "comment";
        s.label = "5h window";
        return s;
      }
      // E.g. 42.6 rounds to "43%", followed by "· " and the reset text when that is known.
      s.value = QString::number(std::lround(*in.fiveHourPct)) + "%";
      s.color = ClaudeTabRules::thresholdColor(*in.fiveHourPct);
      s.valueColor = s.color;
      if (!in.fiveHourReset.isEmpty()) s.suffix = QStringLiteral("· ") + in.fiveHourReset;
      s.label = "5h left";
      return s;
    case CompactMode::git:
      // E.g. ahead 0 and behind 2 gives an amber down arrow with "2"; ahead 3 and behind 2 gives
      // an accent up arrow with "3" and the suffix "↓2".
      if (in.ahead == 0 && in.behind == 0) return empty();
      if (in.ahead == 0) {
        s.symbol = "arrow.down";
        s.value = QString::number(in.behind);
        s.color = "amber";
        s.label = "unpulled";
        return s;
      }
      s.symbol = "arrow.up";
      s.value = QString::number(in.ahead);
      s.color = "accent";
      if (in.behind > 0) s.suffix = QStringLiteral("↓") + QString::number(in.behind);
      s.label = "unpushed";
      return s;
  }
  // Reached only for a mode outside the three cases.
  return empty();
}

namespace {
// Conflicts become an indicator only when servers mode is not already showing them in the right
// ear.
bool showsConflicts(const Inputs &in) { return in.conflicts > 0 && in.mode != CompactMode::servers; }
bool showsClaude(const Inputs &in) {
  // The claude indicator needs 90 % or more of the five-hour window used, outside claude mode.
  return in.fiveHourPct && *in.fiveHourPct >= 90 && in.mode != CompactMode::claude;
}
}  // namespace

QList<Indicator> indicators(const Inputs &in) {
  QList<Indicator> out;
  // Entries keep a fixed order: focus, keep-awake, conflicts, claude.
  if (in.focusRunning)
    out.append({"focus", in.focusOnBreak ? "leaf.fill" : "timer", in.focusClock,
                in.focusOnBreak ? "green" : "accent"});
  if (in.keepAwake) out.append({"keepAwake", "cup.and.saucer.fill", {}, "accent"});
  if (showsConflicts(in)) out.append({"conflicts", "exclamationmark.triangle.fill", {}, "amber"});
  if (showsClaude(in)) out.append({"claude", {}, {}, "red"});
  return out;
}

bool hasIndicators(const Inputs &in) { return !indicators(in).isEmpty(); }

QString dominantColor(const Inputs &in) {
  // Checks the states in the same order that indicators lists them.
  if (in.focusRunning) return in.focusOnBreak ? "green" : "accent";
  if (in.keepAwake) return "accent";
  if (showsConflicts(in)) return "amber";
  return "red";
}

Pill pill(SecondEarStyle style, SecondEarSide side, double notchHeight) {
  Pill p;
  switch (style) {
    case SecondEarStyle::badge:
      // 33 on the island's side stays clear of the island drawn over it.
      p.height = notchHeight - 11;
      // The margins mirror each other: 33 and 12 for right, 12 and 33 for left.
      p.leadingMargin = side == SecondEarSide::right ? 33 : 12;
      p.trailingMargin = side == SecondEarSide::right ? 12 : 33;
      p.topRadius = 9;
      p.bottomRadius = 11;
      p.filled = true;
      break;
    case SecondEarStyle::notch:
      p.height = notchHeight - 8;
      p.leadingMargin = p.trailingMargin = 11;
      p.topRadius = 6;
      p.bottomRadius = 8;
      p.strokeOpacity = 0.1;
      break;
    case SecondEarStyle::island:
      p.height = notchHeight - 10;
      p.leadingMargin = p.trailingMargin = 9;
      p.capsule = true;
      p.strokeOpacity = 0.12;
      break;
  }
  return p;
}

double secondEarOffset(SecondEarStyle style, SecondEarSide side, double width) {
  // E.g. for width 80 a badge shifts 50 (-50 on the left) and the other styles shift 83.
  const double magnitude = style == SecondEarStyle::badge ? width - 30 : width + 3;
  return side == SecondEarSide::right ? magnitude : -magnitude;
}

double secondEarSlide(SecondEarStyle style, double width) {
  // A badge always slides 12; the other styles slide their full width plus 3.
  return style == SecondEarStyle::badge ? 12 : width + 3;
}

double earCovered(SecondEarStyle style, SecondEarSide side, bool leftEar) {
  if (style != SecondEarStyle::badge) return 0;
  // Only a badge covers anything: 30 on the ear on its own side, e.g. left side and leftEar gives
  // 30, right side and leftEar gives 0.
  return (side == SecondEarSide::left) == leftEar ? 30 : 0;
}

}  // namespace StatusBarRules
