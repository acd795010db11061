/*
 * Tests the Linux workspace layer: finding and parsing desktop entries, expanding Exec field
 * codes, choosing terminal argument words, planning launches, starting detached programs, the
 * Terminal and Editor openers, URL and clipboard handling, and wake detection over D-Bus.
 * initTestCase builds a temporary tree with user and system application folders and a recorder
 * shell script. That script appends its working directory and arguments to calls.txt, and
 * recordedCalls reads them back. Each test builds its own LinuxWorkspace from an unconnected bus
 * and the folder list, user folder first, while most data-driven rows call static members
 * directly. Slots run in declaration order and no slot before openWithApplicationStartsTheProgram
 * starts a process, so its log counts start from zero.
 */
#include <QClipboard>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "platform/Openers.h"
#include "platform/Workspace.h"

using Launches = QList<LinuxWorkspace::Launch>;

namespace {

// Bus name, object path and manager interface of logind, shared by the mock's EmitSignal call, the
// spoofed signal and the match rule in wakeFollowsLogind.
const QString kLogin1 = QStringLiteral("org.freedesktop.login1");
const QString kLogin1Path = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");

// A failed QVERIFY here marks the test failed but returns only from this helper, so the calling
// test keeps running.
void writeFile(const QString &path, const QByteArray &content) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(content);
}

// Builds a minimal application entry with extra lines appended after Exec, e.g. entry("T", "rec",
// "Hidden=true\n") gives Type, Name, Exec and Hidden under [Desktop Entry].
QByteArray entry(const QByteArray &name, const QByteArray &exec, const QByteArray &extra = {}) {
  return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n" + extra;
}

}  // namespace

// Counts every PrepareForSleep on the bus, whoever sent it.
class SleepRecorder : public QObject {
  Q_OBJECT
 public:
  // Incremented once per delivered PrepareForSleep, whatever its argument.
  int count = 0;
 public slots:
  void record(bool) { ++count; }
};

// Registered as a QDesktopServices URL handler so tests see, in order, each URL that would have
// been opened instead of starting a real handler.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public slots:
  void handle(const QUrl &url) { urls.append(url); }
};

class TestWorkspace : public QObject {
  Q_OBJECT
  QTemporaryDir m_root;
  // Passed before m_systemApps to every workspace; the user entry winning in applicationLookup
  // depends on that order.
  QString m_userApps;
  QString m_systemApps;
  QString m_recorder;  // a program that logs its working directory and arguments
  // Refers to a connection name that nothing here opens, so the workspaces built with it have no
  // usable bus.
  QDBusConnection m_noBus{QStringLiteral("orvane-no-bus")};

  QString path(const QString &name) const { return m_root.filePath(name); }

  // The lines the recorder wrote: the working directory, then each argument.
  QStringList recordedCalls() const {
    QFile log(path("calls.txt"));
    // A missing log means nothing has started yet, which reads as zero calls.
    if (!log.open(QIODevice::ReadOnly)) return {};
    // SkipEmptyParts drops the empty piece after the final newline, so the list size equals the
    // number of starts.
    return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
  }

