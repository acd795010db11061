/*
 * Builds the same GitRepo records as GitScanner, but runs one git command per figure on every pass
 * and keeps no cache. It uses rev-parse for the branch and the top folder, status for changed
 * paths, rev-list for ahead and behind, log for the latest commit and config for the origin.
 * scanSync turns server directories into repositories, adds those found in the configured folders,
 * calls status on each and sorts them with GitScanner::sort.
 */
#include "git/GitPlainScanner.h"

#include <QRegularExpression>

namespace GitPlainScanner {

namespace {
std::optional<QString> nonEmpty(const QString &s) { return s.isEmpty() ? std::nullopt : std::optional(s); }
}  // namespace

std::optional<GitRepo> status(const QString &path, bool active, const GitRunner &git) {
  GitRepo repo;
  repo.path = path;
  repo.branch = git(path, {QStringLiteral("rev-parse"), QStringLiteral("--abbrev-ref"), QStringLiteral("HEAD")});
  // An empty branch means the folder is not read as a repository (or git printed nothing), so it
  // is left out of the scan.
  if (repo.branch.isEmpty()) return std::nullopt;
  repo.dirtyCount = int(git(path, {QStringLiteral("status"), QStringLiteral("--porcelain")})
                            .split(u'\n', Qt::SkipEmptyParts)
                            .size());
  // "<behind>\t<ahead>": the left side of the range counts the upstream's commits.
  const QStringList counts = git(path, {QStringLiteral("rev-list"), QStringLiteral("--left-right"),
                                        QStringLiteral("--count"), QStringLiteral("@{upstream}...HEAD")})
                                 .split(QRegularExpression(QStringLiteral("[ \t]")), Qt::SkipEmptyParts);
  // Without exactly two counts, as when the branch has no upstream, ahead and behind stay 0.
  if (counts.size() == 2) {
    repo.behind = counts[0].toInt();
    repo.ahead = counts[1].toInt();
  }
  const QStringList pieces = git(path, {QStringLiteral("log"), QStringLiteral("-1"),
                                        QStringLiteral("--format=%h\x1f%s\x1f%cr")})
                                 .split(QLatin1Char('\x1f'));
  // A missing field comes back from value() as an empty string and becomes nothing.
  repo.lastCommitHash = nonEmpty(pieces.value(0));
  repo.lastCommitMessage = nonEmpty(pieces.value(1));
  // %cr gives git's relative age in words, which shorten turns into the compact form.
  if (const auto age = nonEmpty(pieces.value(2))) repo.lastCommit = GitScanner::shorten(*age);
  repo.githubSlug = GitScanner::githubSlug(
      git(path, {QStringLiteral("config"), QStringLiteral("--get"), QStringLiteral("remote.origin.url")}));
  repo.isActive = active;
  return repo;
}

QList<GitRepo> scanSync(const QStringList &serverCwds, const QStringList &folders, const QString &home,
                        const GitRunner &git) {
  QStringList active;
  for (const QString &cwd : serverCwds) {
    // git resolves each server directory to its top folder; repeats from several servers in one
    // repository collapse, and these folders go first among the candidates.
    const QString top = git(cwd, {QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel")});
    if (!top.isEmpty() && !active.contains(top)) active.append(top);
  }
  QStringList candidates = active;
  for (const QString &folder : folders)
    for (const QString &path : GitScanner::findRepos(folder, home))
      if (!candidates.contains(path)) candidates.append(path);
  QList<GitRepo> repos;
  for (const QString &path : candidates)
    if (auto repo = status(path, active.contains(path), git)) repos.append(*repo);
  GitScanner::sort(repos);
  return repos;
}

}  // namespace GitPlainScanner
