/*
 * Turns one command into a throwaway shell script and opens it in a terminal application. run
 * chains the steps: it picks the shells, renders the quoted script, finds or makes a private
 * folder, writes the executable file and chooses the application. Each step reports failure as an
 * empty optional, and the file steps share one error text that run logs. With no terminal
 * application the script's path is still returned but nothing is opened.
 */
#include "scripts/TerminalRunner.h"

#include "platform/Workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include <QUuid>
#include <QtDebug>
#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Shells that read the script's POSIX syntax and take -il.
const QStringList &posixShells() {
  // Built once on first call, and matched against the shell's file name, not its path.
  static const QStringList names{QStringLiteral("sh"),  QStringLiteral("bash"),  QStringLiteral("zsh"),
                                 QStringLiteral("dash"), QStringLiteral("ksh"),  QStringLiteral("mksh"),
                                 QStringLiteral("ksh93"), QStringLiteral("ash"), QStringLiteral("yash")};
  return names;
}

// Accounts that may not log in have one of these as their shell.
bool refusesLogin(const QString &name) {
  return name == QLatin1String("nologin") || name == QLatin1String("false");
}

const QString kFallbackShell = QStringLiteral("/bin/sh");

// A path the first line of a script can name: absolute, no blanks or control
// characters (the kernel splits that line at blanks), an executable file.
bool usableShell(const QString &path) {
  if (!path.startsWith(u'/')) return false;
  for (const QChar c : path)
    if (c.isSpace() || c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
  const QFileInfo info(path);
  return info.isFile() && info.isExecutable();
}

// Characters that no POSIX shell (zsh included) gives a meaning inside a word.
bool plainCharacter(QChar c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         QStringLiteral("_@+:,./-").contains(c);
}

void logFailure(const QString &what) { qWarning().noquote() << "[Orvane] TerminalRunner failed:" << what; }

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

}  // namespace

TerminalRunner::Shells TerminalRunner::shellsFor(const QString &loginShell) {
  // Examples: /bin/zsh gives zsh for both; an executable /usr/bin/fish gives /bin/sh to run and
  // fish to hold; /usr/sbin/nologin or an empty path gives /bin/sh for both.
  if (!usableShell(loginShell)) return {kFallbackShell, kFallbackShell};
  const QString name = QFileInfo(loginShell).fileName();
  if (refusesLogin(name)) return {kFallbackShell, kFallbackShell};
  if (posixShells().contains(name)) return {loginShell, loginShell};
  return {kFallbackShell, loginShell};
}

QString TerminalRunner::loginShell() {
  const passwd *entry = ::getpwuid(::getuid());
  // No entry for the user, or no shell in it, yields an empty string, which shellsFor then
  // refuses.
  if (!entry || !entry->pw_shell) return {};
  return QFile::decodeName(entry->pw_shell);
}

QString TerminalRunner::quoteDirectory(const QString &directory) {
  QString inner = directory;
  // Inside single quotes only the quote itself ends the word, so each one is closed, escaped and
  // reopened: it's becomes 'it'\''s'.
  inner.replace(u'\'', QLatin1String("'\\''"));
  return u'\'' + inner + u'\'';
}

QString TerminalRunner::quoteWord(const QString &word) {
  // An empty word is quoted to '' so it stays one empty argument instead of vanishing; dev stays
  // dev, while a b becomes 'a b'.
  if (!word.isEmpty() && std::all_of(word.begin(), word.end(), plainCharacter)) return word;
  return quoteDirectory(word);
}

QString TerminalRunner::bannerText(const QStringList &command) {
  return QStringLiteral("\u25B6 ") + command.join(u' ');
}

std::optional<QString> TerminalRunner::scriptText(const QStringList &command, const QString &directory,
                                                  const Shells &shells) {
  // NUL ends a C string, so such a word or folder could not reach the shell intact.
  if (command.isEmpty() || directory.contains(QChar(0))) return std::nullopt;
  QStringList words;
  for (const QString &word : command) {
    if (word.contains(QChar(0))) return std::nullopt;
    words.append(quoteWord(word));
  }
  // A relative folder that starts with a dash would be an option of cd.
  const QString folder = directory.startsWith(u'-') ? QStringLiteral("./") + directory : directory;
  // When the command ends (or the folder is gone) the window stays open in
  // the user's shell, so its output or the shell's error can be read.
  const QString stay = QStringLiteral("exec ") + quoteDirectory(shells.hold) + QStringLiteral(" -i");
  // The shebang names the interpreter unquoted, since usableShell ruled out blanks. A failed cd
  // jumps straight to the held shell, so the command never runs in the wrong folder; the banner,
  // the quoted command and the held shell follow.
  return QStringList{
      QStringLiteral("#!") + shells.interpreter + QStringLiteral(" -il"),
      QStringLiteral("cd ") + quoteDirectory(folder) + QStringLiteral(" || ") + stay,
      // printf, not echo: the text is printed as it is, and the blank line
      // after it comes out the same in every shell.
      QStringLiteral("printf '%s\\n\\n' ") + quoteDirectory(bannerText(command)),
      words.join(u' '),
      stay,
  }.join(u'\n');
}