 private slots:
  void initTestCase() {
    // Points QStandardPaths at test locations, so the user's real data folders are left alone.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_root.isValid());
    m_userApps = path("user/applications");
    m_systemApps = path("system/applications");
    QVERIFY(QDir().mkpath(m_userApps) && QDir().mkpath(m_systemApps) && QDir().mkpath(path("bin")));

    // One write per call, so concurrent starts do not interleave their lines.
    m_recorder = path("bin/record");
    // printf '%s|' appends a '|' after the directory and after each argument, e.g. directory /h
    // with arguments --new-window and /x gives "/h|--new-window|/x|"; a single >> write adds one
    // whole line per start.
    writeFile(m_recorder,
              "#!/bin/sh\nline=$(printf '%s|' \"$PWD\" \"$@\")\n"
              "printf '%s\\n' \"$line\" >> \"" +
                  path("calls.txt").toUtf8() + "\"\n");
    // Owner-only execute permission is enough for the detached starts, which run as the same user.
    QVERIFY(QFile::setPermissions(m_recorder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The link still records, but its base name makes terminalCommandWords pick "--" in
    // openWithApplicationStartsTheProgram.
    QVERIFY(QFile::link(m_recorder, path("bin/gnome-terminal")));

    const QByteArray rec = m_recorder.toUtf8();
    // VS Code: the user's copy shadows the system's.
    writeFile(m_userApps + "/code.desktop", entry("Code (user)", rec + " --new-window %F"));
    writeFile(m_systemApps + "/code.desktop", entry("Code (system)", rec + " %F"));
    // Terminal: GNOME Terminal hidden by the user, Konsole's program gone, no
    // xterm.desktop, Debian's xterm entry usable.
    writeFile(m_userApps + "/org.gnome.Terminal.desktop", entry("Terminal", rec, "Hidden=true\n"));
    // This system entry is valid, but the same-named user entry marked Hidden=true is expected to
    // shadow it, so it must not be chosen.
    writeFile(m_systemApps + "/org.gnome.Terminal.desktop", entry("Terminal", rec));
    // Valid syntax, but its program does not exist, so lookup must pass over it.
    writeFile(m_systemApps + "/org.kde.konsole.desktop", entry("Konsole", "/nonexistent/konsole"));
    writeFile(m_systemApps + "/debian-xterm.desktop", entry("XTerm", rec));
    // Warp: the entry stays behind after its program was removed.
    writeFile(m_systemApps + "/dev.warp.Warp.desktop",
              entry("Warp", rec + " %U", "TryExec=/nonexistent/warp\n"));
    // A runnable entry under this id exists, yet the lookup row still expects nothing.
    writeFile(m_systemApps + "/com.googlecode.iterm2.desktop", entry("iTerm2", rec));
  }

  void applicationLookup_data() {
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("expectedId");  // empty: not installed
    QTest::addColumn<QString>("expectedName");
    QTest::newRow("user entry shadows the system one") << "com.microsoft.VSCode"
                                                       << "code.desktop"
                                                       << "Code (user)";
    // Expected to end on debian-xterm.desktop after passing over the hidden and unrunnable entries
    // written above.
    QTest::newRow("terminal skips hidden and unrunnable entries") << "com.apple.Terminal"
                                                                  << "debian-xterm.desktop"
                                                                  << "XTerm";
    QTest::newRow("TryExec names a missing program") << "dev.warp.Warp-Stable"
                                                     << ""
                                                     << "";
    QTest::newRow("iTerm2 has no Linux counterpart") << "com.googlecode.iterm2"
                                                     << ""
                                                     << "";
    QTest::newRow("unknown identifier") << "org.example.Nothing"
                                        << ""
                                        << "";
  }
  void applicationLookup() {
    QFETCH(QString, identifier);
    QFETCH(QString, expectedId);
    QFETCH(QString, expectedName);
    // The folder list replaces the system search paths, so only the entries written in
    // initTestCase can be found.
    LinuxWorkspace workspace(m_noBus, {m_userApps, m_systemApps});
    const std::optional<DesktopApp> app = workspace.applicationForIdentifier(identifier);
    QCOMPARE(app.has_value(), !expectedId.isEmpty());
    if (!app) return;
    QCOMPARE(app->id, expectedId);
    QCOMPARE(app->name, expectedName);
    // Proves the match came from the temporary folders, not from an application installed on the
    // machine.
    QVERIFY(app->path.startsWith(m_root.path()));
  }

  void readDesktopEntry_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("exec");
    // In the file these read My\sApp and a\sb; the \s escape is undone into a space.
    QTest::newRow("value escapes undone") << entry("My\\sApp", "/bin/true --title=a\\sb") << true << "My App"
                                          << "/bin/true --title=a b";
    // The localized Name[de], the comment and blank lines, and the keys of the Desktop Action
    // group must not override the main group's Name and Exec.
    QTest::newRow("translated name and other groups ignored")
        << QByteArray(
               "# comment\n[Desktop Entry]\nName[de]=Programm\nName=Program\nType=Application\n"
               "Exec=/bin/true %U\n\n[Desktop Action new]\nName=New\nExec=/bin/false\n")
        << true << "Program"
        << "/bin/true %U";
    // A bare program name is accepted when found on PATH.
    QTest::newRow("program found in PATH") << entry("Sh", "sh -c true") << true << "Sh"
                                           << "sh -c true";
    QTest::newRow("not an application")
        << QByteArray("[Desktop Entry]\nType=Link\nName=Web\nURL=https://example.org\n") << false << ""
        << "";
    QTest::newRow("no Exec") << QByteArray("[Desktop Entry]\nType=Application\nName=X\n") << false << ""
                             << "";
    // An Exec that cannot be split into words makes the whole entry invalid.
    QTest::newRow("unterminated quote") << entry("X", "\"/bin/true") << false << ""
                                        << "";
    QTest::newRow("keys outside the main group")
        << QByteArray("[Other]\nType=Application\nExec=/bin/true\n") << false << ""
        << "";
  }
  void readDesktopEntry() {
    QFETCH(QByteArray, content);
    QFETCH(bool, valid);
    QFETCH(QString, name);
    QFETCH(QString, exec);
    const QString file = path("probe.desktop");
    writeFile(file, content);
    const std::optional<DesktopApp> app = LinuxWorkspace::readDesktopEntry(file, "probe.desktop");
    QCOMPARE(app.has_value(), valid);
    if (!app) return;
    QCOMPARE(app->name, name);
    QCOMPARE(app->exec, exec);
  }

  void expandExec_data() {
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QStringList>("expected");  // empty: malformed
    // The space in the first path shows the difference between %f/%F (plain path) and %u/%U
    // (percent-encoded URL).
    const QList<QUrl> two{QUrl::fromLocalFile("/tmp/a b/x.txt"), QUrl::fromLocalFile("/srv/c")};
    QTest::newRow("%F gives every path")
        << "code --new-window %F" << two << QStringList{"code", "--new-window", "/tmp/a b/x.txt", "/srv/c"};
    QTest::newRow("%U gives encoded URLs")
        << "app %U" << two << QStringList{"app", "file:///tmp/a%20b/x.txt", "file:///srv/c"};
    // The single-file codes take only the first URL; the second is dropped.
    QTest::newRow("%f and %u give the first")
        << "app %f --uri=%u" << two << QStringList{"app", "/tmp/a b/x.txt", "--uri=file:///tmp/a%20b/x.txt"};
    // A non-file URL has no local path, so %f passes the URL text unchanged.
    QTest::newRow("%f with a web address") << "app %f" << QList<QUrl>{QUrl("https://example.org/x?y=1")}
                                           << QStringList{"app", "https://example.org/x?y=1"};
    QTest::newRow("file code without files vanishes") << "app %f %U" << QList<QUrl>{} << QStringList{"app"};
    // %i, %c and %k are removed; a word that shrinks to nothing disappears, while "--name=%c"
    // keeps its "--name=" prefix.
    QTest::newRow("other codes dropped") << "app %i %c %k --name=%c" << two << QStringList{"app", "--name="};
    // %% becomes one %, so "%%f" yields the literal text %f rather than a field code.
    QTest::newRow("%% is a percent sign") << "app 100%% %%f" << two << QStringList{"app", "100%", "%f"};
    // Inside double quotes \" gives " and \$ gives $, so the quoted words keep their spaces and
    // reach the program literally.
    QTest::newRow("quotes and escapes")
        << "\"/opt/My App/app\" \"--title=a \\\"b\\\"\" \"\\$HOME\" x" << QList<QUrl>{}
        << QStringList{"/opt/My App/app", "--title=a \"b\"", "$HOME", "x"};
    QTest::newRow("unterminated quote") << "\"app %F" << two << QStringList{};
    QTest::newRow("blank") << "   " << two << QStringList{};
  }
  void expandExec() {
    QFETCH(QString, exec);
    QFETCH(QList<QUrl>, urls);
    QFETCH(QStringList, expected);
    const std::optional<QStringList> arguments = LinuxWorkspace::expandExec(exec, urls);
    // value_or turns a malformed Exec (nullopt) into an empty list; every well-formed row keeps at
    // least the program, so the two cases never collide.
    QCOMPARE(arguments.value_or(QStringList{}), expected);
  }

  // One row per terminal of the table, and one that is not in it.
  void terminalCommandWords_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("words");
    const QStringList dashE{"-e"};
    QTest::newRow("xterm") << "/usr/bin/xterm" << dashE;
    QTest::newRow("x-terminal-emulator") << "/usr/bin/x-terminal-emulator" << dashE;
    QTest::newRow("konsole") << "konsole" << dashE;
    QTest::newRow("alacritty") << "alacritty" << dashE;
    QTest::newRow("gnome-terminal") << "/usr/bin/gnome-terminal" << QStringList{"--"};
    QTest::newRow("kgx") << "kgx" << QStringList{"--"};
    QTest::newRow("ptyxis") << "ptyxis" << QStringList{"--"};
    QTest::newRow("xfce4-terminal") << "xfce4-terminal" << QStringList{"-x"};
    QTest::newRow("mate-terminal") << "mate-terminal" << QStringList{"-x"};
    QTest::newRow("terminator") << "terminator" << QStringList{"-x"};
    QTest::newRow("wezterm") << "/usr/bin/wezterm" << QStringList{"start", "--"};
    QTest::newRow("kitty") << "kitty" << QStringList{};
    QTest::newRow("foot") << "foot" << QStringList{};
    // A terminal outside the table falls back to -e.
    QTest::newRow("unknown terminal") << "/opt/some/term" << dashE;
  }
  void terminalCommandWords() {
    QFETCH(QString, program);
    QFETCH(QStringList, words);
    QCOMPARE(LinuxWorkspace::terminalCommandWords(program), words);
    // The script always comes last, right after the words.
    const DesktopApp app{"t.desktop", {}, "T", program + " --some-option"};
    const Launches launches =
        LinuxWorkspace::launchesFor(app, {QUrl::fromLocalFile("/tmp/orvane-1.command")}, true);
    QCOMPARE(launches.size(), 1);
    // Exec words first, then the terminal's words, then the script as the last argument.
    const QStringList expected = QStringList{program, "--some-option"} + words + QStringList{"/tmp/orvane-1.command"};
    QCOMPARE(launches[0].arguments, expected);
  }

