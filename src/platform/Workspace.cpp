#include "platform/Workspace.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Bundle identifiers the program asks for, as the desktop ids their
// applications install under (distribution package first, then Flathub and
// snap where they exist). iTerm2 has no Linux build.
const QHash<QString, QStringList> &identifierTable() {
  static const QHash<QString, QStringList> table{
      {QStringLiteral("com.microsoft.VSCode"),
       {QStringLiteral("code.desktop"), QStringLiteral("com.visualstudio.code.desktop"),
        QStringLiteral("code_code.desktop")}},
      {QStringLiteral("dev.warp.Warp-Stable"), {QStringLiteral("dev.warp.Warp.desktop")}},
      // "Terminal" is whichever common terminal is installed.
      {QStringLiteral("com.apple.Terminal"),
       {QStringLiteral("org.gnome.Terminal.desktop"), QStringLiteral("org.kde.konsole.desktop"),
        QStringLiteral("xterm.desktop"), QStringLiteral("debian-xterm.desktop")}},
      {QStringLiteral("com.googlecode.iterm2"), {}},
  };
  return table;
}

// Undoes the escapes of a desktop-entry string value (\s \n \t \r \\). Other
// backslashes stay, because the Exec quoting reads them afterwards.
QString unescapeValue(const QString &value) {
  QString out;
  out.reserve(value.size());
  for (qsizetype i = 0; i < value.size(); ++i) {
    const QChar c = value[i];
    if (c != u'\\' || i + 1 == value.size()) {
      out += c;
      continue;
    }
    const QChar next = value[i + 1];
    switch (next.unicode()) {
      case 's':
        out += u' ';
        break;
      case 'n':
        out += u'\n';
        break;
      case 't':
        out += u'\t';
        break;
      case 'r':
        out += u'\r';
        break;
      case '\\':
        out += u'\\';
        break;
      default:
        out += c;
        out += next;
        break;
    }
    ++i;
  }
  return out;
}

// The keys of the entry at path (empty when it cannot be read).
QHash<QString, QString> readMainGroup(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  return LinuxWorkspace::desktopEntryKeys(QString::fromUtf8(file.readAll()));
}

// Splits an Exec value into words without a shell: blanks separate words,
// double quotes group, and inside quotes a backslash escapes " ` $ and \.
// Nothing for an unterminated quote or an empty line.
std::optional<QStringList> splitExec(const QString &exec) {
  QStringList words;
  QString word;
  bool inWord = false;
  bool quoted = false;
  for (qsizetype i = 0; i < exec.size(); ++i) {
    const QChar c = exec[i];
    if (quoted) {
      if (c == u'\\' && i + 1 < exec.size() && QStringLiteral("\"`$\\").contains(exec[i + 1])) {
        word += exec[++i];
      } else if (c == u'"') {
        quoted = false;
      } else {
        word += c;
      }
    } else if (c == u' ' || c == u'\t') {
      if (inWord) words.append(word);
      word.clear();
      inWord = false;
    } else {
      if (c == u'"')
        quoted = true;
      else
        word += c;
      inWord = true;
    }
  }
  if (quoted) return std::nullopt;
  if (inWord) words.append(word);
  if (words.isEmpty()) return std::nullopt;
  return words;
}

// The field-code letters used in an Exec line ("%%" is an escaped percent).
QString fieldCodes(const QString &exec) {
  QString codes;
  for (qsizetype i = 0; i + 1 < exec.size(); ++i) {
    if (exec[i] != u'%') continue;
    if (exec[i + 1] != u'%') codes += exec[i + 1];
    ++i;
  }
  return codes;
}

QString asPath(const QUrl &url) {
  return url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
}

QString asUrl(const QUrl &url) { return url.toString(QUrl::FullyEncoded); }

// One word with its inline codes replaced.
QString expandWord(const QString &word, const QList<QUrl> &urls) {
  QString out;
  for (qsizetype i = 0; i < word.size(); ++i) {
    if (word[i] != u'%' || i + 1 == word.size()) {
      out += word[i];
      continue;
    }
    const QChar code = word[++i];
    if (code == u'%')
      out += u'%';
    else if (code == u'f' && !urls.isEmpty())
      out += asPath(urls.first());
    else if (code == u'u' && !urls.isEmpty())
      out += asUrl(urls.first());
  }
  return out;
}

bool canRun(const QString &program) {
  if (program.contains(u'/')) {
    const QFileInfo info(program);
    return info.isFile() && info.isExecutable();
  }
  return !QStandardPaths::findExecutable(program).isEmpty();
}

