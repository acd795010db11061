#pragma once

#include "git/GitRepo.h"

#include <QFuture>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Runs git in a folder: `git -C folder args...`, its standard output trimmed;
// the empty string when git fails to start, prints nothing or runs too long.
using GitRunner = std::function<QString(const QString &folder, const QStringList &args)>;

// What one scan remembers for the next, so that a repository costs one git
// process in steady state: the latest commit of each HEAD (its hash, subject
// and time do not change while HEAD stays), and the origin's slug until the
// repository's config file changes. Shared by passes that may overlap (the
// loop's and the expansion's), hence the lock.
struct GitScanCache {
  struct Head {
    QString oid;
    std::optional<QString> hash, subject;
    std::optional<qint64> commitTime;  // seconds since the epoch
  };
  struct Origin {
    QByteArray configStamp;  // inode, size and change time of the config file
    std::optional<QString> slug;
  };
  QMutex lock;
  QHash<QString, Head> heads;
  QHash<QString, Origin> origins;
};

// Finds the repositories of the configured folders and of the running
// servers' folders and reads each one. Stateless but for the cache its caller
// keeps; every call blocks, so it runs on the scans pool.
namespace GitScanner {

// git at its Debian path, each command bounded by `timeout` (a repository on a
// dead network mount costs one pass, not the loop).
GitRunner defaultRunner(QString git = QStringLiteral("/usr/bin/git"),
                        std::chrono::milliseconds timeout = std::chrono::seconds(5));

// The repositories of one configured folder: the folder itself when it holds
// a ".git", and each of its immediate subfolders that does (names starting
// with "." are skipped). A leading "~" is the home folder.
QStringList findRepos(const QString &folder, const QString &home);
// The top folder of the working tree holding `dir`: the nearest folder from
// `dir` upwards that holds a ".git" (a folder, or a file in a linked
// worktree). Empty outside any repository.
QString topFolder(const QString &dir);

// What `git status --porcelain=v2 --branch` says.
struct Porcelain {
  QString oid;     // "(initial)" before the first commit
  QString branch;  // "HEAD" when detached
  int dirtyCount = 0;
  int ahead = 0, behind = 0;
};
std::optional<Porcelain> parsePorcelain(const QString &text);

// One repository: one status, plus the latest commit when HEAD moved and the
// origin when the config changed. Nothing when git cannot read it.
std::optional<GitRepo> status(const QString &path, bool active, const GitRunner &git, GitScanCache &cache,
                              qint64 nowSecs);
// Every repository, sorted. Server folders come first, then each configured
// folder's; a path found twice is read once.
QList<GitRepo> scanSync(const QStringList &serverCwds, const QStringList &folders, const QString &home,
                        const GitRunner &git, GitScanCache &cache, qint64 nowSecs);
// The same on the scans pool.
QFuture<QList<GitRepo>> scan(QStringList serverCwds, QStringList folders, QString home, GitRunner git,
                             std::shared_ptr<GitScanCache> cache, qint64 nowSecs);

// Git's own words for the age of a commit ("3 hours ago", "1 year, 2 months
// ago", "in the future"), as `git log --format=%cr` prints them in English.
QString relativeDate(qint64 commitSecs, qint64 nowSecs);
// The short form of git's relative date: "ahora", "3m", "2h", "4d", "3sem",
// "5mes", "2a"; any other text unchanged.
QString shorten(const QString &text);
// "owner/name" of a remote address on GitHub (web or scp-like form, with or
// without ".git"); nothing for another host or a name GitHub cannot have.
std::optional<QString> githubSlug(const QString &remoteURL);
// Active first, then those needing attention, then by folder name (case
// ignored, locale-aware); ties keep their order.
void sort(QList<GitRepo> &repos);

}  // namespace GitScanner
