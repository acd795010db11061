/*
 * Finds JavaScript projects under the configured folders and reads their scripts, reusing the
 * parsed package.json from the previous pass when the file's size and modification time are
 * unchanged. scanSync walks candidates(), which are each folder and its direct subfolders holding
 * a package.json. It stats each file, parses it or takes the cached parse, and marks a project
 * active when a dev server's working folder lies in it. The projects then sort active first, then
 * by folder name. scan runs the same pass on the scans executor and returns a QFuture.
 */
#include "scripts/ScriptScanner.h"

#include "core/Executors.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSet>
#include <QtConcurrent>
#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A package.json larger than this is no project: nothing real comes close,
// and a hostile repository must not make every pass read gigabytes.
constexpr qint64 kMaxPackageJsonBytes = 8 * 1024 * 1024;

// Only a bare ~ or a leading ~/ expands, and "~user/x" stays as given; with home "/h", "~/a"
// becomes "/h/a".
QString expandHome(const QString &path, const QString &home) {
  if (path == u'~') return home;
  if (path.startsWith(QLatin1String("~/"))) return home + path.mid(1);
  return path;
}

QByteArray native(const QString &path) { return QFile::encodeName(path); }

std::optional<struct stat> statOf(const QString &path) {
  struct stat st {};
  // stat follows symbolic links, so size and time are those of the file a link points to.
  if (::stat(native(path).constData(), &st) != 0) return std::nullopt;
  return st;
}

// Only existence is checked; an unreadable file still counts here and drops out later at the read.
bool exists(const QString &path) { return ::access(native(path).constData(), F_OK) == 0; }

qint64 modifiedNs(const struct stat &st) {
  // Whole nanoseconds, so two writes within one second still differ in the cache check.
  return qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

// The direct entries of a folder that may be project folders: no dot names,
// and nothing that is plainly a regular file. Symbolic links stay (one to a
// folder counts as a folder).
QStringList subfolderNames(const QString &folder) {
  QStringList names;
  DIR *dir = ::opendir(native(folder).constData());
  if (!dir) return names;
  while (const dirent *entry = ::readdir(dir)) {
    // Skips . and .. as well as hidden folders such as .git.
    if (entry->d_name[0] == '.') continue;
    // DT_UNKNOWN comes from file systems that do not report the type; those entries are kept for
    // the package.json check to settle.
    if (entry->d_type != DT_DIR && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) continue;
    names.append(QFile::decodeName(entry->d_name));
  }
  ::closedir(dir);
  return names;
}

QString join(const QString &folder, const QString &name) {
  // A folder of "/" gives "/name", not "//name".
  return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

std::optional<QByteArray> readSmallFile(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  // Reads one byte past the limit, so a file of exactly the limit passes and a larger one is
  // recognised without reading all of it.
  const QByteArray data = file.read(kMaxPackageJsonBytes + 1);
  if (data.size() > kMaxPackageJsonBytes) return std::nullopt;
  return data;
}

bool isActive(const QString &path, const QStringList &activeRoots) {
  // The trailing slash makes the prefix match whole components only: for /p/api, a root /p/api/web
  // counts but /p/apiX does not.
  const QString prefix = join(path, QString());
  return std::any_of(activeRoots.begin(), activeRoots.end(),
                     [&](const QString &root) { return root == path || root.startsWith(prefix); });
}

NodeProject makeProject(const QString &path, const QList<PackageScript> &scripts, const QString &managerField,
                        const QStringList &activeRoots) {
  // Lock files in the folder decide the manager before the packageManager field does.
  return NodeProject{path, scripts, ScriptScanner::manager(path, managerField), isActive(path, activeRoots)};
}

}  // namespace

// seen keeps each path's first occurrence, so a folder configured twice, or also found below
// another configured folder, appears once in first-found order.
QStringList ScriptScanner::candidates(const QStringList &folders, const QString &home) {
  QStringList found;
  QSet<QString> seen;
  const auto add = [&](const QString &path) {
    if (!seen.contains(path)) {
      seen.insert(path);
      found.append(path);
    }
  };
  for (const QString &configured : folders) {
    QString folder = expandHome(configured, home);
    while (folder.size() > 1 && folder.endsWith(u'/')) folder.chop(1);
    // An empty entry is skipped; joined, it would point at files in the root folder.
    if (folder.isEmpty()) continue;
    if (exists(join(folder, QStringLiteral("package.json")))) add(folder);
    for (const QString &name : subfolderNames(folder)) {
      const QString path = join(folder, name);
      // Only a folder (or a link to one) can hold a file.
      if (exists(join(path, QStringLiteral("package.json")))) add(path);
    }
  }
  return found;
}

QStringList ScriptScanner::activeRoots(const QStringList &serverCwds, const QString &home) {
  QStringList roots;
  for (const QString &cwd : serverCwds) {
    if (cwd.isEmpty()) continue;
    // cleanPath drops trailing slashes and . or .. parts, so isActive can compare the roots with
    // project paths.
    roots.append(QDir::cleanPath(expandHome(cwd, home)));
  }
  return roots;
}

ScriptScanner::PackageJson ScriptScanner::parse(const QByteArray &json) {
  PackageJson out;
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
  // Invalid JSON or a top level that is not an object gives an empty PackageJson with no manager
  // field and no scripts.
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return out;
  const QJsonObject top = doc.object();
  const QJsonValue manager = top.value(QLatin1String("packageManager"));
  if (manager.isString()) out.packageManager = manager.toString();
  const QJsonValue scripts = top.value(QLatin1String("scripts"));
  // A missing, non-object or empty scripts table leaves scripts unset, which makes the folder no
  // project.
  if (!scripts.isObject() || scripts.toObject().isEmpty()) return out;
  QList<PackageScript> list;
  const QJsonObject table = scripts.toObject();
  for (auto it = table.begin(); it != table.end(); ++it)
    if (it.value().isString()) list.append(PackageScript{it.key(), it.value().toString()});
  // Ranked names come first in rank order and the rest follow by name, so lint, alpha, dev, build
  // becomes dev, build, lint, alpha.
  std::stable_sort(list.begin(), list.end(), [](const PackageScript &a, const PackageScript &b) {
    const int ra = order(a.name), rb = order(b.name);
    return ra != rb ? ra < rb : a.name < b.name;
  });
  out.scripts = list;
  return out;
}

std::optional<NodeProject> ScriptScanner::project(const QString &path, const QStringList &activeRoots) {
  const std::optional<QByteArray> data = readSmallFile(join(path, QStringLiteral("package.json")));
  if (!data) return std::nullopt;
  const PackageJson json = parse(*data);
  if (!json.scripts) return std::nullopt;
  return makeProject(path, *json.scripts, json.packageManager, activeRoots);
}

int ScriptScanner::order(const QString &name) {
  static const QStringList ranked{QStringLiteral("dev"),     QStringLiteral("start"),
                                  QStringLiteral("build"),   QStringLiteral("preview"),
                                  QStringLiteral("test"),    QStringLiteral("lint")};
  const qsizetype rank = ranked.indexOf(name);
  // Every unranked name shares rank 6, after lint at 5.
  return rank < 0 ? 6 : int(rank);
}

PackageManager ScriptScanner::manager(const QString &path, const QString &packageManagerField) {
  static const std::array<std::pair<const char *, PackageManager>, 5> locks{{
      {"pnpm-lock.yaml", PackageManager::pnpm},
      {"yarn.lock", PackageManager::yarn},
      {"bun.lockb", PackageManager::bun},
      {"bun.lock", PackageManager::bun},  // current Bun writes a text lock file
      {"package-lock.json", PackageManager::npm},
  }};
  // The first lock file in the table's order wins, so a folder holding both pnpm-lock.yaml and
  // yarn.lock counts as pnpm.
  for (const auto &[file, manager] : locks)
    if (exists(join(path, QLatin1String(file)))) return manager;
  // No lock file yet: "yarn@4.1.0" (Corepack's field) names the tool.
  if (const auto named = PackageManagers::named(packageManagerField.section(u'@', 0, 0).trimmed()))
    return *named;
  return PackageManager::pnpm;
}

void ScriptScanner::sortProjects(QList<NodeProject> &projects) {
  // The C locale's collator compares code points and ignores the case
  // setting, so there the names are compared case-folded instead.
  const bool plain = QLocale().language() == QLocale::C;
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  struct Keyed {
    QCollatorSortKey key;
    QString folded;
    qsizetype index;
  };
  QList<Keyed> keyed;
  keyed.reserve(projects.size());
  for (qsizetype i = 0; i < projects.size(); ++i) {
    const QString name = projects[i].folderName();
    // Only the key the locale calls for is computed; the other stays empty.
    keyed.append({collator.sortKey(plain ? QString() : name), plain ? name.toCaseFolded() : QString(), i});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed &a, const Keyed &b) {
    const NodeProject &pa = projects[a.index], &pb = projects[b.index];
    // Active projects come before inactive ones.
    if (pa.isActive != pb.isActive) return pa.isActive;
    const int c = plain ? a.folded.compare(b.folded) : a.key.compare(b.key);
    // Equal names keep a fixed order, so the list does not shuffle between passes.
    return c != 0 ? c < 0 : pa.path < pb.path;
  });
  QList<NodeProject> sorted;
  sorted.reserve(projects.size());
  // Moves out of projects, which is overwritten right after, so its moved-from elements are never
  // read.
  for (const Keyed &k : keyed) sorted.append(std::move(projects[k.index]));
  projects = std::move(sorted);
}