// How each terminal is told to run a program: the words that come between
// its own arguments and the script. Terminals not named here take "-e", which
// Debian asks of every x-terminal-emulator.
const QHash<QString, QStringList> &terminalCommandTable() {
  static const QHash<QString, QStringList> table{
      // GNOME's terminals take the command after "--" (gnome-terminal's "-e" is deprecated).
      {QStringLiteral("gnome-terminal"), {QStringLiteral("--")}},
      {QStringLiteral("kgx"), {QStringLiteral("--")}},
      {QStringLiteral("ptyxis"), {QStringLiteral("--")}},
      // Their "-e" takes one string that they split themselves; "-x" takes the rest as words.
      {QStringLiteral("xfce4-terminal"), {QStringLiteral("-x")}},
      {QStringLiteral("mate-terminal"), {QStringLiteral("-x")}},
      {QStringLiteral("terminator"), {QStringLiteral("-x")}},
      {QStringLiteral("wezterm"), {QStringLiteral("start"), QStringLiteral("--")}},
      // These run the words after their options as the program.
      {QStringLiteral("kitty"), {}},
      {QStringLiteral("foot"), {}},
  };
  return table;
}

// A folder to start in when the application takes no files on its command
// line, so a terminal opened "on" a folder opens in it.
QString folderAmong(const QList<QUrl> &urls) {
  for (const QUrl &url : urls) {
    if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir()) return url.toLocalFile();
  }
  return {};
}

}  // namespace

LinuxWorkspace::LinuxWorkspace(QDBusConnection systemBus, QStringList applicationDirs, QObject *parent)
    : Workspace(parent), m_applicationDirs(std::move(applicationDirs)) {
  // Bound to logind's bus name, so only logind itself (not any client on the
  // bus that emits a signal of the same name) can report a wake.
  systemBus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                    QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                    SLOT(onPrepareForSleep(bool)));
}

void LinuxWorkspace::openUrl(const QUrl &url) {
  if (url.isEmpty() || !url.isValid()) return;
  QDesktopServices::openUrl(url);
}

std::optional<DesktopApp> LinuxWorkspace::applicationForIdentifier(const QString &identifier) const {
  const QStringList dirs = searchDirs();
  for (const QString &id : desktopIdsFor(identifier)) {
    for (const QString &dir : dirs) {
      const QString path = QDir(dir).filePath(id);
      if (!QFileInfo::exists(path)) continue;
      if (std::optional<DesktopApp> app = readDesktopEntry(path, id)) return app;
      // The first file with an id shadows the later ones: a Hidden copy in the
      // user's folder is how an application is removed from the menus.
      break;
    }
  }
  return std::nullopt;
}

void LinuxWorkspace::openWithApplication(const QList<QUrl> &urls, const DesktopApp &app,
                                         bool asTerminalCommand) {
  for (const Launch &launch : launchesFor(app, urls, asTerminalCommand)) {
    const QString dir = launch.workingDirectory.isEmpty() ? QDir::homePath() : launch.workingDirectory;
    QProcess::startDetached(launch.arguments.first(), launch.arguments.mid(1), dir);
  }
}

void LinuxWorkspace::startInFolder(const DesktopApp &app, const QString &folder) {
  if (const std::optional<Launch> launch = launchInFolder(app, folder))
    QProcess::startDetached(launch->arguments.first(), launch->arguments.mid(1), launch->workingDirectory);
}

std::optional<DesktopApp> LinuxWorkspace::defaultTerminal() const {
  const QString alternative = QStandardPaths::findExecutable(QStringLiteral("x-terminal-emulator"));
  if (!alternative.isEmpty()) {
    return DesktopApp{QStringLiteral("x-terminal-emulator"), {}, QStringLiteral("x-terminal-emulator"),
                      u'"' + alternative + u'"'};
  }
  return applicationForIdentifier(QStringLiteral("com.apple.Terminal"));
}

void LinuxWorkspace::setClipboardText(const QString &text) {
  // QClipboard needs a GUI application; without one there is no clipboard.
  if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) return;
  QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

QStringList LinuxWorkspace::terminalCommandWords(const QString &program) {
  const QString name = QFileInfo(program).fileName();
  return terminalCommandTable().value(name, {QStringLiteral("-e")});
}

QStringList LinuxWorkspace::desktopIdsFor(const QString &identifier) {
  return identifierTable().value(identifier);
}

