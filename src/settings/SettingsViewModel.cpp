#include "settings/SettingsViewModel.h"

#include "core/Executors.h"
#include "core/SettingsStore.h"
#include "settings/SettingsRules.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace {
const QList<QByteArray> kTabRoles{"tab",      "title",    "symbol",   "enabled",  "symbolColor",
                                  "titleColor", "dotSymbol", "dotColor", "canToggle"};
const QList<QByteArray> kFolderRoles{"path", "shownPath"};
}  // namespace

SettingsViewModel::SettingsViewModel(Deps deps, SettingsStore *settings, QObject *parent)
    : QObject(parent),
      m_deps(std::move(deps)),
      m_settings(settings),
      m_tabRows(new KeyedRowsModel(kTabRoles, this)),
      m_folderRows(new KeyedRowsModel(kFolderRoles, this)),
      m_updates(new UpdateChecker(m_deps.updates, this)) {
  connect(m_settings, &SettingsStore::tabOrderChanged, this, &SettingsViewModel::refreshTabRows);
  connect(m_settings, &SettingsStore::disabledTabsChanged, this, &SettingsViewModel::refreshTabRows);
  connect(m_settings, &SettingsStore::gitFoldersChanged, this, &SettingsViewModel::refreshFolderRows);
  refreshTabRows();
  refreshFolderRows();
}

SettingsViewModel::~SettingsViewModel() = default;

void SettingsViewModel::reload() {
  QVariantList chips;
  for (TerminalChoice choice : SettingsRules::terminalChoices(m_deps.hasApplication))
    chips.append(QVariantMap{{"value", SettingsTypes::rawValue(choice)}, {"label", SettingsTypes::label(choice)}});
  setTerminalChoices(chips);
  setLoginEnabled(m_deps.loginItemEnabled && m_deps.loginItemEnabled());
  updateToken(std::nullopt);
}

// The tabs section in the stored order, each tab labelled as the panel's tab
// registry labels it (handed over by the root).
void SettingsViewModel::refreshTabRows() {
  const QList<PanelTab> &disabled = m_settings->disabledTabs();
  QList<KeyedRowsModel::Row> rows;
  for (PanelTab tab : m_settings->tabOrder()) {
    const TabLabel info = m_deps.tabLabel ? m_deps.tabLabel(tab) : TabLabel{SettingsTypes::rawValue(tab), {}};
    const bool enabled = !disabled.contains(tab);
    const QString raw = SettingsTypes::rawValue(tab);
    rows.append({raw,
                 {raw, info.title, info.symbol, enabled, SettingsRules::symbolColor(enabled),
                  SettingsRules::titleColor(enabled), SettingsRules::dotSymbol(enabled),
                  SettingsRules::dotColor(enabled), SettingsRules::canToggleTab(tab, disabled)}});
  }
  m_tabRows->setRows(rows);
}

void SettingsViewModel::refreshFolderRows() {
  QList<KeyedRowsModel::Row> rows;
  for (const QString &path : m_settings->gitFolders()) {
    // The store keeps no path twice through addGitFolder; a hand-edited file
    // might, and a row key must be unique.
    if (std::any_of(rows.cbegin(), rows.cend(), [&](const KeyedRowsModel::Row &r) { return r.key == path; }))
      continue;
    rows.append({path, {path, SettingsRules::displayPath(path, m_deps.homePath)}});
  }
  m_folderRows->setRows(rows);
}

void SettingsViewModel::toggleTab(const QString &tab) { m_settings->toggleTab(tab); }

void SettingsViewModel::beginDrag(const QString &tab) {
  if (SettingsTypes::fromRaw<PanelTab>(tab)) setDraggingTab(tab);
}

// Every row the drag enters reorders at once, and each order is stored.
void SettingsViewModel::dragEntered(const QString &tab) {
  const std::optional<PanelTab> dragged = SettingsTypes::fromRaw<PanelTab>(m_draggingTab);
  const std::optional<PanelTab> entered = SettingsTypes::fromRaw<PanelTab>(tab);
  if (!dragged || !entered || *dragged == *entered) return;
  const QList<PanelTab> next = SettingsRules::reorderTabs(m_settings->tabOrder(), *dragged, *entered);
  if (next != m_settings->tabOrder()) m_settings->setTabOrder(next);
}

void SettingsViewModel::endDrag() { setDraggingTab(QString()); }

void SettingsViewModel::addFolder(const QUrl &folder) {
  if (const std::optional<QString> path = SettingsRules::chosenFolder(folder)) m_settings->addGitFolder(*path);
}

void SettingsViewModel::removeFolder(const QString &path) { m_settings->removeGitFolder(path); }

void SettingsViewModel::saveToken(const QString &token) { updateToken(token); }

void SettingsViewModel::clearToken() { updateToken(QString()); }

QCoro::Task<> SettingsViewModel::updateToken(std::optional<QString> token) {
  QPointer<SettingsViewModel> self(this);
  const auto save = m_deps.saveToken;
  const auto read = m_deps.readToken;
  // The token travels from the field to the store and is then dropped; the
  // page keeps only whether one is stored.
  // Made before the co_await: GCC 12 mishandles a lambda's captures inside
  // the awaited expression.
  QFuture<bool> work = QtConcurrent::run(&Executors::io(), [save, read, token] {
    if (token && save) save(*token);
    return read && !read().isEmpty();
  });
  const bool connected = co_await work;
  if (!self) co_return;
  setGithubConnected(connected);
  Q_EMIT tokenChecked();
}

void SettingsViewModel::chooseLogin(bool enabled) {
  if (m_deps.setLoginItemEnabled) m_deps.setLoginItemEnabled(enabled);
  // The real state, so a refused change shows the chip that is true.
  setLoginEnabled(m_deps.loginItemEnabled && m_deps.loginItemEnabled());
}

void SettingsViewModel::quit() {
  if (m_deps.quit) m_deps.quit();
}
