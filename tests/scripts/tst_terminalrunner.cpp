#include "HostileNames.h"
#include "platform/Workspace.h"
#include "scripts/TerminalRunner.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {
QByteArray readAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void writeExecutable(const QString &path, const QByteArray &text) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(text);
  f.close();
  QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}
int modeOf(const QString &path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// A workspace that finds only the applications it is given and records what it opens.
class FakeWorkspace : public Workspace {
 public:
  QHash<QString, DesktopApp> apps;
  std::optional<DesktopApp> defaultApp;
  QList<std::pair<QList<QUrl>, DesktopApp>> opened;
  void openUrl(const QUrl &) override {}
  std::optional<DesktopApp> applicationForIdentifier(const QString &id) const override {
    return apps.contains(id) ? std::optional<DesktopApp>(apps.value(id)) : std::nullopt;
  }
  void openWithApplication(const QList<QUrl> &urls, const DesktopApp &app, bool asTerminalCommand) override {
    QVERIFY(asTerminalCommand);
    opened.append({urls, app});
  }
  void startInFolder(const DesktopApp &, const QString &) override {}
  std::optional<DesktopApp> defaultTerminal() const override { return defaultApp; }
  void setClipboardText(const QString &) override {}
};
}  // namespace

// The generated script: its lines, its folder and file, the shells it runs
// in, and what real shells make of it with hostile words and folders.
class TestTerminalRunner : public QObject {
  Q_OBJECT
  QTemporaryDir m_tmp;

 private slots:
  void theScriptsLines() {
    const TerminalRunner::Shells bash{"/bin/bash", "/bin/bash"};
    const QString text = TerminalRunner::scriptText({"npm", "run", "dev"}, "/tmp/it's", bash).value();
    QCOMPARE(text.split('\n'), (QStringList{
                                   "#!/bin/bash -il",
                                   "cd '/tmp/it'\\''s' || exec '/bin/bash' -i",
                                   "printf '%s\\n\\n' '\u25B6 npm run dev'",
                                   "npm run dev",
                                   "exec '/bin/bash' -i",
                               }));
    // Words that need it are quoted; a NUL cannot be carried at all.
    QCOMPARE(TerminalRunner::quoteWord("dev:watch"), QString("dev:watch"));
    QCOMPARE(TerminalRunner::quoteWord("=ls"), QString("'=ls'"));  // zsh would expand =ls to a path
    QCOMPARE(TerminalRunner::quoteWord(""), QString("''"));
    QVERIFY(!TerminalRunner::scriptText({"npm", "run", QString("a") + QChar(0)}, "/tmp", bash));
    QVERIFY(!TerminalRunner::scriptText({"npm"}, QString("/tmp/") + QChar(0), bash));
  }

