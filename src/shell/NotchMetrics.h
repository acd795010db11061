#pragma once

#include <QList>
#include <QString>
#include <optional>

// The camera housing of one display. Linux desktops have no API for it: the
// fallback (32 high, 200 wide, no notch) applies everywhere except on Asahi
// Linux with the notch rows shown, where the device tree gives the height.
struct NotchMetrics {
  double width = 200;
  double height = 32;
  bool hasPhysicalNotch = false;

  // From a display's top inset and the widths of the menu-bar areas beside the
  // camera (absent when the display does not report them).
  static NotchMetrics measure(double topInset, double frameWidth, std::optional<double> leftArea,
                              std::optional<double> rightArea);

  bool operator==(const NotchMetrics &) const = default;
};

// The built-in panel's notch height in logical pixels on Asahi Linux, when the
// kernel shows the notch rows (appledrm.show_notch=1 on the command line) and
// the device tree carries apple,notch-height. `root` lets tests supply a fake /proc.
std::optional<double> asahiNotchHeight(const QString &root = QStringLiteral("/"), double devicePixelRatio = 1);

// Whether a connector name is a laptop's built-in panel (eDP, LVDS, DSI).
bool isBuiltinConnector(const QString &screenName);

// One display as the window manager sees it, for choosing where panels go.
struct ScreenInfo {
  QString name;
  double topInset = 0;
};

enum class DisplayChoice { builtin, all };
// Indices of the displays that get a panel: every display for `all`; for
// `builtin` the first with a notch, else the primary, else the first.
QList<int> screensToShow(const QList<ScreenInfo> &screens, int primaryIndex, DisplayChoice mode);
