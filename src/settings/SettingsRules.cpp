/*
 * Holds the pure rules of the settings window: tab order and toggling, home-relative folder paths,
 * terminal chips, chip and card colours, update texts and colours, and version comparison.
 * compareVersions turns each string into a Version through parseVersion, compares the numeric
 * cores, then the pre-release fields through comparePreField. showsDownload and the update checks
 * depend on openablePage to decide whether a release page may be opened. SettingsFormat wraps the
 * colour rules, the theme list and the enumeration choices as QVariant maps and lists for QML, so
 * QML reads the same decisions the C++ side makes.
 */
#include "settings/SettingsRules.h"

#include "core/ThemeStore.h"

#include <QDir>
#include <QRegularExpression>

namespace {

QColor white(double alpha) { return QColor::fromRgbF(1, 1, 1, float(alpha)); }

// One version: its numeric core and its pre-release fields.
struct Version {
  QList<qulonglong> core;
  QStringList pre;
};

// A leading "v" or "V" and any "+build" suffix are dropped, and the first "-" splits the core from
// the pre-release fields. Empty text, an empty core part ("1..2") or an empty pre-release field
// ("1.0-rc.") gives nothing. Core parts are capped at 18 digits, so toULongLong cannot overflow.
// Leading zeros are accepted, so "01.2" parses the same as "1.2".
std::optional<Version> parseVersion(QString text) {
  text = text.trimmed();
  if (text.startsWith(u'v') || text.startsWith(u'V')) text.remove(0, 1);
  text = text.section(u'+', 0, 0);  // build metadata does not order
  const qsizetype dash = text.indexOf(u'-');
  Version v;
  const QString core = dash < 0 ? text : text.left(dash);
  if (dash >= 0) {
    v.pre = text.mid(dash + 1).split(u'.');
    for (const QString &field : v.pre)
      if (field.isEmpty()) return std::nullopt;
  }
  static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
  for (const QString &part : core.split(u'.')) {
    if (!digits.match(part).hasMatch()) return std::nullopt;
    v.core.append(part.toULongLong());
  }
  return v;
}

// Two numeric fields compare by value ("10" after "9"). A number sorts before a word ("2" before
// "rc"). Two words compare by case-sensitive code units.
int comparePreField(const QString &a, const QString &b) {
  static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
  const bool an = digits.match(a).hasMatch();
  const bool bn = digits.match(b).hasMatch();
  if (an && bn) {
    const qulonglong x = a.toULongLong(), y = b.toULongLong();
    return x < y ? -1 : x > y ? 1 : 0;
  }
  if (an != bn) return an ? -1 : 1;  // numbers before words
  const int c = QString::compare(a, b, Qt::CaseSensitive);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace

// QList::move puts the dragged element at the entered index. For example, in [a,b,c,d], dragging a
// onto c (0 to 2) gives [b,c,a,d], so a lands after c. Dragging d onto b (3 to 1) gives [a,d,b,c],
// so d lands before b.
QList<PanelTab> SettingsRules::reorderTabs(const QList<PanelTab> &order, PanelTab dragged, PanelTab entered) {
  const qsizetype from = order.indexOf(dragged);
  const qsizetype to = order.indexOf(entered);
  if (from < 0 || to < 0 || from == to) return order;
  QList<PanelTab> out = order;
  out.move(from, to);
  return out;
}

// A disabled tab can always be re-enabled. An enabled tab can be disabled only while some other
// tab of the enumeration is still enabled, so at least one tab stays shown.
bool SettingsRules::canToggleTab(PanelTab tab, const QList<PanelTab> &disabled) {
  if (disabled.contains(tab)) return true;
  for (PanelTab other : SettingsTypes::allCases<PanelTab>())
    if (other != tab && !disabled.contains(other)) return true;
  return false;
}

QString SettingsRules::dotSymbol(bool enabled) {
  return enabled ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle");
}
QString SettingsRules::dotColor(bool enabled) { return enabled ? QStringLiteral("green") : QStringLiteral("comment"); }
QString SettingsRules::symbolColor(bool enabled) { return enabled ? QStringLiteral("accent") : QStringLiteral("dim"); }
QString SettingsRules::titleColor(bool enabled) { return enabled ? QStringLiteral("fg") : QStringLiteral("dim"); }

// Trailing slashes are stripped from home first, so "/home/al/" acts as "/home/al". A home of "/"
// or empty never abbreviates, since every path would match. The "/" suffix in the prefix test
// keeps "/home/alx" from turning into "~x".
QString SettingsRules::displayPath(const QString &path, const QString &home) {
  QString h = home;
  while (h.size() > 1 && h.endsWith(u'/')) h.chop(1);
  if (h.isEmpty() || h == QLatin1String("/")) return path;
  if (path == h) return QStringLiteral("~");
  if (path.startsWith(h + u'/')) return u'~' + path.mid(h.size());
  return path;
}

// cleanPath collapses "." parts and trailing slashes, so two picks of the same folder yield equal
// strings. Non-file URLs and relative results give nothing.
std::optional<QString> SettingsRules::chosenFolder(const QUrl &url) {
  if (!url.isLocalFile()) return std::nullopt;
  const QString path = QDir::cleanPath(url.toLocalFile());
  if (!QDir::isAbsolutePath(path)) return std::nullopt;
  return path;
}

QString SettingsRules::terminalIdentifier(TerminalChoice choice) {
  switch (choice) {
    case TerminalChoice::terminal: return QStringLiteral("com.apple.Terminal");
    case TerminalChoice::iterm: return QStringLiteral("com.googlecode.iterm2");
    case TerminalChoice::warp: return QStringLiteral("dev.warp.Warp-Stable");
    case TerminalChoice::systemDefault: break;
  }
  return {};
}

// The default choice comes first with no check. The others follow in enumeration order, each only
// when the installed callback says yes. Without a callback the list is just the default.
QList<TerminalChoice> SettingsRules::terminalChoices(const std::function<bool(const QString &)> &installed) {
  QList<TerminalChoice> out{TerminalChoice::systemDefault};
  for (TerminalChoice choice : SettingsTypes::allCases<TerminalChoice>()) {
    if (choice == TerminalChoice::systemDefault) continue;
    if (installed && installed(terminalIdentifier(choice))) out.append(choice);
  }
  return out;
}

SettingsRules::Colors SettingsRules::chip(const Palette &palette, bool selected) {
  if (selected) return {QColor(Qt::black), palette.accent()};
  return {palette.dim(), white(0.06)};
}

SettingsRules::Border SettingsRules::themeCard(const Palette &palette, bool current) {
  if (current) return {palette.accent(), 2};
  return {white(0.08), 1};
}

QList<QColor> SettingsRules::themeSwatches(const Palette &p) {
  return {p.accent(), p.purple(), p.cyan(), p.green(), p.red()};
}

QString SettingsRules::githubExplanation(bool connected) {
  return connected ? QStringLiteral("Connected — CI status shows on each repo in the Git tab.")
                   : QStringLiteral("Paste a token (fine-grained · Actions: read-only) to show CI status per repo.");
}

QString SettingsRules::githubExplanationColor(bool connected) {
  return connected ? QStringLiteral("green") : QStringLiteral("comment");
}

QString SettingsRules::autoCheckLabel(bool on) {
  return on ? QStringLiteral("Auto-check on") : QStringLiteral("Auto-check off");
}

// Missing core parts count as 0, so "1.4" against "1.4.0" compares 4 with 4 and then 0 with 0,
// giving 0. "1.4.0-beta.2" against "1.4.0" has equal cores and only the first has pre-release
// fields, giving -1. "1.0-alpha" against "1.0-alpha.1" shares its only field and has fewer fields,
// giving -1.
std::optional<int> SettingsRules::compareVersions(const QString &a, const QString &b) {
  const std::optional<Version> x = parseVersion(a);
  const std::optional<Version> y = parseVersion(b);
  if (!x || !y) return std::nullopt;
  const qsizetype n = qMax(x->core.size(), y->core.size());
  for (qsizetype i = 0; i < n; ++i) {
    const qulonglong p = x->core.value(i, 0), q = y->core.value(i, 0);
    if (p != q) return p < q ? -1 : 1;
  }
  // A release sorts after its pre-releases.
  if (x->pre.isEmpty() || y->pre.isEmpty()) {
    if (x->pre.isEmpty() == y->pre.isEmpty()) return 0;
    return x->pre.isEmpty() ? 1 : -1;
  }
  const qsizetype m = qMin(x->pre.size(), y->pre.size());
  for (qsizetype i = 0; i < m; ++i)
    if (const int c = comparePreField(x->pre[i], y->pre[i])) return c;
  if (x->pre.size() == y->pre.size()) return 0;
  return x->pre.size() < y->pre.size() ? -1 : 1;
}

QString SettingsRules::updateStatusText(const UpdateStatus &s) {
  using Kind = UpdateStatus::Kind;
  switch (s.kind) {
    case Kind::idle: return {};
    case Kind::off: return QStringLiteral("Update checks are off in this build");
    case Kind::checking: return QStringLiteral("Checking for updates…");
    case Kind::available: return QStringLiteral("Orvane %1 is available —").arg(s.version);
    case Kind::upToDate: return QStringLiteral("Orvane is up to date (%1)").arg(s.version);
    case Kind::failed: return QStringLiteral("Could not check: %1").arg(s.reason);
  }
  return {};
}

// An available status whose page is not an openable http or https URL shows no Download button.
bool SettingsRules::showsDownload(const UpdateStatus &s) {
  return s.kind == UpdateStatus::Kind::available && openablePage(s.page.toString()).has_value();
}

QString SettingsRules::updateStatusColor(const UpdateStatus &s) {
  switch (s.kind) {
    case UpdateStatus::Kind::available: return QStringLiteral("green");
    case UpdateStatus::Kind::failed: return QStringLiteral("orange");
    default: return QStringLiteral("dim");
  }
}

// StrictMode rejects malformed URL text. A URL with no host, or a scheme other than http or https,
// gives nothing.
std::optional<QUrl> SettingsRules::openablePage(const QString &page) {
  const QUrl url(page, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
  if (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) return std::nullopt;
  return url;
}

// --- QML ---

QVariantMap SettingsFormat::chip(const Palette &palette, bool selected) {
  // Calls SettingsRules::chip and repacks the result as {text, fill}, so QML and C++ share one
  // colour rule.
  const SettingsRules::Colors c = SettingsRules::chip(palette, selected);
  return {{"text", c.text}, {"fill", c.fill}};
}

QVariantMap SettingsFormat::themeCard(const Palette &palette, bool current) {
  const SettingsRules::Border b = SettingsRules::themeCard(palette, current);
  return {{"color", b.color}, {"width", b.width}};
}

// Each theme gets its five swatches from its own palette, not from the current one, so every card
// previews its theme.
QVariantList SettingsFormat::themes() {
  QVariantList out;
  for (AppTheme theme : Themes::allThemes()) {
    QVariantList swatches;
    for (const QColor &c : SettingsRules::themeSwatches(Themes::palette(theme))) swatches.append(c);
    out.append(QVariantMap{{"theme", Themes::rawValue(theme)}, {"label", Themes::label(theme)}, {"swatches", swatches}});
  }
  return out;
}

namespace {
// Lists an enumeration as {value, label} maps in the order SettingsTypes::allCases gives.
template <class E>
QVariantList choiceList() {
  QVariantList out;
  for (E value : SettingsTypes::allCases<E>())
    out.append(QVariantMap{{"value", SettingsTypes::rawValue(value)}, {"label", SettingsTypes::label(value)}});
  return out;
}
}  // namespace

// An unknown setting name gives an empty list.
QVariantList SettingsFormat::choices(const QString &setting) {
  if (setting == QLatin1String("compactMode")) return choiceList<CompactMode>();
  if (setting == QLatin1String("displayMode")) return choiceList<NotchDisplayMode>();
  if (setting == QLatin1String("secondEarStyle")) return choiceList<SecondEarStyle>();
  if (setting == QLatin1String("secondEarSide")) return choiceList<SecondEarSide>();
  return {};
}
