/*
 * Reads each repository the git tab lists with few git processes: one porcelain v2 status per
 * repository, a log call only when HEAD moved, and a config call only when the config file
 * changed. scan hands scanSync to the scans executor. scanSync finds the active repositories by
 * walking up from each server directory, adds those found in the configured folders, runs status
 * on each and sorts the result. GitScanCache persists across passes through a shared_ptr and is
 * guarded by its lock, which is held only around lookups and inserts and never during a git call.
 * The date, slug and sort helpers are pure.
 */
#include "git/GitScanner.h"

#include "core/Executors.h"
#include "core/Shell.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <sys/stat.h>

namespace GitScanner {

namespace {

// Field separator for the log format, so a subject containing spaces or tabs stays one field.
const QLatin1Char kUnitSeparator('\x1f');

// The folder as configured, "~" expanded and trailing slashes dropped, so a
// repository found through "~/code/" and through a server in ~/code/api is
// one path, not two.
QString expand(const QString &folder, const QString &home) {
  // Only "~" and "~/..." are expanded, and "~user" stays as typed; with home "/home/a", "~/code/"
  // becomes "/home/a/code".
  QString f = folder;
  if (f == u'~' || f.startsWith(QLatin1String("~/"))) f = home + f.mid(1);
  while (f.size() > 1 && f.endsWith(u'/')) f.chop(1);
  return f;
}

// Both a .git folder and a .git file count as a repository.
bool holdsGit(const QString &dir) { return QFileInfo::exists(dir + QLatin1String("/.git")); }

// The file holding the repository's (shared) config: .git/config, or for a
// linked worktree the config of the main repository its gitdir points to.
QString configPath(const QString &repo) {
  const QString dotGit = repo + QLatin1String("/.git");
  const QFileInfo info(dotGit);
  if (info.isDir()) return dotGit + QLatin1String("/config");
  // For a .git file, the first line must read "gitdir: <path>", with a relative path resolved
  // against the repository. An unreadable or different file gives an empty path, which stamp turns
  // into an empty stamp.
  QFile file(dotGit);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QString line = QString::fromUtf8(file.readLine(4096)).trimmed();
  if (!line.startsWith(QLatin1String("gitdir:"))) return {};
  const QString gitDir = QDir(repo).absoluteFilePath(line.mid(7).trimmed());
  QFile common(gitDir + QLatin1String("/commondir"));
  // A commondir file names another git folder relative to gitDir, and its config is the one used.
  if (common.open(QIODevice::ReadOnly))
    return QDir(gitDir).absoluteFilePath(QString::fromUtf8(common.readLine(4096)).trimmed()) +
           QLatin1String("/config");
  return gitDir + QLatin1String("/config");
}

// Changes whenever git rewrites the file (it writes a new file and renames it
// over the old one, so the inode moves too).
QByteArray stamp(const QString &path) {
  // Empty when the path is empty or stat fails, so status never caches the origin and reads it on
  // every pass. Otherwise the stamp joins the inode, the size, the modification time to the
  // nanosecond and the change time's nanoseconds.
  struct stat st {};
  if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
  return QByteArray::number(qulonglong(st.st_ino)) + ':' + QByteArray::number(qlonglong(st.st_size)) + ':' +
         QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + '.' + QByteArray::number(qlonglong(st.st_mtim.tv_nsec)) +
         ':' + QByteArray::number(qlonglong(st.st_ctim.tv_nsec));
}

std::optional<QString> nonEmpty(const QString &s) { return s.isEmpty() ? std::nullopt : std::optional(s); }

GitScanCache::Head readHead(const QString &path, const QString &oid, const GitRunner &git) {
  // The oid is stored so status can later tell whether HEAD still points at this commit.
  GitScanCache::Head head{oid, {}, {}, {}};
  const QStringList pieces = git(path, {QStringLiteral("log"), QStringLiteral("-1"),
                                        QStringLiteral("--format=%h%x1f%s%x1f%ct")})
                                 .split(kUnitSeparator);
  head.hash = nonEmpty(pieces.value(0));
  head.subject = nonEmpty(pieces.value(1));
  bool ok = false;
  // %ct is the committer's Unix time; a missing or non-numeric field leaves commitTime empty.
  const qint64 t = pieces.value(2).toLongLong(&ok);
  if (ok) head.commitTime = t;
  return head;
}

std::optional<QString> readSlug(const QString &path, const GitRunner &git) {
  return githubSlug(git(path, {QStringLiteral("config"), QStringLiteral("--get"), QStringLiteral("remote.origin.url")}));
}

}  // namespace

GitRunner defaultRunner(QString gitPath, std::chrono::milliseconds timeout) {
  // Captures the git path and the timeout by value, so the runner can be copied to a worker
  // thread. Each call runs git -C <folder> with the arguments and trims the output.
  return [gitPath, timeout](const QString &folder, const QStringList &args) {
    return Shell::runFor(gitPath, QStringList{QStringLiteral("-C"), folder} + args, timeout).trimmed();
  };
}

QStringList findRepos(const QString &configured, const QString &home) {
  const QString folder = expand(configured, home);
  QStringList found;
  // Searches the configured folder itself and its direct non-hidden subfolders, in name order, and
  // nothing deeper; a missing folder yields an empty list.
  if (holdsGit(folder)) found.append(folder);
  const QStringList entries = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString &name : entries) {
    if (name.startsWith(u'.')) continue;
    const QString path = folder + u'/' + name;
    if (holdsGit(path)) found.append(path);
  }
  return found;
}

