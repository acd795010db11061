/*
 * GitStore turns the scanned repositories and their CI runs into the tab's rows. The constructor
 * ties every change of repositories, runs or filter to refreshRows, which rebuilds all rows and
 * updates showsFilter. refreshGit and refreshCI are coroutines that await a scan or GitHub
 * fetches, check the store still exists, then store their results through setters, so the rows
 * follow. Token calls run the blocking store on the io pool. Row actions forward to the Deps
 * callbacks and do nothing when a callback is unset.
 */
#include "git/GitStore.h"

#include "core/Executors.h"
#include "git/GitRules.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace {
// The roles of a row, in the order refreshRows fills them.
const QList<QByteArray> kRoles{"path",         "name",        "parentPrefix", "branch",     "dotColor",
                               "dotOpacity",   "lastCommit",  "hasBadge",     "badgeSymbol", "badgeColor",
                               "statusItems",  "ciHeadline",  "ciUrl",        "failedStep", "ciHint",
                               "commitText",   "syncText"};

// Each status item becomes a map with symbol, text and color keys.
QVariantList items(const QList<GitRules::StatusItem> &line) {
  QVariantList out;
  for (const auto &i : line) out.append(QVariantMap{{"symbol", i.symbol}, {"text", i.text}, {"color", i.color}});
  return out;
}
}  // namespace

GitStore::GitStore(Deps deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)), m_ci(m_deps.github, m_deps.wallClock), m_rows(kRoles) {
  // Any one of the three changes rebuilds the whole row list, not just the rows it touches.
  for (auto signal : {&GitStore::gitReposChanged, &GitStore::ciRunsChanged, &GitStore::gitFilterChanged})
    connect(this, signal, this, &GitStore::refreshRows);
}

bool GitStore::showsFilter() const { return m_showsFilter; }
QString GitStore::noMatchText() const { return GitRules::noMatchText(m_gitFilter); }

void GitStore::refreshRows() {
  QList<KeyedRowsModel::Row> rows;
  for (const GitRepo &repo : GitRules::filtered(m_gitRepos, m_gitFilter)) {
    const auto run = m_ciRuns.constFind(repo.path);
    const bool hasRun = run != m_ciRuns.cend();
    const GitRules::Badge badge = hasRun ? GitRules::badge(run->state) : GitRules::Badge{};
    // The values must stay in kRoles' order; a new role needs its value at the same position here.
    rows.append({repo.path,
                 {repo.path, repo.name(), GitRules::parentPrefix(repo), repo.branch, GitRules::dotColor(repo),
                  GitRules::dotOpacity(repo), repo.lastCommit.value_or(QString()), hasRun, badge.symbol,
                  badge.color, items(GitRules::statusLine(repo)), hasRun ? GitRules::headline(*run) : QString(),
                  hasRun ? run->url : QString(), hasRun ? run->failedStep.value_or(QString()) : QString(),
                  GitRules::ciHint(repo, hasRun), GitRules::commitText(repo), GitRules::syncText(repo)}});
  }
  m_rows.setRows(rows);
  // Counts all repositories, not only the filtered rows shown.
  const bool shows = GitRules::showsFilter(repoCount(), m_gitFilter);
  if (shows != m_showsFilter) {
    m_showsFilter = shows;
    Q_EMIT showsFilterChanged();
  }
}

QCoro::Task<> GitStore::refreshGit() {
  if (!m_deps.scanRepos) co_return;
  QPointer<GitStore> self(this);
  const GitRepoList found = co_await m_deps.scanRepos(m_links.serverCwds(), m_deps.gitFolders());
  // The store may have been destroyed while the scan ran; touching members then would use freed
  // memory.
  if (!self) co_return;
  setGitRepos(found);
}

QCoro::Task<> GitStore::refreshCI() {
  QPointer<GitStore> self(this);
  const std::optional<QString> token = co_await readToken();
  if (!self) co_return;
  // No token means no request. Runs are cleared only when some are shown.
  if (!token) {
    if (!m_ciRuns.isEmpty()) setCiRuns({});
    co_return;
  }
  struct Target {
    QString path;
    QCoro::Task<GitHubCI::Outcome> fetch;
  };
  // Every request starts now; they run side by side and are gathered in order.
  std::vector<Target> targets;
  for (const GitRepo &repo : std::as_const(m_gitRepos))
    if (repo.githubSlug) targets.push_back({repo.path, m_ci.fetch(*repo.githubSlug, repo.branch, *token)});
  CIRunMap runs;
  // A copy taken before any await, so keepShown restores the run shown when this pass began, even
  // if m_ciRuns changes meanwhile.
  const CIRunMap shown = m_ciRuns;
  // A failed fetch with keepShown keeps that repository's previous run. Any other failure drops
  // its run.
  for (Target &t : targets) {
    const GitHubCI::Outcome outcome = co_await std::move(t.fetch);
    if (outcome.run)
      runs.insert(t.path, *outcome.run);
    else if (outcome.keepShown && shown.contains(t.path))
      runs.insert(t.path, shown.value(t.path));
  }
  if (!self) co_return;
  setCiRuns(runs);
}

// Each blocking call is started into a named future before it is awaited:
// GCC 12 destroys a lambda temporary inside a co_await expression twice.
QCoro::Task<bool> GitStore::saveToken(QString token) {
  if (!m_deps.saveToken) co_return false;
  // The token is copied into the io task, so the caller's string may go away.
  QFuture<bool> saving = QtConcurrent::run(&Executors::io(), m_deps.saveToken, token);
  const bool saved = co_await saving;
  co_return saved;
}

QCoro::Task<std::optional<QString>> GitStore::readToken() {
  if (!m_deps.readToken) co_return std::nullopt;
  QFuture<std::optional<QString>> reading = QtConcurrent::run(&Executors::io(), m_deps.readToken);
  std::optional<QString> token = co_await reading;
  co_return token;
}

QCoro::Task<bool> GitStore::clearToken() {
  if (!m_deps.clearToken) co_return false;
  QFuture<bool> clearing = QtConcurrent::run(&Executors::io(), m_deps.clearToken);
  const bool cleared = co_await clearing;
  co_return cleared;
}

void GitStore::openInEditor(const QString &path) {
  // An empty path is ignored.
  if (m_deps.openInEditor && !path.isEmpty()) m_deps.openInEditor(path);
}

void GitStore::openInTerminal(const QString &path) {
  if (m_deps.openInTerminal && !path.isEmpty()) m_deps.openInTerminal(path);
}

void GitStore::revealInFileManager(const QString &path) {
  if (m_deps.openUrl && !path.isEmpty()) m_deps.openUrl(QUrl::fromLocalFile(path));
}

void GitStore::openCI(const QString &url) {
  // Only a web page: the address comes from an answer off the network.
  const QUrl u(url, QUrl::StrictMode);
  if (!m_deps.openUrl || !u.isValid() || (u.scheme() != QLatin1String("https") && u.scheme() != QLatin1String("http")))
    return;
  m_deps.openUrl(u);
}