std::optional<QString> TerminalRunner::scriptFolder(const QString &runtimeDir, QString *error) {
  if (runtimeDir.isEmpty() || !runtimeDir.startsWith(u'/')) {
    // One private folder per process; it stays, as the scripts in it do.
    static const QString made = [] {
      QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/orvane-XXXXXX"));
      return ::mkdtemp(pattern.data()) ? QFile::decodeName(pattern) : QString();
    }();
    if (made.isEmpty() && error) *error = QStringLiteral("cannot make a private temporary folder");
    return made.isEmpty() ? std::nullopt : std::optional<QString>(made);
  }
  const QString folder = QDir(runtimeDir).filePath(QStringLiteral("orvane"));
  const QByteArray path = QFile::encodeName(folder);
  // EEXIST is accepted so a folder made earlier is reused; the checks below then decide whether it
  // may be.
  if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
    if (error) *error = folder + QStringLiteral(": ") + errnoText();
    return std::nullopt;
  }
  struct stat st {};
  // lstat, not stat: a symbolic link in the folder's place is not a directory here and is refused,
  // as is a folder owned by another user.
  if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
    if (error) *error = folder + QStringLiteral(": not a folder of this user");
    return std::nullopt;
  }
  // The mask keeps the setuid, setgid and sticky bits, so a folder at 0755 or 01700 is reset to
  // exactly 0700.
  if ((st.st_mode & 07777) != 0700 && ::chmod(path.constData(), 0700) != 0) {
    if (error) *error = folder + QStringLiteral(": ") + errnoText();
    return std::nullopt;
  }
  return folder;
}

std::optional<QString> TerminalRunner::writeScript(const QString &text, const QString &folder, QString *error) {
  // A fresh UUID gives each script its own file. QSaveFile writes to a temporary file and renames
  // it on commit, so a half-written script never carries the final name.
  const QString path = QDir(folder).filePath(QStringLiteral("orvane-") +
                                             QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                                             QStringLiteral(".command"));
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
    if (error) *error = path + QStringLiteral(": ") + file.errorString();
    return std::nullopt;
  }
  constexpr QFile::Permissions k0755 = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                                       QFile::WriteUser | QFile::ExeUser | QFile::ReadGroup | QFile::ExeGroup |
                                       QFile::ReadOther | QFile::ExeOther;
  if (!QFile::setPermissions(path, k0755)) {
    if (error) *error = path + QStringLiteral(": cannot set its permissions");
    return std::nullopt;
  }
  return path;
}

std::optional<DesktopApp> TerminalRunner::terminalFor(TerminalChoice choice, Workspace &workspace) {
  QString identifier;
  switch (choice) {
    case TerminalChoice::systemDefault:
      break;
    case TerminalChoice::terminal:
      identifier = QStringLiteral("com.apple.Terminal");
      break;
    case TerminalChoice::iterm:
      identifier = QStringLiteral("com.googlecode.iterm2");
      break;
    case TerminalChoice::warp:
      identifier = QStringLiteral("dev.warp.Warp-Stable");
      break;
  }
  // A chosen application that is not installed falls back to the desktop's default terminal, as
  // systemDefault does with its empty identifier.
  if (!identifier.isEmpty())
    if (std::optional<DesktopApp> app = workspace.applicationForIdentifier(identifier)) return app;
  return workspace.defaultTerminal();
}

std::optional<QString> TerminalRunner::run(const QStringList &command, const QString &directory,
                                           TerminalChoice choice, Workspace &workspace) {
  const std::optional<QString> text = scriptText(command, directory, shellsFor(loginShell()));
  if (!text) {
    logFailure(QStringLiteral("the command or folder holds a NUL character"));
    return std::nullopt;
  }
  QString error;
  // An unset variable reads as empty and sends scriptFolder to the temporary-folder fallback.
  // writeScript is skipped when no folder was found, so scriptFolder's error is what gets logged.
  const std::optional<QString> folder = scriptFolder(qEnvironmentVariable("XDG_RUNTIME_DIR"), &error);
  const std::optional<QString> script = folder ? writeScript(*text, *folder, &error) : std::nullopt;
  if (!script) {
    logFailure(error);
    return std::nullopt;
  }
  const std::optional<DesktopApp> terminal = terminalFor(choice, workspace);
  if (!terminal) {
    logFailure(QStringLiteral("no terminal application is installed"));
    return script;
  }
  workspace.openWithApplication({QUrl::fromLocalFile(*script)}, *terminal, true);
  return script;
}
