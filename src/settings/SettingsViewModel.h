#pragma once

#include "core/KeyedRowsModel.h"
#include "core/ObservableField.h"
#include "core/SettingsTypes.h"
#include "settings/UpdateChecker.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

class SettingsStore;

// How a tab is labelled in the tabs section: its title and symbol name.
struct TabLabel {
  QString title;
  QString symbol;
};

// What the settings page shows beyond the settings store and the theme: the
// tab rows and the folder rows with their texts and colours, the terminals
// that are installed, whether a GitHub token is stored, whether Orvane starts
// at login, the update checks, and the drag of a tab row. Every change is
// applied at once; there is no Apply step.
class SettingsViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by the settings window")
  Q_PROPERTY(KeyedRowsModel *tabRows READ tabRows CONSTANT)
  Q_PROPERTY(KeyedRowsModel *folderRows READ folderRows CONSTANT)
  Q_PROPERTY(UpdateChecker *updates READ updates CONSTANT)
  // Where the folder chooser opens.
  Q_PROPERTY(QUrl homeUrl READ homeUrl CONSTANT)

  // The terminal chips as {value, label}: default, then the installed ones.
  ORV_FIELD(QVariantList, terminalChoices, setTerminalChoices);
  ORV_FIELD(bool, githubConnected, setGithubConnected) = false;
  ORV_FIELD(bool, loginEnabled, setLoginEnabled) = false;
  // The tab whose row is being dragged (its raw value), or empty.
  ORV_FIELD(QString, draggingTab, setDraggingTab);

 public:
  // The seams. Defaults touch nothing: no token, no login item, no terminal
  // installed, nothing opened, no quit.
  struct Deps {
    // The GitHub token store. Both may block (the secret service); they run
    // on the I/O pool. readToken gives an empty string when none is stored;
    // saveToken with an empty string removes it.
    std::function<QString()> readToken;
    std::function<void(const QString &)> saveToken;
    // The login item.
    std::function<bool()> loginItemEnabled;
    std::function<void(bool)> setLoginItemEnabled;
    // Whether the application behind a bundle identifier is installed.
    std::function<bool(const QString &identifier)> hasApplication;
    // Ends the program.
    std::function<void()> quit;
    // The title and symbol of a tab (the panel's tab registry); absent: the
    // raw value, no symbol.
    std::function<TabLabel(PanelTab)> tabLabel;
    // The home folder, shown as "~" in the folder rows.
    QString homePath;
    UpdateChecker::Deps updates;
  };

  SettingsViewModel(Deps deps, SettingsStore *settings, QObject *parent = nullptr);
  ~SettingsViewModel() override;

  KeyedRowsModel *tabRows() const { return m_tabRows; }
  KeyedRowsModel *folderRows() const { return m_folderRows; }
  UpdateChecker *updates() const { return m_updates; }
  QUrl homeUrl() const { return QUrl::fromLocalFile(m_deps.homePath); }

  // Re-reads what the page shows from outside the program: the installed
  // terminals, the login item and whether a token is stored (each time the
  // window opens).
  Q_INVOKABLE void reload();

  // Tabs: the dot, and dragging a row over the others.
  Q_INVOKABLE void toggleTab(const QString &tab);
  Q_INVOKABLE void beginDrag(const QString &tab);
  Q_INVOKABLE void dragEntered(const QString &tab);
  Q_INVOKABLE void endDrag();

  // Project folders: the chooser's pick, and a row's remove button.
  Q_INVOKABLE void addFolder(const QUrl &folder);
  Q_INVOKABLE void removeFolder(const QString &path);

  // The GitHub token: Save stores the text (and the page re-reads whether a
  // token is stored); Clear removes it.
  Q_INVOKABLE void saveToken(const QString &token);
  Q_INVOKABLE void clearToken();
  // The startup chips.
  Q_INVOKABLE void chooseLogin(bool enabled);
  Q_INVOKABLE void quit();


 Q_SIGNALS:
  // After each read of whether a token is stored (on reload, Save and Clear).
  void tokenChecked();

 private:
  void refreshTabRows();
  void refreshFolderRows();
  // Stores the token (unless nothing is given), then re-reads whether one is
  // stored; both off the GUI thread.
  QCoro::Task<> updateToken(std::optional<QString> token);

  Deps m_deps;
  SettingsStore *m_settings;
  KeyedRowsModel *m_tabRows;
  KeyedRowsModel *m_folderRows;
  UpdateChecker *m_updates;
};
