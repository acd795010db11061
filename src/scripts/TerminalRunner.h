#pragma once

#include "core/SettingsTypes.h"

#include <QString>
#include <QStringList>
#include <optional>

class Workspace;
struct DesktopApp;

// Runs one command in a folder inside the user's terminal application: writes
// a small script (login shell, cd, banner, the command, then the user's shell
// so the window stays open) and has the chosen terminal run it. The command is
// given as words and every word reaches the command line as exactly one shell
// word, whatever it holds (quotes, $( ), backticks, ;, newlines); the banner is
// printed as plain text. Nothing waits for the terminal.
namespace TerminalRunner {

// The shell that runs the script (it must read POSIX shell syntax and take
// -il) and the one the window is left in afterwards.
struct Shells {
  QString interpreter;
  QString hold;
  bool operator==(const Shells &) const = default;
};
// From the login shell of the password database: a POSIX shell runs the
// script itself; /bin/sh stands in for a missing, unusable or non-POSIX one
// (fish, tcsh), which still gets the window afterwards when it can run.
Shells shellsFor(const QString &loginShell);
// The login shell of the password database; empty when there is none.
QString loginShell();

// The folder in single quotes, each ' written as '\''.
QString quoteDirectory(const QString &directory);
// One word as the shell reads it back exactly: bare when it holds only plain
// characters, else in single quotes.
QString quoteWord(const QString &word);
// "▶ npm run dev"
QString bannerText(const QStringList &command);
// The script; nothing when a word or the folder holds a NUL character, which
// no command line can carry.
std::optional<QString> scriptText(const QStringList &command, const QString &directory, const Shells &shells);

// Where scripts are written: $XDG_RUNTIME_DIR/orvane (made 0700, refused when
// it is not the user's own folder), or a private folder made once per process
// in the temporary folder when runtimeDir is empty.
std::optional<QString> scriptFolder(const QString &runtimeDir, QString *error);
// Writes text atomically as a new "orvane-<UUID>.command" of mode 0755 in folder.
std::optional<QString> writeScript(const QString &text, const QString &folder, QString *error);

// The terminal for a choice: the desktop's default terminal, or the chosen
// application when installed (else the default).
std::optional<DesktopApp> terminalFor(TerminalChoice choice, Workspace &workspace);

// Writes the script and opens it in the chosen terminal. Returns the script's
// path; on failure logs "[Orvane] TerminalRunner failed: ..." and launches nothing.
std::optional<QString> run(const QStringList &command, const QString &directory, TerminalChoice choice,
                           Workspace &workspace);

}  // namespace TerminalRunner
