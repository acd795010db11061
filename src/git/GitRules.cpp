/*
 * Turns GitRepo records and CI runs into the git tab's texts, symbols, palette colour names and
 * counts, each computed from its arguments alone. filtered and showsFilter drive the search field,
 * and badge and headline drive the CI line. The status, hint, commit and sync functions fill a
 * repository's detail rows, and the three totals feed the compact view.
 */
#include "git/GitRules.h"

#include <QLocale>

namespace GitRules {

namespace {
bool contains(const QString &text, const QString &filter) {
  // Case folded the locale's way (a Turkish dotless i folds as Turkish does).
  const QLocale locale;
  // Both sides are lower-cased with the default locale and then given a plain substring test.
  return locale.toLower(text).contains(locale.toLower(filter));
}
}  // namespace

QList<GitRepo> filtered(const QList<GitRepo> &repos, const QString &filter) {
  // An empty filter returns the list unchanged; otherwise the matches keep their input order.
  if (filter.isEmpty()) return repos;
  QList<GitRepo> out;
  for (const GitRepo &r : repos)
    if (contains(r.name(), filter) || contains(r.parentName(), filter) || contains(r.branch, filter)) out.append(r);
  return out;
}

// The field shows from a count of five, or for any nonempty filter whatever the count, so it stays
// visible while filtering.
bool showsFilter(int repoCount, const QString &filter) { return repoCount >= 5 || !filter.isEmpty(); }

QString noMatchText(const QString &filter) { return QStringLiteral("No repos match “") + filter + QStringLiteral("”."); }

QString parentPrefix(const GitRepo &repo) {
  const QString parent = repo.parentName();
  // The parent "home" of "/home/x" gives "home/"; an empty parent gives no prefix.
  return parent.isEmpty() || parent == u'/' ? QString() : parent + u'/';
}

QString dotColor(const GitRepo &repo) { return repo.isActive ? QStringLiteral("green") : QStringLiteral("comment"); }
double dotOpacity(const GitRepo &repo) { return repo.isActive ? 1.0 : 0.5; }

Badge badge(CIRun::State state) {
  switch (state) {
    case CIRun::State::success: return {QStringLiteral("checkmark.seal.fill"), QStringLiteral("green")};
    case CIRun::State::failure: return {QStringLiteral("xmark.seal.fill"), QStringLiteral("red")};
    case CIRun::State::running: return {QStringLiteral("circle.dotted"), QStringLiteral("amber")};
    // other falls through to the default symbol and colour below, as would any value outside the
    // enum.
    case CIRun::State::other: break;
  }
  return {QStringLiteral("minus.circle"), QStringLiteral("comment")};
}

QString headline(const CIRun &run) {
  QString text = run.name;
  // With a run number the text starts "CI #42 · ". Then comes the conclusion if there is one,
  // otherwise "running" for a running run and a dash for anything else.
  if (run.runNumber) text += QStringLiteral(" #") + QString::number(*run.runNumber);
  text += QStringLiteral(" · ");
  if (run.conclusion)
    text += *run.conclusion;
  else
    text += run.state == CIRun::State::running ? QStringLiteral("running") : QStringLiteral("—");
  return text;
}

QList<StatusItem> statusLine(const GitRepo &repo) {
  QList<StatusItem> items;
  // The first item is the clean mark or the uncommitted count. Arrows follow only for nonzero
  // counts, ahead before behind; dirty 3 and ahead 2 gives "3 uncommitted" in amber, then "2" in
  // cyan.
  if (repo.dirtyCount < 1)
    items.append({QStringLiteral("checkmark"), QStringLiteral("clean"), QStringLiteral("green")});
  else
    items.append({QStringLiteral("circle.fill"), QString::number(repo.dirtyCount) + QStringLiteral(" uncommitted"),
                  QStringLiteral("amber")});
  if (repo.ahead >= 1) items.append({QStringLiteral("arrow.up"), QString::number(repo.ahead), QStringLiteral("cyan")});
  if (repo.behind >= 1)
    items.append({QStringLiteral("arrow.down"), QString::number(repo.behind), QStringLiteral("comment")});
  return items;
}

QString ciHint(const GitRepo &repo, bool hasRun) {
  // The hint appears only for a GitHub repository that has no run yet.
  if (hasRun || !repo.githubSlug) return {};
  return QStringLiteral("no runs yet · needs a token in ⚙ GitHub");
}

QString commitText(const GitRepo &repo) {
  // Without a message there is no commit line, even when a hash is known. Otherwise the line reads
  // like "a1b2c3d  “Fix tests” · 3h".
  if (!repo.lastCommitMessage) return {};
  QString text;
  if (repo.lastCommitHash) text += *repo.lastCommitHash + QStringLiteral("  ");
  text += QStringLiteral("“") + *repo.lastCommitMessage + QStringLiteral("”");
  if (repo.lastCommit) text += QStringLiteral(" · ") + *repo.lastCommit;
  return text;
}

QString syncText(const GitRepo &repo) {
  // Counts are printed even when zero, as in "↑0 unpushed · ↓1 unpulled · 2 uncommitted".
  return QStringLiteral("↑%1 unpushed · ↓%2 unpulled · %3 uncommitted").arg(repo.ahead).arg(repo.behind).arg(repo.dirtyCount);
}

int needingAttention(const QList<GitRepo> &repos) {
  // Counts repositories, not changes: a repository that is dirty, ahead or behind counts once.
  return int(std::count_if(repos.begin(), repos.end(), [](const GitRepo &r) { return r.needsAttention(); }));
}
int totalAhead(const QList<GitRepo> &repos) {
  int n = 0;
  for (const GitRepo &r : repos) n += r.ahead;
  return n;
}
int totalBehind(const QList<GitRepo> &repos) {
  int n = 0;
  for (const GitRepo &r : repos) n += r.behind;
  return n;
}

}  // namespace GitRules
