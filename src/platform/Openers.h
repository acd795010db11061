#pragma once

#include <QString>

class Workspace;

// Opening a folder in a terminal and a file or folder in the code editor.
// Neither waits for the other program nor learns whether it started.

namespace Terminal {
// A terminal window whose shell starts in path: iTerm2 where it exists, else
// the desktop's default terminal. Nothing when no terminal is installed.
void open(Workspace &workspace, const QString &path);
}  // namespace Terminal

namespace Editor {
// Visual Studio Code when installed, else path's default handler (a folder
// opens in the file manager, a text file in the text editor).
void open(Workspace &workspace, const QString &path);
}  // namespace Editor
