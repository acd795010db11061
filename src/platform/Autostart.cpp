/*
 * Keeps login autostart as one desktop file in the XDG config folder. forThisProgram picks that
 * folder and the running program's path. setEnabled writes the text of entryText, whose Exec word
 * comes from execWord, or deletes the file. isEnabled reads the file back through enables, which
 * parses it with LinuxWorkspace's desktop-entry reader and Exec splitter and compares the Exec's
 * first word with the program by path. Failures only reach the log.
 */
#include "platform/Autostart.h"

#include "platform/Workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringList>

namespace {

constexpr char kFileName[] = "orvane.desktop";

// Equal strings match at once; otherwise both sides are resolved through links, and a path that
// resolves to nothing, such as a missing file, never matches.
bool samePath(const QString &a, const QString &b) {
  if (a == b) return true;
  const QString ca = QFileInfo(a).canonicalFilePath();
  return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

void logFailure(bool enabling, const QString &reason) {
  qWarning("LoginItem: no se pudo %s — %s", enabling ? "registrar" : "quitar", qPrintable(reason));
}

}  // namespace

Autostart::Autostart(QString configHome, QString program)
    : m_configHome(std::move(configHome)), m_program(std::move(program)) {}

Autostart Autostart::forThisProgram() {
  QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
  // An unset or relative value falls back to ~/.config.
  if (!QDir::isAbsolutePath(configHome)) configHome = QDir::homePath() + QStringLiteral("/.config");
  // The running program's own path (/proc/self/exe, links resolved): the
  // installed one names its place in the prefix (/usr/bin, ~/.local/bin), a
  // build-tree run names itself, whatever other "orvane" PATH may hold.
  return Autostart(configHome, QCoreApplication::applicationFilePath());
}

QString Autostart::entryPath() const {
  return m_configHome + QStringLiteral("/autostart/") + QLatin1String(kFileName);
}

bool Autostart::isEnabled() const {
  QFile file(entryPath());
  if (!file.open(QIODevice::ReadOnly)) return false;
  return enables(QString::fromUtf8(file.readAll()), m_program);
}

void Autostart::setEnabled(bool enabled) const {
  const QString path = entryPath();
  if (!enabled) {
    QFile file(path);
    // An entry that is already absent is not a failure.
    if (file.exists() && !file.remove()) logFailure(false, file.errorString());
    return;
  }
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
    logFailure(true, QStringLiteral("cannot create %1").arg(QFileInfo(path).absolutePath()));
    return;
  }
  // Written whole or not at all: a half-written entry would start nothing.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    logFailure(true, file.errorString());
    return;
  }
  file.write(entryText(m_program).toUtf8());
  if (!file.commit()) logFailure(true, file.errorString());
}

QString Autostart::entryText(const QString &program) {
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=Orvane\n"
             "Comment=Dev servers, Claude usage and git at a glance\n"
             "Exec=%1\n"
             "Terminal=false\n"
             "X-GNOME-Autostart-enabled=true\n")
      .arg(execWord(program));
}

bool Autostart::enables(const QString &entryText, const QString &program) {
  const QHash<QString, QString> keys = LinuxWorkspace::desktopEntryKeys(entryText);
  if (keys.value(QStringLiteral("Hidden")) == QLatin1String("true")) return false;
  // GNOME's own switch for an autostart entry.
  if (keys.value(QStringLiteral("X-GNOME-Autostart-enabled")) == QLatin1String("false")) return false;
  // Field codes expand to nothing because no URLs are passed. expandExec gives nothing for an
  // empty result, so first() always has a word, and a missing or unsplittable Exec means not
  // enabled.
  const std::optional<QStringList> words = LinuxWorkspace::expandExec(keys.value(QStringLiteral("Exec")), {});
  return words && samePath(words->first(), program);
}

QString Autostart::execWord(const QString &path) {
  static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
  QString word;
  bool quote = false;
  for (const QChar c : path) {
    if (reserved.contains(c)) quote = true;
    // Each of these four characters is also in reserved, so the word always ends up quoted, and
    // the escapes sit inside quotes. For example, /a$b becomes "/a\$b".
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') word += u'\\';
    word += c;
    // Doubled so the launcher does not read it as a field code: /x/100% becomes /x/100%%. '%'
    // alone does not force quoting.
    if (c == u'%') word += u'%';
  }
  if (quote) word = u'"' + word + u'"';
  // The file's own string escapes go on top of the Exec quoting.
  QString escaped;
  for (const QChar c : word) {
    switch (c.unicode()) {
      case '\\': escaped += QStringLiteral("\\\\"); break;
      case '\n': escaped += QStringLiteral("\\n"); break;
      case '\t': escaped += QStringLiteral("\\t"); break;
      case '\r': escaped += QStringLiteral("\\r"); break;
      default: escaped += c; break;
    }
  }
  return escaped;
}
