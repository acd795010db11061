#pragma once

#include "core/SettingsTypes.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class SettingsStore;

namespace PanelTabs {
// The saved order minus the tabs switched off.
QList<PanelTab> visibleTabs(const QList<PanelTab> &order, const QList<PanelTab> &disabled);
// The selected tab when visible; else the first visible; else servers.
PanelTab ensureValidTab(PanelTab selected, const QList<PanelTab> &visible);
}  // namespace PanelTabs

// The tab strip of one panel: which tabs show, which one is selected, and how
// each is labelled. Follows the settings live; the selection lives as long as
// the window (it survives collapsing).
class PanelTabsModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QStringList visibleTabs READ visibleTabs NOTIFY visibleTabsChanged)
  Q_PROPERTY(QString selectedTab READ selectedTab WRITE setSelectedTab NOTIFY selectedTabChanged)
 public:
  explicit PanelTabsModel(QObject *parent = nullptr);
  // For tests: a store other than the shared one.
  void setSettings(SettingsStore *settings);

  QStringList visibleTabs() const;
  QString selectedTab() const { return SettingsTypes::rawValue(m_selected); }
  void setSelectedTab(const QString &raw);
  Q_INVOKABLE void ensureValidTab();

 Q_SIGNALS:
  void visibleTabsChanged();
  void selectedTabChanged();

 private:
  SettingsStore *m_settings = nullptr;
  PanelTab m_selected = PanelTab::servers;
};

// How a tab button and the panel's buttons look, for QML.
class PanelFormat : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  Q_INVOKABLE static QString title(const QString &tab);       // "Servers"
  Q_INVOKABLE static QString symbol(const QString &tab);      // "server.rack"
  // The view of a tab's content, from the tab registry.
  Q_INVOKABLE static QUrl viewSource(const QString &tab);
  // Path data of the mark drawn in place of the symbol: the blocky Claude
  // mark for claude, the git logo for git; empty for the rest (and for git
  // when its logo is missing, which then shows its branch symbol).
  Q_INVOKABLE static QString logoPath(const QString &tab);
  // Text and icon colour of a tab button (palette field).
  Q_INVOKABLE static QString buttonColor(bool selected, bool hovered);
  // The keep-awake button: a full cup in accent while active, an empty one in dim.
  Q_INVOKABLE static QString keepAwakeSymbol(bool active);
  Q_INVOKABLE static QString keepAwakeColor(bool active);

};
