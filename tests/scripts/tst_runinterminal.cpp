#include "HostileNames.h"
#include "platform/Workspace.h"
#include "scripts/ScriptsStore.h"
#include "scripts/TerminalRunner.h"
#include "ssh/SSHConfig.h"
#include "ssh/SSHStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotask.h>
#include <csignal>

namespace {
void writeFile(const QString &path, const QByteArray &text, bool executable = false) {
  QVERIFY(QDir().mkpath(QFileInfo(path).path()));
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(text);
  f.close();
  if (executable) QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}
QByteArray readAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
bool alive(qint64 pid) { return QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); }
}  // namespace

// The whole road of a click, for real: the store's action, the generated
// script, a real xterm (found through a desktop entry of a private XDG data
// folder) on a private X display, the login shell of the password database,
// and then npm running a real package.json, or a stand-in ssh on the login
// shell's PATH. Every hostile script name, folder and alias must reach npm or
// ssh as exactly itself, in exactly its folder, and nothing else may run.
class TestRunInTerminal : public QObject {
  Q_OBJECT
  QTemporaryDir m_root;
  QProcess m_xvfb;
  QDBusConnection m_noBus{QStringLiteral("orvane-no-bus")};
  std::unique_ptr<LinuxWorkspace> m_workspace;
  QString m_import;  // ImageMagick's screenshot tool

  QString path(const QString &relative) const { return m_root.filePath(relative); }

  QStringList pwnedFiles() const {
    QStringList found;
    QDirIterator it(m_root.path(), {"PWNED"}, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) found << it.next();
    return found;
  }

  void screenshot(const QString &name) {
    const QString dir = QCoreApplication::applicationDirPath() + "/../e2e-screenshots";
    QDir().mkpath(dir);
    QProcess::execute(m_import, {"-window", "root", dir + "/" + name});
  }

  std::function<void(const QStringList &, const QString &)> runner(TerminalChoice choice) {
    return [this, choice](const QStringList &command, const QString &directory) {
      QVERIFY(TerminalRunner::run(command, directory, choice, *m_workspace));
    };
  }

 private slots:
  void initTestCase() {
    for (const char *tool : {"Xvfb", "xterm", "npm", "import"})
      QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(),
               qPrintable(QString("%1 is missing: run tools/install-deps").arg(tool)));
    const QString xterm = QStandardPaths::findExecutable("xterm");
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    m_import = QStandardPaths::findExecutable("import");

