/*
 * Pure functions that turn a DevServer and a few flags into what a servers-tab row and its list
 * show, and none of them keeps state. isWebKind gates most of them: only vite, expo, next, node
 * and python rows get the folder, the tunnel button, the LAN QR code and the install link.
 */
#include "servers/ServerRowRules.h"

#include "ui/brand/BrandLogos.h"

namespace ServerRowRules {

bool isWebKind(ServerKind k) {
  return k == ServerKind::vite || k == ServerKind::expo || k == ServerKind::next || k == ServerKind::node ||
         k == ServerKind::python;
}

std::optional<QString> logoFor(ServerKind kind) {
  if (kind == ServerKind::other) return std::nullopt;
  return BrandLogos::byID(ServerKinds::rawValue(kind));
}

// A present but empty cwd shows no folder.
bool showsFolder(const DevServer &s) { return isWebKind(s.kind) && s.cwd && !s.cwd->isEmpty(); }

// Unlike showsFolder, the folder line is added for any kind whenever cwd is present.
QString detailText(const DevServer &s) {
  QStringList lines{ServerKinds::label(s.kind) + QStringLiteral(" · ") + s.command,
                    QStringLiteral("PID ") + QString::number(s.pid)};
  if (s.cwd) lines << *s.cwd;
  return lines.join(u'\n');
}

// Thresholds are inclusive: 80 is red, 79.9 is orange, and an absent value is comment.
QString cpuColor(std::optional<double> cpu) {
  if (cpu && *cpu >= 80) return "red";
  if (cpu && *cpu >= 40) return "orange";
  return "comment";
}

QString memColor(std::optional<double> mem) {
  if (mem && *mem >= 1500) return "red";
  if (mem && *mem >= 700) return "orange";
  return "comment";
}

QString graphColor(std::optional<double> cpu) {
  if (cpu && *cpu >= 80) return "red";
  if (cpu && *cpu >= 40) return "orange";
  return "green";
}

QString cpuText(double cpu) { return QString::asprintf("%.0f%%", cpu); }

bool listensEverywhere(const QString &a) { return a == u"*" || a == u"0.0.0.0" || a == u"::"; }

QString addressLine(const DevServer &s) {
  return (listensEverywhere(s.address) ? QStringLiteral("0.0.0.0") : s.address) + u':' +
         QString::number(s.port);
}

QString openTooltip(const DevServer &s) {
  return isWebKind(s.kind) ? QStringLiteral("Open http://localhost:") + QString::number(s.port)
                           : QStringLiteral("Not a web server");
}

QString killTooltip(const DevServer &s) { return QStringLiteral("Kill (PID %1)").arg(s.pid); }

TunnelButton tunnelButton(const DevServer &s, bool ngrokInstalled, bool launching, bool hasTunnel,
                          bool justCopied) {
  TunnelButton b;
  // No ngrok, a non-web kind or a launching tunnel hides the button whatever the other flags say.
  // Otherwise justCopied wins over hasTunnel, and a click on either the copied look or the tunnel
  // look stops the tunnel.
  if (!ngrokInstalled || !isWebKind(s.kind) || launching) return b;
  b.shown = true;
  b.symbol = justCopied ? "checkmark" : "antenna.radiowaves.left.and.right";
  if (justCopied) {
    b.tint = "green";
    b.tooltip = QStringLiteral("Public URL copied — tap to stop");
    b.stops = true;
  } else if (!hasTunnel) {
    b.tint = "teal";
    b.tooltip = "Expose via ngrok";
  } else {
    b.tint = "green";
    b.tooltip = "Stop ngrok tunnel";
    b.stops = true;
  }
  return b;
}

std::optional<QRChoice> qrChoice(const DevServer &s, const std::optional<QString> &tunnelURL,
                                 const std::optional<QString> &lanURL) {
  // A tunnel URL wins for any kind; the LAN URL needs a web kind and gets no caption.
  if (tunnelURL) return QRChoice{*tunnelURL, QStringLiteral("ngrok · público")};
  if (isWebKind(s.kind) && lanURL) return QRChoice{*lanURL, {}};
  return std::nullopt;
}

bool showsInstallLink(const DevServer &s, bool hasTunnel, bool ngrokInstalled) {
  return isWebKind(s.kind) && !hasTunnel && !ngrokInstalled;
}

QString headerTitle(bool showAll) { return showAll ? "ports" : "dev servers"; }
QString toggleText(bool showAll) { return showAll ? "all" : "dev only"; }
QString toggleTooltip(bool showAll, int allCount) {
  return showAll ? QStringLiteral("Showing all listening ports (%1)").arg(allCount)
                 : QStringLiteral("Showing dev servers only — click to show all");
}
QString emptyText(bool showAll) { return showAll ? "Nothing listening" : "No dev servers running"; }

bool listScrolls(int rows, int maxRows) { return rows > maxRows; }

double listHeight(int rows, double rowHeight, double rowSpacing, int maxRows) {
  if (listScrolls(rows, maxRows)) return (rowHeight + rowSpacing) * maxRows;
  // With the defaults, seven rows scroll at (48 + 3) * 6 = 306. Three rows take 3 * 48 + 2 * 3 =
  // 150, since spacing falls only between rows.
  return rows <= 0 ? 0 : rows * rowHeight + (rows - 1) * rowSpacing;
}

}  // namespace ServerRowRules
