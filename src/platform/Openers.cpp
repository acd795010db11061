/*
 * Looks up an application through Workspace and hands it the path, with a fallback when it is
 * missing.
 */
#include "platform/Openers.h"

#include <QUrl>

#include "platform/Workspace.h"

void Terminal::open(Workspace &workspace, const QString &path) {
  std::optional<DesktopApp> app = workspace.applicationForIdentifier(QStringLiteral("com.googlecode.iterm2"));
  if (!app) app = workspace.defaultTerminal();
  if (app) workspace.startInFolder(*app, path);
}

void Editor::open(Workspace &workspace, const QString &path) {
  const QUrl url = QUrl::fromLocalFile(path);
  if (const std::optional<DesktopApp> code =
          workspace.applicationForIdentifier(QStringLiteral("com.microsoft.VSCode"))) {
    // false: the URL fills the Exec field codes rather than running as a terminal command.
    workspace.openWithApplication({url}, *code, false);
  } else {
    workspace.openUrl(url);
  }
}
