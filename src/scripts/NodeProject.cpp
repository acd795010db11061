/*
 * Maps package managers to their command words and back, and derives a project's display names
 * from the components of its path.
 */
#include "scripts/NodeProject.h"

#include <array>

namespace {
constexpr std::array kManagers{PackageManager::pnpm, PackageManager::npm, PackageManager::yarn,
                               PackageManager::bun};

// The path's components, empty ones (doubled or trailing slashes) dropped.
QStringList components(const QString &path) { return path.split(u'/', Qt::SkipEmptyParts); }
}  // namespace

QString PackageManagers::text(PackageManager manager) {
  switch (manager) {
    case PackageManager::pnpm:
      return QStringLiteral("pnpm");
    case PackageManager::npm:
      return QStringLiteral("npm");
    case PackageManager::yarn:
      return QStringLiteral("yarn");
    case PackageManager::bun:
      return QStringLiteral("bun");
  }
  // Reached only for a value outside the enum, such as one cast from an integer.
  return QStringLiteral("pnpm");
}

std::optional<PackageManager> PackageManagers::named(const QString &text) {
  for (PackageManager m : kManagers)
    if (PackageManagers::text(m) == text) return m;
  return std::nullopt;
}

QString NodeProject::folderName() const {
  const QStringList parts = components(path);
  // "/" or an empty path has no components, so the name is empty; "/p/api/web/" still gives "web".
  return parts.isEmpty() ? QString() : parts.last();
}

QString NodeProject::parentName() const {
  const QStringList parts = components(path);
  // "/web" has a single component, so its parent name is empty.
  return parts.size() < 2 ? QString() : parts.at(parts.size() - 2);
}
