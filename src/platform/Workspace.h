#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

// An installed application, found through its desktop entry.
struct DesktopApp {
  QString id;    // desktop file id, such as "code.desktop"
  QString path;  // absolute path of the .desktop file
  QString name;  // the untranslated Name
  QString exec;  // the Exec line with the file's escapes undone; field codes still in it

  bool operator==(const DesktopApp &) const = default;
};

// The desktop services the program hands work to: opening things, finding an
// application, the clipboard and the wake-up signal. Callers never learn
// whether an open worked; a failure is simply nothing happening.
class Workspace : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // Opens a web address or file URL with its default handler. An empty or
  // malformed URL is not opened.
  virtual void openUrl(const QUrl &url) = 0;
  // The application behind a bundle identifier such as "com.microsoft.VSCode",
  // or nothing when it is not installed (the caller then falls back).
  virtual std::optional<DesktopApp> applicationForIdentifier(const QString &identifier) const = 0;
  // Starts the application on the URLs. With asTerminalCommand the application
  // is a terminal and urls[0] an executable script that it runs as its command.
  virtual void openWithApplication(const QList<QUrl> &urls, const DesktopApp &app,
                                   bool asTerminalCommand) = 0;
  // Starts the application with no file, its working folder set to folder: a
  // terminal opened there.
  virtual void startInFolder(const DesktopApp &app, const QString &folder) = 0;
  // The desktop's default terminal: the Debian x-terminal-emulator alternative
  // when it is on the PATH, else the first installed terminal of the table
  // behind "com.apple.Terminal". Nothing when there is no terminal at all.
  virtual std::optional<DesktopApp> defaultTerminal() const = 0;
  // The clipboard holds exactly this text afterwards.
  virtual void setClipboardText(const QString &text) = 0;

 Q_SIGNALS:
  // Once after each resume from suspend.
  void didWake();
};

// The freedesktop implementation: xdg-open through QDesktopServices, desktop
// entries in the XDG data dirs, logind's PrepareForSleep and QClipboard.
class LinuxWorkspace : public Workspace {
  Q_OBJECT
 public:
  // One start of a detached process.
  struct Launch {
    QStringList arguments;     // the program first
    QString workingDirectory;  // empty: the user's home

    bool operator==(const Launch &) const = default;
  };

  // systemBus carries logind's signals; applicationDirs are searched in order
  // for desktop entries (empty: the XDG applications dirs, the user's first).
  explicit LinuxWorkspace(QDBusConnection systemBus = QDBusConnection::systemBus(),
                          QStringList applicationDirs = {}, QObject *parent = nullptr);

  void openUrl(const QUrl &url) override;
  std::optional<DesktopApp> applicationForIdentifier(const QString &identifier) const override;
  void openWithApplication(const QList<QUrl> &urls, const DesktopApp &app, bool asTerminalCommand) override;
  void startInFolder(const DesktopApp &app, const QString &folder) override;
  std::optional<DesktopApp> defaultTerminal() const override;
  void setClipboardText(const QString &text) override;

  // The words a terminal program takes before the program it should run
  // ("-e" for xterm, "--" for gnome-terminal, none for kitty).
  static QStringList terminalCommandWords(const QString &program);
  // Desktop ids that stand for a bundle identifier, most preferred first.
  static QStringList desktopIdsFor(const QString &identifier);
  // The entry at path, when it is an application that can run here: not
  // Hidden, with an Exec whose program (and TryExec, if any) can be found.
  static std::optional<DesktopApp> readDesktopEntry(const QString &path, const QString &id);
  // The keys of an entry's [Desktop Entry] group with their escapes undone
  // (\s \n \t \r \\); the first occurrence of a key wins.
  static QHash<QString, QString> desktopEntryKeys(const QString &text);
  // The Exec line as arguments, field codes expanded: %f and %u the first URL
  // (as a local path or as a URL), %F and %U all of them as separate arguments,
  // %% a percent sign; every other code is dropped. Nothing for a malformed line.
  static std::optional<QStringList> expandExec(const QString &exec, const QList<QUrl> &urls);
  // The processes to start for openWithApplication.
  static QList<Launch> launchesFor(const DesktopApp &app, const QList<QUrl> &urls, bool asTerminalCommand);
  // The process to start for startInFolder; nothing for a malformed Exec.
  static std::optional<Launch> launchInFolder(const DesktopApp &app, const QString &folder);

 private Q_SLOTS:
  void onPrepareForSleep(bool starting);

 private:
  QStringList searchDirs() const;

  QStringList m_applicationDirs;
};