  void launchesFor_data() {
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<bool>("asTerminalCommand");
    QTest::addColumn<Launches>("expected");
    const QList<QUrl> script{QUrl::fromLocalFile("/tmp/orvane-1.command")};
    // A folder that really exists, so the working-directory row sees an actual directory.
    const QString folder = m_root.path();
    QTest::newRow("terminal runs the script after -e")
        << "xterm" << script << true << Launches{{{"xterm", "-e", "/tmp/orvane-1.command"}, {}}};
    QTest::newRow("gnome-terminal takes it after --")
        << "/usr/bin/gnome-terminal --window" << script << true
        << Launches{{{"/usr/bin/gnome-terminal", "--window", "--", "/tmp/orvane-1.command"}, {}}};
    // The %U code expands to nothing; the script is added after -e rather than through the field
    // code.
    QTest::newRow("terminal field codes are not filled with the script")
        << "konsole %U" << script << true << Launches{{{"konsole", "-e", "/tmp/orvane-1.command"}, {}}};
    // Only a local file can be run as a script, so a web address produces no launch.
    QTest::newRow("a web address is no script")
        << "xterm" << QList<QUrl>{QUrl("https://example.org/run.sh")} << true << Launches{};
    // Opening a terminal on a folder sets the working directory and adds no argument.
    QTest::newRow("terminal opened on a folder starts in it")
        << "konsole" << QList<QUrl>{QUrl::fromLocalFile(folder)} << false << Launches{{{"konsole"}, folder}};
    QTest::newRow("one start per file for %f")
        << "viewer %f" << QList<QUrl>{QUrl::fromLocalFile("/a"), QUrl::fromLocalFile("/b")} << false
        << Launches{{{"viewer", "/a"}, {}}, {{"viewer", "/b"}, {}}};
    QTest::newRow("one start for %F")
        << "code %F" << QList<QUrl>{QUrl::fromLocalFile(folder), QUrl::fromLocalFile("/b")} << false
        << Launches{{{"code", folder, "/b"}, {}}};
    QTest::newRow("malformed Exec starts nothing") << "\"code" << script << false << Launches{};
  }
  void launchesFor() {
    QFETCH(QString, exec);
    QFETCH(QList<QUrl>, urls);
    QFETCH(bool, asTerminalCommand);
    QFETCH(Launches, expected);
    const DesktopApp app{"x.desktop", "/x.desktop", "X", exec};
    const Launches launches = LinuxWorkspace::launchesFor(app, urls, asTerminalCommand);
    // Sizes are compared first so the loop never indexes past the end of expected.
    QCOMPARE(launches.size(), expected.size());
    for (qsizetype i = 0; i < launches.size(); ++i) {
      QCOMPARE(launches[i].arguments, expected[i].arguments);
      QCOMPARE(launches[i].workingDirectory, expected[i].workingDirectory);
    }
  }