  void shellsFor_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("interpreter");
    QTest::addColumn<QString>("hold");
    const QString fish = m_tmp.filePath("fish");
    const QString nologin = m_tmp.filePath("nologin");
    const QString blank = m_tmp.filePath("my shell");
    QTest::newRow("bash runs it") << "/bin/bash" << "/bin/bash" << "/bin/bash";
    QTest::newRow("sh runs it") << "/bin/sh" << "/bin/sh" << "/bin/sh";
    QTest::newRow("fish gets the window, sh the script") << fish << "/bin/sh" << fish;
    QTest::newRow("nologin") << nologin << "/bin/sh" << "/bin/sh";
    QTest::newRow("no shell") << "" << "/bin/sh" << "/bin/sh";
    QTest::newRow("missing shell") << "/nonexistent/zsh" << "/bin/sh" << "/bin/sh";
    QTest::newRow("relative path") << "bash" << "/bin/sh" << "/bin/sh";
    QTest::newRow("a blank in the path") << blank << "/bin/sh" << "/bin/sh";
  }
  void shellsFor() {
    for (const char *name : {"fish", "nologin", "my shell"}) writeExecutable(m_tmp.filePath(name), "#!/bin/sh\n");
    QFETCH(QString, login);
    QFETCH(QString, interpreter);
    QFETCH(QString, hold);
    QCOMPARE(TerminalRunner::shellsFor(login), (TerminalRunner::Shells{interpreter, hold}));
  }

  // $XDG_RUNTIME_DIR/orvane is made private; a folder of someone else's or a
  // link in its place is refused; without the variable a private folder is made.
  void theScriptFolder() {
    QString error;
    const QString runtime = m_tmp.filePath("runtime");
    QVERIFY(QDir().mkpath(runtime));
    QCOMPARE(TerminalRunner::scriptFolder(runtime, &error).value_or(""), runtime + "/orvane");
    QCOMPARE(modeOf(runtime + "/orvane"), 0700);
    QVERIFY(QFile::setPermissions(runtime + "/orvane", QFile::Permissions(0x7777)));
    QVERIFY(TerminalRunner::scriptFolder(runtime, &error));
    QCOMPARE(modeOf(runtime + "/orvane"), 0700);

    const QString linked = m_tmp.filePath("linked");
    QVERIFY(QDir().mkpath(linked));
    QVERIFY(QFile::link(m_tmp.filePath("runtime"), linked + "/orvane"));
    QVERIFY(!TerminalRunner::scriptFolder(linked, &error));
    QVERIFY(error.contains("not a folder of this user"));

    const std::optional<QString> own = TerminalRunner::scriptFolder({}, &error);
    QVERIFY(own && own->startsWith(QDir::tempPath() + "/orvane-"));
    QCOMPARE(modeOf(*own), 0700);
    QCOMPARE(TerminalRunner::scriptFolder({}, &error), own);  // once per process
  }

  void eachRunWritesANewExecutableScript() {
    QString error;
    const QString folder = m_tmp.filePath("scripts");
    QVERIFY(QDir().mkpath(folder));
    const QString a = TerminalRunner::writeScript("#!/bin/sh -il\n", folder, &error).value_or("");
    const QString b = TerminalRunner::writeScript("#!/bin/sh -il\n", folder, &error).value_or("");
    QVERIFY(!a.isEmpty() && !b.isEmpty() && a != b);
    QVERIFY(QFileInfo(a).fileName().startsWith("orvane-") && a.endsWith(".command"));
    QCOMPARE(modeOf(a), 0755);
    QCOMPARE(readAll(a), QByteArray("#!/bin/sh -il\n"));
    // A folder that cannot take it: nothing written, the reason given.
    QVERIFY(!TerminalRunner::writeScript("x", m_tmp.filePath("missing"), &error));
    QVERIFY(!error.isEmpty());
  }

  // Which terminal each choice opens: the chosen one when installed, else the default.
  void theTerminalOfEachChoice() {
    FakeWorkspace ws;
    const DesktopApp xterm{"xterm.desktop", {}, "XTerm", "xterm"};
    const DesktopApp konsole{"org.kde.konsole.desktop", {}, "Konsole", "konsole"};
    const DesktopApp warp{"dev.warp.Warp.desktop", {}, "Warp", "warp-terminal"};
    ws.defaultApp = xterm;
    ws.apps.insert("com.apple.Terminal", konsole);
    QCOMPARE(TerminalRunner::terminalFor(TerminalChoice::systemDefault, ws)->id, xterm.id);
    QCOMPARE(TerminalRunner::terminalFor(TerminalChoice::terminal, ws)->id, konsole.id);
    QCOMPARE(TerminalRunner::terminalFor(TerminalChoice::warp, ws)->id, xterm.id);
    QCOMPARE(TerminalRunner::terminalFor(TerminalChoice::iterm, ws)->id, xterm.id);
    ws.apps.insert("dev.warp.Warp-Stable", warp);
    QCOMPARE(TerminalRunner::terminalFor(TerminalChoice::warp, ws)->id, warp.id);

    // run() hands the written script to it; with no terminal at all it says so.
    qputenv("XDG_RUNTIME_DIR", m_tmp.path().toUtf8());
    const std::optional<QString> script = TerminalRunner::run({"ssh", "web"}, "/", TerminalChoice::warp, ws);
    QVERIFY(script && QFileInfo(*script).isExecutable());
    QCOMPARE(ws.opened.size(), 1);
    QCOMPARE(ws.opened[0].first, QList<QUrl>{QUrl::fromLocalFile(*script)});
    QCOMPARE(ws.opened[0].second.id, warp.id);
    FakeWorkspace none;
    QTest::ignoreMessage(QtWarningMsg, "[Orvane] TerminalRunner failed: no terminal application is installed");
    TerminalRunner::run({"ssh", "web"}, "/", TerminalChoice::systemDefault, none);
    QVERIFY(none.opened.isEmpty());
  }

  // The script in each POSIX shell present, with every hostile word and
  // folder: the banner is the text itself and one empty line, the command gets
  // exactly its words, in exactly the folder, and nothing else runs.
  void realShellsRunTheExactWords_data() {
    QTest::addColumn<QString>("shell");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    // zsh comes with tools/install-deps.
    for (const QString &shell : QStringList{"/bin/bash", "/bin/dash", "/usr/bin/zsh"}) {
      for (const HostileName &h : hostileNames())
        QTest::addRow("%s: %s", qPrintable(shell), h.row) << shell << h.name << h.folder;
    }
  }
  void realShellsRunTheExactWords() {
    QFETCH(QString, shell);
    QFETCH(QString, name);
    QFETCH(QString, folder);
    QTemporaryDir root;
    const QString home = root.filePath("home");
    const QString project = root.filePath("projects/" + folder);
    QVERIFY(QDir().mkpath(home) && QDir().mkpath(project));
    QFile(home + "/.zshrc").open(QIODevice::WriteOnly);  // no first-run wizard
    // Prints its arguments NUL-separated, then its folder.
    const QString recorder = root.filePath("record");
    writeExecutable(recorder, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$RECORD\"\npwd > \"$RECORD.cwd\"\n");
    const QString script = root.filePath("run.command");
    const QStringList words{recorder, "run", name};
    writeExecutable(script, TerminalRunner::scriptText(words, project, {shell, "/bin/true"})->toUtf8());

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("ENV", "");  // dash reads nothing at start
    env.insert("RECORD", root.filePath("args"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(home);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(script, {});
    QVERIFY(p.waitForFinished(10'000));
    const QByteArray out = p.readAllStandardOutput();
    QVERIFY2(out.startsWith(("\u25B6 " + words.join(' ') + "\n\n").toUtf8()), out.constData());
    QCOMPARE(readAll(root.filePath("args")), (QString("run") + QChar(0) + name + QChar(0)).toUtf8());
    QCOMPARE(QString::fromUtf8(readAll(root.filePath("args.cwd"))).chopped(1), project);
    // Nothing ran a payload anywhere.
    QStringList pwned;
    QDirIterator it(root.path(), {"PWNED"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) pwned << it.next();
    QVERIFY2(pwned.isEmpty(), qPrintable(pwned.join(", ")));
  }

  // A folder that is gone: the shell's own error after the cd line, the
  // command never runs, and the window's shell takes over.
  void aMissingFolderStopsAfterCd() {
    QTemporaryDir root;
    const QString script = root.filePath("run.command");
    const QString marker = root.filePath("ran");
    const QString hold = root.filePath("hold");
    writeExecutable(hold, ("#!/bin/sh\ntouch '" + root.filePath("held") + "'\n").toUtf8());
    writeExecutable(script, TerminalRunner::scriptText({"touch", marker}, root.filePath("gone"), {"/bin/bash", hold})->toUtf8());
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(script, {});
    QVERIFY(p.waitForFinished(10'000));
    QVERIFY2(p.readAllStandardError().contains("No such file or directory"), "the shell's own error");
    QVERIFY(!QFile::exists(marker));
    QVERIFY(QFile::exists(root.filePath("held")));
  }
};

QTEST_GUILESS_MAIN(TestTerminalRunner)
#include "tst_terminalrunner.moc"
