#include "claude/ClaudeFolders.h"

#include <QDir>

namespace ClaudeFolders {

namespace {

// An absolute, clean path, or empty when `path` cannot name a folder here.
QString absoluteFolder(const QString &home, QString path) {
  if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/"))) {
    if (home.isEmpty()) return {};
    path = home + path.mid(1);
  }
  if (!QDir::isAbsolutePath(path)) return {};
  return QDir::cleanPath(path);
}

}  // namespace

QStringList resolve(const QString &home, const QString &xdgConfigHome, const QString &claudeConfigDir) {
  QStringList folders;
  const auto add = [&folders](const QString &folder) {
    if (!folder.isEmpty() && !folders.contains(folder)) folders.append(folder);
  };
  for (const QString &entry : claudeConfigDir.split(QLatin1Char(',')))
    add(absoluteFolder(home, entry.trimmed()));
  // The XDG rule: an unset, empty or relative XDG_CONFIG_HOME means ~/.config.
  const QString cleanHome = absoluteFolder(QString(), home);
  QString config = absoluteFolder(QString(), xdgConfigHome);
  if (config.isEmpty() && !cleanHome.isEmpty()) config = cleanHome + QLatin1String("/.config");
  if (!config.isEmpty()) add(QDir::cleanPath(config + QLatin1String("/claude")));
  if (!cleanHome.isEmpty()) add(QDir::cleanPath(cleanHome + QLatin1String("/.claude")));
  return folders;
}

}  // namespace ClaudeFolders