QString topFolder(const QString &dir) {
  // A relative path gives nothing. The loop walks up one component at a time, so "/a/b" checks
  // /a/b, /a and then "/" (the slash at index 0), and after "/" it returns empty.
  QString d = QDir::cleanPath(dir);
  if (!d.startsWith(u'/')) return {};
  while (true) {
    if (holdsGit(d)) return d;
    if (d == u'/') return {};
    const qsizetype slash = d.lastIndexOf(u'/');
    d = slash == 0 ? QStringLiteral("/") : d.left(slash);
  }
}

std::optional<Porcelain> parsePorcelain(const QString &text) {
  Porcelain p;
  bool sawHead = false;
  // Header lines start with '#', and every other nonblank line counts as one path.
  for (QStringView line : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
    if (!line.startsWith(u'#')) {
      ++p.dirtyCount;  // one changed, renamed, unmerged or untracked path per line
      continue;
    }
    if (line.startsWith(u"# branch.oid ")) {
      // status compares this oid against "(initial)" to skip the log call.
      p.oid = line.mid(13).toString();
    } else if (line.startsWith(u"# branch.head ")) {
      const QStringView head = line.mid(14);
      p.branch = head == u"(detached)" ? QStringLiteral("HEAD") : head.toString();
      sawHead = true;
    } else if (line.startsWith(u"# branch.ab ")) {
      // "+<ahead> -<behind>", only when the upstream exists.
      const auto parts = line.mid(12).split(u' ', Qt::SkipEmptyParts);
      if (parts.size() == 2) {
        // "+3 -2" gives ahead 3 and behind 2. mid(1) drops the sign, and max turns a negative
        // parse into 0.
        p.ahead = std::max(0, parts[0].mid(1).toInt());
        p.behind = std::max(0, parts[1].mid(1).toInt());
      }
    }
  }
  // Without a branch.head line, as with empty output from a failed git call, the folder is not
  // read as a repository.
  if (!sawHead || p.branch.isEmpty()) return std::nullopt;
  return p;
}

