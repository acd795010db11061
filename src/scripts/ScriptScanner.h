#pragma once

#include "scripts/NodeProject.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Finds the JavaScript projects of the project folders: each folder itself
// and its direct sub-folders (dot folders skipped) that hold a package.json
// with a non-empty "scripts" object. Keeps no state: what it learnt about each
// package.json comes back in the result, and the caller hands it to the next
// scan, which reads a file again only when its size or modification time
// changed.
namespace ScriptScanner {

// What a package.json says, once read.
struct PackageJson {
  // Absent: the file is no project (unreadable, not a JSON object, or no
  // non-empty "scripts" object).
  std::optional<QList<PackageScript>> scripts;
  // The "packageManager" field, such as "yarn@4.1.0"; empty when missing.
  QString packageManager;
  bool operator==(const PackageJson &) const = default;
};

// One package.json as it was on disk when read.
struct CachedPackageJson {
  qint64 size = -1;
  qint64 modifiedNs = -1;
  PackageJson content;
};
// Keyed by the project folder.
using Cache = QHash<QString, CachedPackageJson>;

struct Input {
  QStringList folders;     // configured folders, may start with ~
  QStringList serverCwds;  // working folders of the running servers
  QString home;            // what a leading ~ stands for
};

struct Result {
  QList<NodeProject> projects;
  Cache cache;  // the package.json files of this scan, for the next one
};

// The whole scan, synchronous. `previous` is the last scan's cache (empty:
// every package.json is read).
Result scanSync(const Input &input, const Cache &previous = {});
// The same on the scans pool.
QFuture<Result> scan(Input input, Cache previous);

// The folders to read, in discovery order, each once.
QStringList candidates(const QStringList &folders, const QString &home);
// The servers' folders, standardised (~ expanded, . and .. and a trailing
// slash removed).
QStringList activeRoots(const QStringList &serverCwds, const QString &home);
// One folder read in full; nothing when it is no project.
std::optional<NodeProject> project(const QString &path, const QStringList &activeRoots);
// The text of a package.json, parsed.
PackageJson parse(const QByteArray &json);
// Rank of a script name: dev 0, start 1, build 2, preview 3, test 4, lint 5, others 6.
int order(const QString &name);
// The folder's manager: its lock file, else the packageManager field, else pnpm.
PackageManager manager(const QString &path, const QString &packageManagerField = {});
// Active first, then by folder name (case-insensitive, the user's locale).
void sortProjects(QList<NodeProject> &projects);

}  // namespace ScriptScanner