  // The real start: a detached process gets the arguments and folder.
  void openWithApplicationStartsTheProgram() {
    LinuxWorkspace workspace(m_noBus, {m_userApps, m_systemApps});
    const std::optional<DesktopApp> code = workspace.applicationForIdentifier("com.microsoft.VSCode");
    QVERIFY(code);
    const QString spaced = path("my file.txt");
    writeFile(spaced, "x");
    // Not a terminal command, so no working directory is chosen; the recorder runs in the home
    // folder and the spaced path stays one argument.
    workspace.openWithApplication({QUrl::fromLocalFile(spaced)}, *code, false);
    // The start is detached and asynchronous, so the log is polled until the line appears.
    QTRY_COMPARE(recordedCalls().size(), 1);
    QCOMPARE(recordedCalls().at(0), QDir::homePath() + "|--new-window|" + spaced + "|");

    // Built by hand because the user's hidden entry keeps lookup away from this terminal.
    const DesktopApp gnomeTerminal{"org.gnome.Terminal.desktop", {}, "Terminal", path("bin/gnome-terminal")};
    const QString script = path("orvane-1.command");
    workspace.openWithApplication({QUrl::fromLocalFile(script)}, gnomeTerminal, true);
    QTRY_COMPARE(recordedCalls().size(), 2);
    // The "--" word comes from the link's name, followed by the script and nothing from Exec.
    QCOMPARE(recordedCalls().at(1), QDir::homePath() + "|--|" + script + "|");
  }