std::optional<GitRepo> status(const QString &path, bool active, const GitRunner &git, GitScanCache &cache,
                              qint64 nowSecs) {
  // No optional locks: a background status must never hold the index lock
  // while the user runs git in the same repository.
  const auto porcelain = parsePorcelain(git(path, {QStringLiteral("--no-optional-locks"), QStringLiteral("status"),
                                                   QStringLiteral("--porcelain=v2"), QStringLiteral("--branch")}));
  if (!porcelain) return std::nullopt;
  GitRepo repo;
  repo.path = path;
  repo.branch = porcelain->branch;
  repo.dirtyCount = porcelain->dirtyCount;
  repo.ahead = porcelain->ahead;
  repo.behind = porcelain->behind;
  repo.isActive = active;

  GitScanCache::Head head;
  // For "(initial)" there is no commit to log, so the hash, subject and age stay empty.
  if (porcelain->oid != QLatin1String("(initial)")) {
    std::optional<GitScanCache::Head> known;
    {
      QMutexLocker locker(&cache.lock);
      // A cached head counts only while its oid matches the status, so a new commit, checkout or
      // reset costs one log call.
      if (auto it = cache.heads.constFind(path); it != cache.heads.cend() && it->oid == porcelain->oid) known = *it;
    }
    head = known ? *known : readHead(path, porcelain->oid, git);
    // A head whose log gave no hash is not cached, so it is read again on the next pass.
    if (!known && head.hash) {
      QMutexLocker locker(&cache.lock);
      cache.heads.insert(path, head);
    }
  }
  repo.lastCommitHash = head.hash;
  repo.lastCommitMessage = head.subject;
  if (head.commitTime) repo.lastCommit = shorten(relativeDate(*head.commitTime, nowSecs));

  // The stamp is taken before the slug is read. A config rewritten between the two no longer
  // matches the stored stamp and is read again next pass.
  const QByteArray configStamp = stamp(configPath(path));
  std::optional<GitScanCache::Origin> origin;
  {
    QMutexLocker locker(&cache.lock);
    // The cached origin is reused only for a nonempty, unchanged stamp.
    if (auto it = cache.origins.constFind(path);
        it != cache.origins.cend() && !configStamp.isEmpty() && it->configStamp == configStamp)
      origin = *it;
  }
  if (!origin) {
    origin = GitScanCache::Origin{configStamp, readSlug(path, git)};
    if (!configStamp.isEmpty()) {
      QMutexLocker locker(&cache.lock);
      cache.origins.insert(path, *origin);
    }
  }
  repo.githubSlug = origin->slug;
  return repo;
}

QList<GitRepo> scanSync(const QStringList &serverCwds, const QStringList &folders, const QString &home,
                        const GitRunner &git, GitScanCache &cache, qint64 nowSecs) {
  // Each server directory maps to its enclosing repository through the filesystem, and repeats
  // from several servers in one repository collapse.
  QStringList active;
  for (const QString &cwd : serverCwds) {
    const QString top = topFolder(cwd);
    if (!top.isEmpty() && !active.contains(top)) active.append(top);
  }
  // Active repositories come first and are not added twice when a configured folder also finds
  // them, since both paths lose their trailing slashes.
  QStringList candidates = active;
  for (const QString &folder : folders)
    for (const QString &path : findRepos(folder, home))
      if (!candidates.contains(path)) candidates.append(path);
  QList<GitRepo> repos;
  // Folders whose status does not parse are dropped.
  for (const QString &path : candidates)
    if (auto repo = status(path, active.contains(path), git, cache, nowSecs)) repos.append(*repo);
  sort(repos);
  return repos;
}

QFuture<QList<GitRepo>> scan(QStringList serverCwds, QStringList folders, QString home, GitRunner git,
                             std::shared_ptr<GitScanCache> cache, qint64 nowSecs) {
  // The arguments are copied into the task and the cache is held by shared_ptr, so the pass does
  // not depend on the caller's variables.
  return QtConcurrent::run(&Executors::scans(), [=] {
    return scanSync(serverCwds, folders, home, git, *cache, nowSecs);
  });
}