    // A display of our own.
    int n = 150;
    while (QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n)) || QFile::exists(QString("/tmp/.X%1-lock").arg(n))) ++n;
    m_xvfb.start(xvfb, {QString(":%1").arg(n), "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n)), 10'000);
    qputenv("DISPLAY", QString(":%1").arg(n).toUtf8());

    // The user: a home whose login files put the stand-in ssh first on the
    // PATH, a private runtime folder, npm kept off the network.
    const QString bin = path("bin");
    const QByteArray profile = "PATH='" + bin.toUtf8() + "':\"$PATH\"; export PATH\n";
    for (const char *file : {".bash_profile", ".profile", ".zprofile"}) writeFile(path("home/") + file, profile);
    writeFile(path("home/.zshrc"), "");
    writeFile(path("home/.npmrc"), "update-notifier=false\nfund=false\naudit=false\noffline=true\n");
    QVERIFY(QDir().mkpath(path("runtime")));
    QVERIFY(QFile::setPermissions(path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("HOME", path("home").toUtf8());
    qputenv("XDG_RUNTIME_DIR", path("runtime").toUtf8());
    qputenv("NO_UPDATE_NOTIFIER", "1");
    // The system's programs on the PATH, but no x-terminal-emulator
    // alternative in front of the desktop entry below.
    const QString system = path("system-bin");
    QVERIFY(QDir().mkpath(system));
    for (const QString &dir : qEnvironmentVariable("PATH").split(':', Qt::SkipEmptyParts)) {
      for (const QFileInfo &f : QDir(dir).entryInfoList(QDir::Files | QDir::Executable)) {
        if (f.fileName() != "x-terminal-emulator" && !QFileInfo::exists(system + "/" + f.fileName()))
          QFile::link(f.absoluteFilePath(), system + "/" + f.fileName());
      }
    }
    qputenv("PATH", (bin + ":" + system).toUtf8());

    writeFile(bin + "/ssh",
              "#!/bin/sh\n"
              "f=$(/usr/bin/mktemp '" + path("ssh-records").toUtf8() + "/rec.XXXXXX')\n"
              "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$f.args\"\n"
              "pwd > \"$f.cwd\"\n",
              true);
    QVERIFY(QDir().mkpath(path("ssh-records")));

    // xterm through its desktop entry; the wrapper notes each xterm's pid so
    // that every window is closed at the end.
    writeFile(path("term/xterm"),
              "#!/bin/sh\necho $$ >> '" + path("xterm.pids").toUtf8() + "'\nexec '" + xterm.toUtf8() +
                  "' -geometry 100x16 -fa Monospace -fs 10 \"$@\"\n",
              true);
    writeFile(path("apps/xterm.desktop"),
              "[Desktop Entry]\nType=Application\nName=XTerm\nExec=" + path("term/xterm").toUtf8() + "\n");
    m_workspace = std::make_unique<LinuxWorkspace>(m_noBus, QStringList{path("apps")});
    QCOMPARE(m_workspace->defaultTerminal().value_or(DesktopApp{}).id, QString("xterm.desktop"));
  }

  void cleanupTestCase() {
    QList<qint64> pids;
    for (const QByteArray &line : readAll(path("xterm.pids")).split('\n'))
      if (!line.isEmpty()) pids << line.toLongLong();
    for (qint64 pid : pids) ::kill(pid_t(pid), SIGTERM);
    for (qint64 pid : pids) {
      QTRY_VERIFY_WITH_TIMEOUT(!alive(pid), 5'000);
    }
    m_xvfb.terminate();
    m_xvfb.waitForFinished(5'000);
  }

  // Each hostile script in its hostile folder, run by npm from the run tab's action.
  void scriptsRunTheirExactNameInTheirFolder() {
    const QList<HostileName> table = hostileNames();
    const QStringList decoys{"a", "b", "dev", "line", "it", "x", "touch", "help", "-", "$HOME", "*"};
    for (qsizetype i = 0; i < table.size(); ++i) {
      const QString marker = path(QString("markers/%1").arg(i));
      QJsonObject scripts;
      for (const QString &decoy : decoys) scripts.insert(decoy, "touch \"$INIT_CWD/PWNED\"");
      scripts.insert(table[i].name, QString("printf '%s' \"$npm_lifecycle_event\" > '%1.name' && "
                                            "printf '%s' \"$INIT_CWD\" > '%1.cwd'").arg(marker));
      const QString project = path("projects/" + table[i].folder);
      writeFile(project + "/package.json", QJsonDocument(QJsonObject{{"name", "p"}, {"scripts", scripts}}).toJson());
      writeFile(project + "/package-lock.json", "{}");
    }
    QVERIFY(QDir().mkpath(path("markers")));

    ScriptsStore store({.projectFolders = [this] { return QStringList{path("projects")}; },
                        .home = path("home"),
                        .runInTerminal = runner(TerminalChoice::systemDefault)});
    QCoro::waitFor(store.refreshProjects());
    QCOMPARE(store.nodeProjects().size(), table.size());

    for (const HostileName &h : table) store.runScript(path("projects/" + h.folder), h.name);
    for (qsizetype i = 0; i < table.size(); ++i) {
      const QString marker = path(QString("markers/%1").arg(i));
      QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(marker + ".cwd"), table[i].row, 60'000);
      QCOMPARE(QString::fromUtf8(readAll(marker + ".name")), table[i].name);
      QCOMPARE(QString::fromUtf8(readAll(marker + ".cwd")), path("projects/" + table[i].folder));
    }
    QTest::qWait(500);
    QVERIFY2(pwnedFiles().isEmpty(), qPrintable(pwnedFiles().join(", ")));
    screenshot("terminal-script.png");
  }

  // Each hostile alias of ~/.ssh/config (half of them through an Include),
  // from the SSH tab's action, reaches ssh as one argument, never as an option.
  void sshGetsExactlyTheAlias() {
    const QList<HostileName> table = hostileAliases();
    QByteArray config = "Include conf.d/*.conf\n";
    QByteArray included;
    for (qsizetype i = 0; i < table.size(); ++i)
      (i % 2 ? included : config) += "Host " + table[i].name.toUtf8() + "\n  HostName example.invalid\n";
    writeFile(path("home/.ssh/config"), config);
    writeFile(path("home/.ssh/conf.d/more.conf"), included);

    SSHStore store({.readHosts = [home = path("home")] { return SSHConfig::hosts(home); },
                    .home = path("home"),
                    .runInTerminal = runner(TerminalChoice::terminal),
                    .openInEditor = {}});
    QCoro::waitFor(store.reloadHosts());
    QCOMPARE(store.sshHosts().size(), table.size());

    QList<QByteArray> expected;
    for (const HostileName &h : table) {
      store.connectTo(h.name);
      QByteArray args = h.name.startsWith('-') ? QByteArray("--", 3) : QByteArray();
      expected << args + h.name.toUtf8() + '\0';
    }
    QDir records(path("ssh-records"));
    QTRY_COMPARE_WITH_TIMEOUT(records.entryList({"*.cwd"}).size(), table.size(), 60'000);
    QTest::qWait(300);
    QList<QByteArray> recorded;
    for (const QString &f : records.entryList({"*.args"})) recorded << readAll(records.filePath(f));
    for (const QString &f : records.entryList({"*.cwd"}))
      QCOMPARE(readAll(records.filePath(f)), path("home").toUtf8() + "\n");
    std::sort(recorded.begin(), recorded.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(recorded, expected);
    QVERIFY2(pwnedFiles().isEmpty(), qPrintable(pwnedFiles().join(", ")));
    screenshot("terminal-ssh.png");
  }
};

QTEST_GUILESS_MAIN(TestRunInTerminal)
#include "tst_runinterminal.moc"
