/*
 * Holds the pure tab-list rules, a QML model that applies them to the live settings, and static
 * helpers that format tabs. PanelTabsModel recomputes the visible list on each read from the
 * store's order and disabled set. It keeps its selection on a visible tab by re-checking whenever
 * the disabled set or the store changes. PanelFormat maps raw tab strings to registry titles,
 * symbols and views, and to palette names.
 */
#include "shell/PanelTabs.h"

#include "core/SettingsStore.h"
#include "ui/brand/BrandLogos.h"
#include "shell/TabRegistry.h"

QList<PanelTab> PanelTabs::visibleTabs(const QList<PanelTab> &order, const QList<PanelTab> &disabled) {
  QList<PanelTab> out;
  // The result follows order: a disabled tab missing from order changes nothing, and a tab listed
  // twice in order appears twice.
  for (PanelTab t : order)
    if (!disabled.contains(t)) out.append(t);
  return out;
}

PanelTab PanelTabs::ensureValidTab(PanelTab selected, const QList<PanelTab> &visible) {
  if (visible.contains(selected)) return selected;
  // E.g. with order [servers, git], disabled [servers] and servers selected, the result is git;
  // with every tab disabled it is servers, though hidden.
  return visible.isEmpty() ? PanelTab::servers : visible.first();
}

PanelTabsModel::PanelTabsModel(QObject *parent) : QObject(parent) { setSettings(&SettingsStore::shared()); }

void PanelTabsModel::setSettings(SettingsStore *settings) {
  // Drops every connection from the previous store to this model, so switching stores leaves no
  // stale signal behind.
  if (m_settings) disconnect(m_settings, nullptr, this, nullptr);
  m_settings = settings;
  // A reorder only renotifies the list; the selection is re-checked when the disabled set changes.
  connect(settings, &SettingsStore::tabOrderChanged, this, &PanelTabsModel::visibleTabsChanged);
  connect(settings, &SettingsStore::disabledTabsChanged, this, [this] {
    Q_EMIT visibleTabsChanged();
    ensureValidTab();
  });
  Q_EMIT visibleTabsChanged();
  ensureValidTab();
}

QStringList PanelTabsModel::visibleTabs() const {
  return SettingsTypes::rawValues(PanelTabs::visibleTabs(m_settings->tabOrder(), m_settings->disabledTabs()));
}

void PanelTabsModel::setSelectedTab(const QString &raw) {
  const auto tab = SettingsTypes::fromRaw<PanelTab>(raw);
  // An unknown raw string, or the tab already selected, changes nothing and emits nothing.
  if (!tab || *tab == m_selected) return;
  m_selected = *tab;
  Q_EMIT selectedTabChanged();
}

void PanelTabsModel::ensureValidTab() {
  const PanelTab valid = PanelTabs::ensureValidTab(
      m_selected, PanelTabs::visibleTabs(m_settings->tabOrder(), m_settings->disabledTabs()));
  if (valid == m_selected) return;
  m_selected = valid;
  Q_EMIT selectedTabChanged();
}

QString PanelFormat::title(const QString &tab) {
  const auto t = SettingsTypes::fromRaw<PanelTab>(tab);
  return t ? TabRegistry::info(*t).title : QString();
}

QString PanelFormat::symbol(const QString &tab) {
  const auto t = SettingsTypes::fromRaw<PanelTab>(tab);
  return t ? TabRegistry::info(*t).symbol : QString();
}

QUrl PanelFormat::viewSource(const QString &tab) {
  // An unknown raw string falls back to the servers view, where title and symbol return an empty
  // string instead.
  return TabRegistry::viewSource(SettingsTypes::fromRaw<PanelTab>(tab).value_or(PanelTab::servers));
}

QString PanelFormat::logoPath(const QString &tab) {
  if (tab == u"claude") return BrandLogos::claudeMark();
  if (tab == u"git") return BrandLogos::byID(QStringLiteral("git")).value_or(QString());
  return {};
}

QString PanelFormat::buttonColor(bool selected, bool hovered) {
  return selected ? QStringLiteral("fg") : hovered ? QStringLiteral("dim") : QStringLiteral("comment");
}

QString PanelFormat::keepAwakeSymbol(bool active) {
  return active ? QStringLiteral("cup.and.saucer.fill") : QStringLiteral("cup.and.saucer");
}

QString PanelFormat::keepAwakeColor(bool active) { return active ? QStringLiteral("accent") : QStringLiteral("dim"); }