  // The terminal opener prefers the x-terminal-emulator alternative, then the
  // terminal table; either way the shell starts in the folder. The editor
  // opener takes VS Code, else the folder's own handler.
  void openersReachTheirPrograms() {
    // Clears the log so this test's counts start at zero.
    QFile::remove(path("calls.txt"));
    // The apostrophe checks that the folder reaches the programs unchanged as a working directory
    // or argument.
    const QString folder = path("it's a folder");
    QVERIFY(QDir().mkpath(folder));
    // PATH is process-wide, so it is saved here and restored after each group of lookups.
    const QByteArray savedPath = qgetenv("PATH");
    const QString noAlternative = path("empty-bin");
    QVERIFY(QDir().mkpath(noAlternative));
    QVERIFY(QDir().mkpath(path("alt-bin")));
    QVERIFY(QFile::link(m_recorder, path("alt-bin/x-terminal-emulator")));

    LinuxWorkspace workspace(m_noBus, {m_userApps, m_systemApps});
    qputenv("PATH", path("alt-bin").toUtf8());
    // The same workspace answers differently after PATH changes, so defaultTerminal consults PATH
    // at call time; here the alternative on PATH wins.
    QCOMPARE(workspace.defaultTerminal().value_or(DesktopApp{}).id, QStringLiteral("x-terminal-emulator"));
    Terminal::open(workspace, folder);
    QTRY_COMPARE(recordedCalls().size(), 1);
    qputenv("PATH", noAlternative.toUtf8());
    // Without the alternative the entry-based fallback applies and picks the same entry as
    // applicationLookup.
    QCOMPARE(workspace.defaultTerminal().value_or(DesktopApp{}).id, QStringLiteral("debian-xterm.desktop"));
    Terminal::open(workspace, folder);
    QTRY_COMPARE(recordedCalls().size(), 2);
    Editor::open(workspace, folder);
    QTRY_COMPARE(recordedCalls().size(), 3);
    qputenv("PATH", savedPath);
    // Both terminal starts ran in the folder with no arguments; the editor start used
    // code.desktop's Exec, so it ran in home with the folder as its argument.
    QCOMPARE(recordedCalls(), (QStringList{folder + "|", folder + "|",
                                           QDir::homePath() + "|--new-window|" + folder + "|"}));

    // No terminal at all: nothing starts. No editor: the folder's handler.
    LinuxWorkspace bare(m_noBus, {noAlternative});
    qputenv("PATH", noAlternative.toUtf8());
    QVERIFY(!bare.defaultTerminal());
    Terminal::open(bare, folder);
    qputenv("PATH", savedPath);
    UrlCatcher catcher;
    // Catches the fallback so no real file manager opens.
    QDesktopServices::setUrlHandler("file", &catcher, "handle");
    Editor::open(bare, folder);
    QDesktopServices::unsetUrlHandler("file");
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(folder)});
    // Gives a stray start time to append before checking that the bare Terminal::open added no
    // line.
    QTest::qWait(200);
    QCOMPARE(recordedCalls().size(), 3);
  }

  void openUrlPassesValidUrlsToTheirHandler() {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("orvane-test", &catcher, "handle");
    LinuxWorkspace workspace(m_noBus, {m_userApps});
    // An empty URL must not reach any handler; only the valid one is caught.
    workspace.openUrl(QUrl());
    workspace.openUrl(QUrl("orvane-test://host/path"));
    QDesktopServices::unsetUrlHandler("orvane-test");
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl("orvane-test://host/path")});
  }

  void clipboardHoldsExactlyTheText() {
    // setMimeData takes ownership of this object; the HTML format shows that setClipboardText
    // replaces every format, not only the text.
    auto *previous = new QMimeData;
    previous->setHtml("<b>old</b>");
    previous->setText("old");
    QGuiApplication::clipboard()->setMimeData(previous, QClipboard::Clipboard);

    LinuxWorkspace workspace(m_noBus, {m_userApps});
    workspace.setClipboardText("https://abc.ngrok.app");
    const QMimeData *now = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    QCOMPARE(now->text(), QStringLiteral("https://abc.ngrok.app"));
    QVERIFY(!now->hasHtml());
  }

  // logind on a private bus: only its PrepareForSleep(false) means a wake, and
  // a look-alike signal from another client on the bus is not believed.
  void wakeFollowsLogind() {
    // A private bus keeps the test away from the user's session bus; --print-address makes its
    // first output line the address.
    QProcess daemon;
    daemon.start("/usr/bin/dbus-daemon", {"--session", "--nofork", "--print-address"});
    QVERIFY2(daemon.waitForStarted(), "dbus-daemon is missing (Debian package dbus)");
    QVERIFY(daemon.waitForReadyRead(5000));
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();

    QProcess logind;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", address);
    logind.setProcessEnvironment(env);
    logind.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The dbusmock logind template is started on the private bus through DBUS_SESSION_BUS_ADDRESS.
    logind.start("/usr/bin/python3", {"-m", "dbusmock", "--session", "--template", "logind"});
    QVERIFY(logind.waitForStarted());

    {
      // A named connection, so it can be disconnected by name after every copy is gone.
      QDBusConnection bus = QDBusConnection::connectToBus(address, "orvane-wake-test");
      QVERIFY(bus.isConnected());
      // The mock needs time to start and claim the logind name; up to 15 seconds are allowed.
      QTRY_VERIFY2_WITH_TIMEOUT(bus.interface()->isServiceRegistered(kLogin1),
                                "no mock logind (Debian package python3-dbusmock)", 15000);

      LinuxWorkspace workspace(bus, {m_userApps});
      QSignalSpy wakes(&workspace, &Workspace::didWake);
      SleepRecorder seen;
      // The empty service matches any sender, so seen also counts the spoofed signal.
      QVERIFY(bus.connect({}, kLogin1Path, kManager, "PrepareForSleep", &seen, SLOT(record(bool))));

      // Asks the mock, through its EmitSignal method, to send PrepareForSleep with signature b
      // from logind's own connection.
      auto emitFromLogind = [&](bool starting) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(kLogin1, kLogin1Path, "org.freedesktop.DBus.Mock", "EmitSignal");
        call << kManager << QStringLiteral("PrepareForSleep") << QStringLiteral("b")
             << QVariantList{starting};
        const QDBusMessage reply = bus.call(call);
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
      };
      // Going to sleep and then waking should produce one didWake.
      emitFromLogind(true);
      emitFromLogind(false);

      // A second client sends a signal with the same path, interface and member but from a
      // different sender.
      QDBusConnection other = QDBusConnection::connectToBus(address, "orvane-wake-spoof");
      QDBusMessage spoof = QDBusMessage::createSignal(kLogin1Path, kManager, "PrepareForSleep");
      spoof << false;
      QVERIFY(other.send(spoof));

      // Two genuine signals plus the spoof reach seen; waiting for all three means every signal
      // has been delivered.
      QTRY_COMPARE(seen.count, 3);
      QTest::qWait(100);  // let the workspace's copies of the same signals arrive
      // Only logind's PrepareForSleep(false) counts: not the true one, not the spoof.
      QCOMPARE(wakes.count(), 1);
    }
    // Called after the block ends so the QDBusConnection objects inside it are destroyed before
    // the names are dropped.
    QDBusConnection::disconnectFromBus("orvane-wake-spoof");
    QDBusConnection::disconnectFromBus("orvane-wake-test");
    logind.terminate();
    logind.waitForFinished();
    daemon.terminate();
    daemon.waitForFinished();
  }
};

// Creates a GUI application object, which the clipboard test needs.
QTEST_MAIN(TestWorkspace)
#include "tst_workspace.moc"
