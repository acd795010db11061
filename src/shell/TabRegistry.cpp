/*
 * Holds the panel's tab table in one list built on first use, and answers lookups against it. info
 * scans the list for a tab's row. viewSource turns that row's view into a resource URL under
 * qrc:/Orvane/, or uses the placeholder view when the row has none.
 */
#include "shell/TabRegistry.h"

const QList<TabInfo> &TabRegistry::all() {
  // A function-local static is built once, so the reference returned by all() stays valid for the
  // life of the process.
  static const QList<TabInfo> tabs{
      {PanelTab::servers, QStringLiteral("Servers"), QStringLiteral("server.rack"), QStringLiteral("Servers/ServersTabView.qml")},
      {PanelTab::run, QStringLiteral("Run"), QStringLiteral("play.fill"), QStringLiteral("Scripts/RunTabView.qml")},
      {PanelTab::network, QStringLiteral("Network"), QStringLiteral("wifi"), QStringLiteral("Network/NetworkTabView.qml")},
      {PanelTab::claude, QStringLiteral("Claude"), QStringLiteral("sparkles"), QStringLiteral("Claude/ClaudeTabView.qml")},
      {PanelTab::git, QStringLiteral("Git"), QStringLiteral("arrow.triangle.branch"), QStringLiteral("Git/GitTabView.qml")},
      {PanelTab::ssh, QStringLiteral("SSH"), QStringLiteral("terminal.fill"), QStringLiteral("Ssh/SSHTabView.qml")},
      {PanelTab::focus, QStringLiteral("Focus"), QStringLiteral("timer"), QStringLiteral("Focus/FocusTabView.qml")},
  };
  return tabs;
}

const TabInfo &TabRegistry::info(PanelTab tab) {
  for (const TabInfo &t : all())
    if (t.tab == tab) return t;
  return all().first();  // unreachable: every tab has a row (a test holds it)
}

QUrl TabRegistry::viewSource(PanelTab tab) {
  const QString &view = info(tab).view;
  // For example, the Git row gives qrc:/Orvane/Git/GitTabView.qml.
  return QUrl(QStringLiteral("qrc:/Orvane/") + (view.isEmpty() ? QStringLiteral("Shell/PlaceholderTabView.qml") : view));
}
