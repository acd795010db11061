#pragma once

#include "core/Palette.h"
#include "core/SettingsTypes.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

// Where an update check stands, as the updates section shows it.
struct UpdateStatus {
  enum class Kind { idle, off, checking, available, upToDate, failed };
  Kind kind = Kind::idle;
  QString version;  // available: the feed's; upToDate: the running program's
  QUrl page;        // available: the release page
  QString reason;   // failed: why
  bool operator==(const UpdateStatus &) const = default;
};

// Every text, colour, order and visibility the settings window decides.
namespace SettingsRules {

// --- tabs ---
// The order after a dragged row entered another row: the dragged tab takes
// the entered row's place, so moving down it lands after that row and moving
// up before it. Unchanged when either tab is missing or they are the same.
QList<PanelTab> reorderTabs(const QList<PanelTab> &order, PanelTab dragged, PanelTab entered);
// The dot of every tab toggles, except the one of the last enabled tab.
bool canToggleTab(PanelTab tab, const QList<PanelTab> &disabled);
// The visibility dot: a green filled check when shown, a comment ring when hidden.
QString dotSymbol(bool enabled);
QString dotColor(bool enabled);     // palette field
QString symbolColor(bool enabled);  // accent shown, dim hidden
QString titleColor(bool enabled);   // fg shown, dim hidden

// --- project folders ---
// The path with the home folder shown as "~" (the home itself, or a path
// inside it; "/home/al" is not inside "/home/a").
QString displayPath(const QString &path, const QString &home);
// The folder the chooser picked, as the path to store: a local folder, its
// path cleaned (no trailing slash, no "."), so picking one folder twice adds
// it once. Nothing for anything but a local path.
std::optional<QString> chosenFolder(const QUrl &url);

// --- terminal ---
// The application a choice opens ("com.apple.Terminal"); empty for default.
QString terminalIdentifier(TerminalChoice choice);
// The chips: default always, then each terminal whose application is installed.
QList<TerminalChoice> terminalChoices(const std::function<bool(const QString &identifier)> &installed);

// --- chips, cards, token ---
struct Colors {
  QColor text;
  QColor fill;
  bool operator==(const Colors &) const = default;
};
// Selected: black on accent; otherwise dim on white at 6 %.
Colors chip(const Palette &palette, bool selected);
struct Border {
  QColor color;
  int width = 1;
  bool operator==(const Border &) const = default;
};
// The current theme's card: accent, 2 wide; the others white at 8 %, 1 wide.
Border themeCard(const Palette &palette, bool current);
// The five swatches of a theme's card: accent, purple, cyan, green, red.
QList<QColor> themeSwatches(const Palette &palette);
QString githubExplanation(bool connected);
QString githubExplanationColor(bool connected);  // palette field
QString autoCheckLabel(bool on);                 // "Auto-check on"

// --- updates ---
// Numeric comparison of two versions ("v1.10.0" > "1.9.0"; "1.4" == "1.4.0"):
// -1, 0 or 1. A pre-release ("1.4.0-beta.2") sorts before its release, and
// pre-releases compare field by field (numbers as numbers, numbers before
// words, fewer fields first); build metadata ("+abc") is ignored. Nothing
// when either is not a version.
std::optional<int> compareVersions(const QString &a, const QString &b);
// "Orvane 1.4.0 is available —" (the Download button follows), "Orvane is up
// to date (1.3.0)", "Could not check: <reason>", "Checking for updates…",
// "Update checks are off in this build"; empty before the first check.
QString updateStatusText(const UpdateStatus &status);
bool showsDownload(const UpdateStatus &status);
QString updateStatusColor(const UpdateStatus &status);  // palette field
// The release page the Download button may open: http or https with a host.
std::optional<QUrl> openablePage(const QString &page);

}  // namespace SettingsRules

// The rules for QML. Colours take the palette so a theme change redraws them.
class SettingsFormat : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  // {text, fill}
  Q_INVOKABLE static QVariantMap chip(const Palette &palette, bool selected);
  // {color, width}
  Q_INVOKABLE static QVariantMap themeCard(const Palette &palette, bool current);
  // Each theme as {theme (raw), label, swatches (five colours)}, in order.
  Q_INVOKABLE static QVariantList themes();
  // The choices of an enumeration as {value (raw), label}, in order:
  // "compactMode", "displayMode", "secondEarStyle", "secondEarSide".
  Q_INVOKABLE static QVariantList choices(const QString &setting);
  Q_INVOKABLE static QString githubExplanation(bool connected) { return SettingsRules::githubExplanation(connected); }
  Q_INVOKABLE static QString githubExplanationColor(bool connected) {
    return SettingsRules::githubExplanationColor(connected);
  }
  Q_INVOKABLE static QString autoCheckLabel(bool on) { return SettingsRules::autoCheckLabel(on); }
};
