#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The tool that runs a project's scripts. Its text is the first word of the
// run command ("pnpm run dev").
enum class PackageManager { pnpm, npm, yarn, bun };

namespace PackageManagers {
QString text(PackageManager manager);  // "pnpm", "npm", "yarn", "bun"
// The manager a text names exactly, such as the "yarn" of "yarn@4.1.0".
std::optional<PackageManager> named(const QString &text);
}  // namespace PackageManagers

// One entry of a package.json "scripts" table. Identified by its name.
struct PackageScript {
  Q_GADGET
  QML_ANONYMOUS
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString command MEMBER command)
 public:
  QString name;     // the key, e.g. "dev"
  QString command;  // the value, the shell command the script runs

  bool operator==(const PackageScript &) const = default;
};

// A JavaScript project of the project folders. Identified by its path.
struct NodeProject {
  Q_GADGET
  QML_ANONYMOUS
  Q_PROPERTY(QString path MEMBER path)
  Q_PROPERTY(bool isActive MEMBER isActive)
 public:
  QString path;  // absolute folder, a leading ~ already expanded
  QList<PackageScript> scripts;  // in display order
  PackageManager manager = PackageManager::pnpm;
  bool isActive = false;  // a running dev server works in this folder or below it

  // The last path component ("web" of /p/api/web).
  QString folderName() const;
  // The component before it ("api"); empty when there is none.
  QString parentName() const;

  bool operator==(const NodeProject &) const = default;
};
Q_DECLARE_METATYPE(PackageScript)
Q_DECLARE_METATYPE(NodeProject)
