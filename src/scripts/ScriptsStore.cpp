/*
 * Holds the run tab's state. refreshProjects scans off the main thread and stores the new projects
 * and cache. Any change of projects or filter rebuilds the cards. runScript turns a project's
 * script into its manager's command for the terminal seam.
 */
#include "scripts/ScriptsStore.h"

#include "scripts/RunTabRules.h"

#include <QPointer>
#include <qcoro/qcorofuture.h>

ScriptsStore::ScriptsStore(Deps deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)), m_rows(RunTabRules::roleNames()) {
  // Both changes funnel into updateRows, so the cards and searchVisible follow the projects and
  // the filter.
  connect(this, &ScriptsStore::nodeProjectsChanged, this, &ScriptsStore::updateRows);
  connect(this, &ScriptsStore::runFilterChanged, this, &ScriptsStore::updateRows);
}

QCoro::Task<> ScriptsStore::refreshProjects() {
  // Inputs are taken here, on the main thread, before the scan starts.
  ScriptScanner::Input input{m_deps.projectFolders(), m_links.serverCwds(), m_deps.home};
  // If the store is destroyed during the scan, the check after the await leaves it untouched.
  QPointer<ScriptsStore> self(this);
  ScriptScanner::Result result = co_await ScriptScanner::scan(std::move(input), m_cache);
  if (!self) co_return;
  m_cache = std::move(result.cache);
  setNodeProjects(result.projects);
}

void ScriptsStore::runScript(const QString &projectPath, const QString &scriptName) {
  if (!m_deps.runInTerminal) return;
  for (const NodeProject &project : m_nodeProjects) {
    if (project.path != projectPath) continue;
    for (const PackageScript &script : project.scripts)
      if (script.name == scriptName) m_deps.runInTerminal(RunTabRules::command(project.manager, script.name), project.path);
    // The first project with this path ends the search, whether or not the script was found.
    return;
  }
}

void ScriptsStore::updateRows() {
  QList<KeyedRowsModel::Row> rows;
  for (const NodeProject &p : RunTabRules::filtered(m_nodeProjects, m_runFilter))
    rows.append({p.path, RunTabRules::cardValues(p)});
  m_rows.setRows(rows);
  const bool visible = RunTabRules::searchVisible(projectCount(), m_runFilter);
  if (visible != m_searchVisible) {
    m_searchVisible = visible;
    Q_EMIT searchVisibleChanged();
  }
}
