#pragma once

#include "core/SettingsTypes.h"

#include <QList>
#include <QString>
#include <QUrl>

// Every tab of the panel in one table: its title, its symbol and the view
// that shows it. The tab strip and the panel's content read it (the settings
// window's tab list will too), so a new tab is one row here plus its view.
struct TabInfo {
  PanelTab tab;
  QString title;   // "Servers"
  QString symbol;  // platform symbol name, drawn through the symbol table
  QString view;    // "Servers/ServersTabView.qml": module folder and file; empty while the tab has none yet
};

namespace TabRegistry {

// One row per tab, in the order the tabs are declared.
const QList<TabInfo> &all();
const TabInfo &info(PanelTab tab);
// The view to load for a tab: its own, or a small empty placeholder. Every
// view takes the panel model as its one required property.
QUrl viewSource(PanelTab tab);

}  // namespace TabRegistry
