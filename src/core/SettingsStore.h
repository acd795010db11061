#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QStringList>
#include <memory>

#include "core/SettingsTypes.h"

class QJSEngine;
class QQmlEngine;
class QSettings;

// The user's preferences, kept in an INI file and written through on every
// assignment (there is no save step). Views observe it like the panel model:
// each field notifies only when its value really changes, but its key is
// rewritten on every assignment, which also replaces an unreadable stored value.
//
// QML sees the choices as their raw value strings ("claude", "warp") and the
// tab lists as string lists; C++ uses the typed accessors. A raw value from QML
// that names no case is ignored.
//
// Stored forms (keys "orvane.<field>" in the [General] group):
// - choices: the raw value string, matched case-sensitively on load;
// - lists: written as a variant list. QSettings writes a one-element string
//   list as a bare string, which would read back as "not a list"; a variant
//   list of one is written in its typed form instead, so every list reads back
//   as a list and a plain string can still be told apart (and ignored);
// - keepAwakeAuto: a bool, which INI keeps as the text "true" or "false". Only
//   those two texts count as a stored boolean; any other value ("yes", "1",
//   a list) is not a boolean and loads as true, the default.
class SettingsStore : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

  Q_PROPERTY(QStringList gitFolders READ gitFolders WRITE setGitFolders NOTIFY gitFoldersChanged)
  Q_PROPERTY(QString compactMode READ compactModeRaw WRITE setCompactModeRaw NOTIFY compactModeChanged)
  Q_PROPERTY(QString terminalApp READ terminalAppRaw WRITE setTerminalAppRaw NOTIFY terminalAppChanged)
  Q_PROPERTY(bool keepAwakeAuto READ keepAwakeAuto WRITE setKeepAwakeAuto NOTIFY keepAwakeAutoChanged)
  Q_PROPERTY(
      QStringList disabledTabs READ disabledTabsRaw WRITE setDisabledTabsRaw NOTIFY disabledTabsChanged)
  Q_PROPERTY(QStringList tabOrder READ tabOrderRaw WRITE setTabOrderRaw NOTIFY tabOrderChanged)
  Q_PROPERTY(
      QString secondEarStyle READ secondEarStyleRaw WRITE setSecondEarStyleRaw NOTIFY secondEarStyleChanged)
  Q_PROPERTY(
      QString secondEarSide READ secondEarSideRaw WRITE setSecondEarSideRaw NOTIFY secondEarSideChanged)
  Q_PROPERTY(QString displayMode READ displayModeRaw WRITE setDisplayModeRaw NOTIFY displayModeChanged)

 public:
  // The process-wide store on the user's configuration file, loaded on first use.
  static SettingsStore &shared();
  static SettingsStore *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);
  // $XDG_CONFIG_HOME/orvane/orvane.ini
  static QString defaultFilePath();

  // Loads every field from the INI file at iniPath (missing file: defaults).
  explicit SettingsStore(const QString &iniPath, QObject *parent = nullptr);
  ~SettingsStore() override;

  const QStringList &gitFolders() const { return m_gitFolders; }
  CompactMode compactMode() const { return m_compactMode; }
  TerminalChoice terminalApp() const { return m_terminalApp; }
  bool keepAwakeAuto() const { return m_keepAwakeAuto; }
  // In declaration order, without repeats.
  const QList<PanelTab> &disabledTabs() const { return m_disabledTabs; }
  // Names every tab exactly once.
  const QList<PanelTab> &tabOrder() const { return m_tabOrder; }
  SecondEarStyle secondEarStyle() const { return m_secondEarStyle; }
  SecondEarSide secondEarSide() const { return m_secondEarSide; }
  NotchDisplayMode displayMode() const { return m_displayMode; }
  bool isTabDisabled(PanelTab tab) const { return m_disabledTabs.contains(tab); }

  void setGitFolders(const QStringList &folders);
  void setCompactMode(CompactMode mode);
  void setTerminalApp(TerminalChoice choice);
  void setKeepAwakeAuto(bool on);
  // Refused (no change, no write) when it would disable every tab.
  void setDisabledTabs(const QList<PanelTab> &tabs);
  // Repeats are dropped and tabs the list does not name are appended in the
  // default order, so the tab bar always has every tab once.
  void setTabOrder(const QList<PanelTab> &order);
  void setSecondEarStyle(SecondEarStyle style);
  void setSecondEarSide(SecondEarSide side);
  void setDisplayMode(NotchDisplayMode mode);

  // Enables a disabled tab, else disables it unless it is the last enabled one.
  void toggleTab(PanelTab tab);
  Q_INVOKABLE void toggleTab(const QString &tabRaw);
  // Appends the path unless the list already holds that exact string.
  Q_INVOKABLE void addGitFolder(const QString &path);
  // Removes every entry equal to the path; the rest keep their order.
  Q_INVOKABLE void removeGitFolder(const QString &path);

  // QML faces of the typed fields.
  QString compactModeRaw() const { return rawValue(m_compactMode); }
  QString terminalAppRaw() const { return rawValue(m_terminalApp); }
  QStringList disabledTabsRaw() const { return SettingsTypes::rawValues(m_disabledTabs); }
  QStringList tabOrderRaw() const { return SettingsTypes::rawValues(m_tabOrder); }
  QString secondEarStyleRaw() const { return rawValue(m_secondEarStyle); }
  QString secondEarSideRaw() const { return rawValue(m_secondEarSide); }
  QString displayModeRaw() const { return rawValue(m_displayMode); }
  void setCompactModeRaw(const QString &raw);
  void setTerminalAppRaw(const QString &raw);
  void setDisabledTabsRaw(const QStringList &raws);
  void setTabOrderRaw(const QStringList &raws);
  void setSecondEarStyleRaw(const QString &raw);
  void setSecondEarSideRaw(const QString &raw);
  void setDisplayModeRaw(const QString &raw);

 Q_SIGNALS:
  void gitFoldersChanged();
  void compactModeChanged();
  void terminalAppChanged();
  void keepAwakeAutoChanged();
  void disabledTabsChanged();
  void tabOrderChanged();
  void secondEarStyleChanged();
  void secondEarSideChanged();
  void displayModeChanged();

 private:
  void load();
  template <class T>
  void assign(T &field, const T &value, const char *key, void (SettingsStore::*changed)());
  void write(const char *key, const QVariant &stored);

  std::unique_ptr<QSettings> m_settings;
  QStringList m_gitFolders;
  CompactMode m_compactMode = CompactMode::servers;
  TerminalChoice m_terminalApp = TerminalChoice::systemDefault;
  bool m_keepAwakeAuto = true;
  QList<PanelTab> m_disabledTabs;
  QList<PanelTab> m_tabOrder;
  SecondEarStyle m_secondEarStyle = SecondEarStyle::badge;
  SecondEarSide m_secondEarSide = SecondEarSide::left;
  NotchDisplayMode m_displayMode = NotchDisplayMode::builtin;
};