QString relativeDate(qint64 commitSecs, qint64 nowSecs) {
  // A commit time later than now gives a fixed text, which shorten returns unchanged.
  if (nowSecs < commitSecs) return QStringLiteral("in the future");
  qint64 diff = nowSecs - commitSecs;
  const auto ago = [](qint64 n, const char *unit) {
    return QString::number(n) + u' ' + QLatin1String(unit) + (n == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(" ago");
  };
  // Each step rounds to the nearest unit before comparing. For example, 5400 s gives (5400+30)/60
  // = 90 minutes, which is too many, then (90+30)/60 = 2, so "2 hours ago".
  if (diff < 90) return ago(diff, "second");
  diff = (diff + 30) / 60;  // minutes
  if (diff < 90) return ago(diff, "minute");
  diff = (diff + 30) / 60;  // hours
  if (diff < 36) return ago(diff, "hour");
  diff = (diff + 12) / 24;  // days
  if (diff < 14) return ago(diff, "day");
  if (diff < 70) return ago((diff + 3) / 7, "week");
  if (diff < 365) return ago((diff + 15) / 30, "month");
  if (diff < 1825) {
    // Months are rounded to the nearest: 400 days gives (9600+365)/730 = 13, so "1 year, 1 month
    // ago", and an exact number of years drops the month part.
    const qint64 totalMonths = (diff * 12 * 2 + 365) / (365 * 2);
    const qint64 years = totalMonths / 12, months = totalMonths % 12;
    if (months == 0) return ago(years, "year");
    const QString y = QString::number(years) + (years == 1 ? QStringLiteral(" year") : QStringLiteral(" years"));
    return y + QStringLiteral(", ") + ago(months, "month");
  }
  // From five years on the result is whole years rounded to the nearest: 2000 days gives
  // (2000+183)/365 = 5.
  return ago((diff + 183) / 365, "year");
}

QString shorten(const QString &text) {
  // n is the leading number. Any seconds give "ahora", and "year" is tested before "month", so "1
  // year, 1 month ago" becomes "1a"; unrecognised text comes back as given.
  const QString lower = text.toLower();
  const QString n = lower.split(u' ', Qt::SkipEmptyParts).value(0);
  if (lower.contains(QLatin1String("second"))) return QStringLiteral("ahora");
  if (lower.contains(QLatin1String("minute"))) return n + u'm';
  if (lower.contains(QLatin1String("hour"))) return n + u'h';
  if (lower.contains(QLatin1String("day"))) return n + u'd';
  if (lower.contains(QLatin1String("week"))) return n + QStringLiteral("sem");
  if (lower.contains(QLatin1String("year"))) return n + u'a';
  if (lower.contains(QLatin1String("month"))) return n + QStringLiteral("mes");
  return text;
}

std::optional<QString> githubSlug(const QString &remoteURL) {
  static const QLatin1String host("github.com");
  // The host must stand alone: after the scheme's "//", a user's "@" or at
  // the start, and before ":" or "/" (so notgithub.com or
  // github.com.example.org are other hosts).
  qsizetype at = -1;
  // Tries each occurrence until one has a fitting character on both sides. The start of the text
  // counts as '/' and the end as no character, so a bare "github.com" never matches.
  for (qsizetype from = 0; (from = remoteURL.indexOf(host, from)) >= 0; from += host.size()) {
    const QChar before = from > 0 ? remoteURL.at(from - 1) : QChar(u'/');
    const qsizetype end = from + host.size();
    const QChar after = end < remoteURL.size() ? remoteURL.at(end) : QChar();
    if ((before == u'/' || before == u'@') && (after == u':' || after == u'/')) {
      at = from;
      break;
    }
  }
  if (at < 0) return std::nullopt;
  QString rest = remoteURL.mid(at + host.size());
  const auto isTrim = [](QChar c) { return c == u':' || c == u'/'; };
  while (!rest.isEmpty() && isTrim(rest.front())) rest.remove(0, 1);
  while (!rest.isEmpty() && isTrim(rest.back())) rest.chop(1);
  if (rest.endsWith(QLatin1String(".git"))) rest.chop(4);
  const QStringList pieces = rest.split(u'/', Qt::SkipEmptyParts);
  if (pieces.size() < 2) return std::nullopt;
  // GitHub's owner and repository names; anything else would be pasted into
  // an API path as is.
  static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9._-]+$"));
  for (const QString &p : pieces.mid(0, 2))
    if (!name.match(p).hasMatch() || p == u'.' || p == QLatin1String("..")) return std::nullopt;
  return pieces[0] + u'/' + pieces[1];
}

void sort(QList<GitRepo> &repos) {
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::stable_sort(repos.begin(), repos.end(), [&collator](const GitRepo &a, const GitRepo &b) {
    // Active repositories come first, then those needing attention, then names compared without
    // case; stable_sort keeps the input order for names the collator calls equal.
    if (a.isActive != b.isActive) return a.isActive;
    if (a.needsAttention() != b.needsAttention()) return a.needsAttention();
    return collator.compare(a.name(), b.name()) < 0;
  });
}

}  // namespace GitScanner
