#pragma once

#include <QString>
#include <QStringList>

// Where Claude Code keeps its data: its login file and the `projects/` folder
// of transcripts. Claude Code honours CLAUDE_CONFIG_DIR and, on Linux, newer
// versions keep their data under the XDG config folder instead of ~/.claude,
// so a user may have transcripts in several places at once.
namespace ClaudeFolders {

// The folders to read, in the order their login files are tried: every entry
// of `claudeConfigDir` (comma-separated, as Claude Code's usage tools accept
// it), then `<XDG config home>/claude`, then `<home>/.claude`. Pure: the
// caller passes the values of the variables (empty when unset). Entries are
// trimmed, "~" at their start means `home`, relative ones are dropped (there is
// no meaningful working folder to resolve them against), and each folder is
// listed once. Folders are not checked for existence.
QStringList resolve(const QString &home, const QString &xdgConfigHome, const QString &claudeConfigDir);

}  // namespace ClaudeFolders