ScriptScanner::Result ScriptScanner::scanSync(const Input &input, const Cache &previous) {
  Result result;
  const QStringList roots = activeRoots(input.serverCwds, input.home);
  for (const QString &path : candidates(input.folders, input.home)) {
    const QString file = join(path, QStringLiteral("package.json"));
    const std::optional<struct stat> st = statOf(file);
    // A package.json gone since candidates() ran is skipped and not cached.
    if (!st) continue;
    CachedPackageJson entry{qint64(st->st_size), modifiedNs(*st), {}};
    const auto cached = previous.constFind(path);
    // Reused only when both size and nanosecond time match; the cache holds the parse, even one
    // that found no scripts, so an unchanged file is not read again.
    if (cached != previous.constEnd() && cached->size == entry.size && cached->modifiedNs == entry.modifiedNs) {
      entry.content = cached->content;
    } else if (const std::optional<QByteArray> data = readSmallFile(file)) {
      entry.content = parse(*data);
    } else {
      continue;  // unreadable now; not remembered, so a later chmod is seen
    }
    // Folders without scripts are cached as well, so later passes skip parsing them while they
    // stay unchanged.
    result.cache.insert(path, entry);
    if (entry.content.scripts)
      result.projects.append(makeProject(path, *entry.content.scripts, entry.content.packageManager, roots));
  }
  sortProjects(result.projects);
  return result;
}

QFuture<ScriptScanner::Result> ScriptScanner::scan(Input input, Cache previous) {
  // input and previous are moved into the task, which owns its own copies while it runs.
  return QtConcurrent::run(&Executors::scans(), [input = std::move(input), previous = std::move(previous)] {
    return scanSync(input, previous);
  });
}
