#pragma once

#include "core/SettingsTypes.h"
#include "shell/EarSlot.h"

#include <QList>
#include <optional>

// Everything the status bar and the side indicator decide, as pure functions
// of a few figures of the model and the settings.
namespace StatusBarRules {

struct Inputs {
  CompactMode mode = CompactMode::servers;
  int devServers = 0;              // entries of the visible server list
  int conflicts = 0;               // conflicting ports
  bool showAll = false;
  std::optional<double> fiveHourPct;  // used percentage of the five-hour window
  QString fiveHourReset;           // its reset time as a clock text; empty when none
  int reposNeedingAttention = 0;   // dirty, ahead or behind
  int ahead = 0;                   // totals over all repositories
  int behind = 0;
  bool focusRunning = false;       // a focus period runs
  bool focusOnBreak = false;
  QString focusClock;
  bool keepAwake = false;
};

EarSlot leftSlot(const Inputs &in);
EarSlot rightSlot(const Inputs &in);

// One indicator of the side indicator, in display order.
struct Indicator {
  QString kind;    // "focus", "keepAwake", "conflicts", "claude"
  QString symbol;  // icon name; empty for the Claude logo
  QString text;    // the focus clock
  QString color;   // palette field
  bool operator==(const Indicator &) const = default;
};
QList<Indicator> indicators(const Inputs &in);
bool hasIndicators(const Inputs &in);
QString dominantColor(const Inputs &in);

// The side indicator's look for a style and side: its height for the
// display's notch height, its margins, and the radii of its outline.
struct Pill {
  double height = 0;
  double leadingMargin = 0;
  double trailingMargin = 0;
  double topRadius = 0;     // NotchShape styles
  double bottomRadius = 0;
  bool capsule = false;     // island: a capsule instead of a notch outline
  bool filled = false;      // badge: filled with the dominant colour, indicators in black
  double strokeOpacity = 0; // white outline
  bool operator==(const Pill &) const = default;
};
Pill pill(SecondEarStyle style, SecondEarSide side, double notchHeight);

// Horizontal offset of the side indicator against its aligned position.
double secondEarOffset(SecondEarStyle style, SecondEarSide side, double measuredWidth);

// How far the side indicator travels outwards while it appears: the notch and
// island styles come out from behind the island's edge (their width and the
// 3-point gap); the badge, drawn over the island, moves a short way.
double secondEarSlide(SecondEarStyle style, double measuredWidth);

// Points of an ear's outer side that the badge, overlapping the island's edge
// by 30, covers while shown: the ear on its side only.
double earCovered(SecondEarStyle style, SecondEarSide side, bool leftEar);

}  // namespace StatusBarRules