QHash<QString, QString> LinuxWorkspace::desktopEntryKeys(const QString &text) {
  QHash<QString, QString> keys;
  bool inMain = false;
  for (const QString &raw : text.split(u'\n')) {
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    if (line.startsWith(u'[')) {
      if (inMain) break;
      inMain = line == QLatin1String("[Desktop Entry]");
      continue;
    }
    const qsizetype eq = line.indexOf(u'=');
    if (!inMain || eq < 0) continue;
    const QString key = line.left(eq).trimmed();
    if (!keys.contains(key)) keys.insert(key, unescapeValue(line.mid(eq + 1).trimmed()));
  }
  return keys;
}

std::optional<DesktopApp> LinuxWorkspace::readDesktopEntry(const QString &path, const QString &id) {
  const QHash<QString, QString> keys = readMainGroup(path);
  if (keys.value(QStringLiteral("Type")) != QLatin1String("Application")) return std::nullopt;
  if (keys.value(QStringLiteral("Hidden")) == QLatin1String("true")) return std::nullopt;
  const QString exec = keys.value(QStringLiteral("Exec"));
  const std::optional<QStringList> words = splitExec(exec);
  if (!words || !canRun(words->first())) return std::nullopt;
  const QString tryExec = keys.value(QStringLiteral("TryExec"));
  if (!tryExec.isEmpty() && !canRun(tryExec)) return std::nullopt;
  return DesktopApp{id, QFileInfo(path).absoluteFilePath(), keys.value(QStringLiteral("Name")), exec};
}

std::optional<QStringList> LinuxWorkspace::expandExec(const QString &exec, const QList<QUrl> &urls) {
  const std::optional<QStringList> words = splitExec(exec);
  if (!words) return std::nullopt;
  QStringList out;
  for (const QString &word : *words) {
    if (word == QLatin1String("%F")) {
      for (const QUrl &url : urls) out.append(asPath(url));
    } else if (word == QLatin1String("%U")) {
      for (const QUrl &url : urls) out.append(asUrl(url));
    } else {
      const QString expanded = expandWord(word, urls);
      // A word that was only a code with nothing to stand for disappears
      // instead of becoming an empty argument.
      const bool loneCode = word.size() == 2 && word[0] == u'%' && word[1] != u'%';
      if (!(loneCode && expanded.isEmpty())) out.append(expanded);
    }
  }
  if (out.isEmpty()) return std::nullopt;
  return out;
}

QList<LinuxWorkspace::Launch> LinuxWorkspace::launchesFor(const DesktopApp &app, const QList<QUrl> &urls,
                                                          bool asTerminalCommand) {
  if (asTerminalCommand) {
    std::optional<QStringList> arguments = expandExec(app.exec, {});
    if (!arguments || urls.isEmpty() || !urls.first().isLocalFile()) return {};
    arguments->append(terminalCommandWords(arguments->first()));
    arguments->append(urls.first().toLocalFile());
    return {Launch{*arguments, {}}};
  }

  const QString codes = fieldCodes(app.exec);
  const bool takesMany = codes.contains(u'F') || codes.contains(u'U');
  const bool takesOne = codes.contains(u'f') || codes.contains(u'u');
  // An application that takes one file per start is started once per file.
  QList<QList<QUrl>> batches;
  if (takesOne && !takesMany && urls.size() > 1) {
    for (const QUrl &url : urls) batches.append({url});
  } else {
    batches.append(urls);
  }

  QList<Launch> launches;
  for (const QList<QUrl> &batch : batches) {
    std::optional<QStringList> arguments = expandExec(app.exec, batch);
    if (!arguments) return {};
    const QString dir = takesOne || takesMany ? QString() : folderAmong(batch);
    launches.append(Launch{*arguments, dir});
  }
  return launches;
}

std::optional<LinuxWorkspace::Launch> LinuxWorkspace::launchInFolder(const DesktopApp &app,
                                                                   const QString &folder) {
  const std::optional<QStringList> arguments = expandExec(app.exec, {});
  if (!arguments) return std::nullopt;
  return Launch{*arguments, folder.isEmpty() ? QDir::homePath() : folder};
}

void LinuxWorkspace::onPrepareForSleep(bool starting) {
  // logind sends true before suspending and false after resuming.
  if (!starting) Q_EMIT didWake();
}

QStringList LinuxWorkspace::searchDirs() const {
  if (!m_applicationDirs.isEmpty()) return m_applicationDirs;
  return QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
}
