#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

#include "platform/Autostart.h"

namespace {
const QString kProgram = QStringLiteral("/opt/orvane/bin/orvane");

QByteArray readAll(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}  // namespace

class TestAutostart : public QObject {
  Q_OBJECT

 private slots:
  // What an entry's text says about this program.
  void enables_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    const QString head = QStringLiteral("[Desktop Entry]\nType=Application\nName=Orvane\n");
    QTest::newRow("ours") << head + "Exec=/opt/orvane/bin/orvane\n" << true;
    QTest::newRow("ours, quoted, with an argument") << head + "Exec=\"/opt/orvane/bin/orvane\" --x\n" << true;
    QTest::newRow("Hidden=true") << head + "Exec=/opt/orvane/bin/orvane\nHidden=true\n" << false;
    QTest::newRow("Hidden=false") << head + "Exec=/opt/orvane/bin/orvane\nHidden=false\n" << true;
    QTest::newRow("switched off in GNOME")
        << head + "Exec=/opt/orvane/bin/orvane\nX-GNOME-Autostart-enabled=false\n" << false;
    QTest::newRow("another program's Exec") << head + "Exec=/usr/bin/other\n" << false;
    QTest::newRow("a program of the same name elsewhere") << head + "Exec=/usr/bin/orvane\n" << false;
    QTest::newRow("no Exec") << head << false;
    QTest::newRow("unterminated quote") << head + "Exec=\"/opt/orvane/bin/orvane\n" << false;
    QTest::newRow("Exec in another group")
        << QStringLiteral("[Desktop Entry]\nType=Application\n[Desktop Action x]\nExec=/opt/orvane/bin/orvane\n")
        << false;
    QTest::newRow("empty file") << QString() << false;
  }
  void enables() {
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    QCOMPARE(Autostart::enables(text, kProgram), enabled);
  }

  // The written Exec starts exactly the program, whatever its path holds.
  void execWordRoundTrips_data() {
    QTest::addColumn<QString>("program");
    QTest::newRow("plain") << QStringLiteral("/usr/bin/orvane");
    QTest::newRow("blank") << QStringLiteral("/home/a b/orvane");
    QTest::newRow("reserved characters") << QStringLiteral("/tmp/$x `y` \"q\" 'r' #(1)&;|*?~<>/orvane");
    QTest::newRow("percent") << QStringLiteral("/tmp/100%/orvane");
    QTest::newRow("backslash") << QStringLiteral("/tmp/back\\slash/orvane");
  }
  void execWordRoundTrips() {
    QFETCH(QString, program);
    QVERIFY2(Autostart::enables(Autostart::entryText(program), program), qPrintable(Autostart::entryText(program)));
    QVERIFY(!Autostart::enables(Autostart::entryText(program), program + QStringLiteral("2")));
  }

  // Enabling writes a valid entry that starts this program; disabling removes it.
  void enableThenDisable() {
    QTemporaryDir config;
    const Autostart autostart(config.path(), kProgram);
    QCOMPARE(autostart.entryPath(), config.path() + "/autostart/orvane.desktop");
    QVERIFY(!autostart.isEnabled());

    autostart.setEnabled(true);
    QVERIFY(autostart.isEnabled());
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    QVERIFY2(!validator.isEmpty(), "desktop-file-validate is missing (tools/install-deps)");
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(validator, {autostart.entryPath()});
    QVERIFY(validate.waitForFinished(10'000));
    QVERIFY2(validate.exitCode() == 0 && validate.readAll().trimmed().isEmpty(), readAll(autostart.entryPath()));

    // Enabling twice leaves the one entry as it was.
    const QByteArray first = readAll(autostart.entryPath());
    autostart.setEnabled(true);
    QCOMPARE(readAll(autostart.entryPath()), first);

    autostart.setEnabled(false);
    QVERIFY(!QFile::exists(autostart.entryPath()));
    QVERIFY(!autostart.isEnabled());
    autostart.setEnabled(false);  // nothing to remove: silent
  }

  // The entry starts the program that writes it: an installed copy names its
  // place in the prefix, a build-tree run names itself, even with another
  // "orvane" earlier on PATH.
  void namesTheRunningProgram() {
    QTemporaryDir bin;
    QFile other(bin.path() + "/orvane");
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("#!/bin/sh\n");
    other.close();
    QVERIFY(other.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toLocal8Bit() + ':' + path);
    const Autostart autostart = Autostart::forThisProgram();
    qputenv("PATH", path);
    QCOMPARE(autostart.program(), QCoreApplication::applicationFilePath());
    QVERIFY(QFileInfo(autostart.program()).isAbsolute());
  }

  // Another program's entry under our name is not ours: enabling replaces it.
  void enableReplacesAForeignEntry() {
    QTemporaryDir config;
    const Autostart autostart(config.path(), kProgram);
    QVERIFY(QDir().mkpath(config.path() + "/autostart"));
    QFile foreign(autostart.entryPath());
    QVERIFY(foreign.open(QIODevice::WriteOnly));
    foreign.write("[Desktop Entry]\nType=Application\nName=X\nExec=/usr/bin/other\n");
    foreign.close();
    QVERIFY(!autostart.isEnabled());
    autostart.setEnabled(true);
    QVERIFY(autostart.isEnabled());
  }

  // A folder that cannot be written logs the line and changes nothing. (The
  // tests may run as root, whom a read-only mode does not stop; a file where
  // the folder should be, or a folder where the entry should be, stops anyone.)
  void failuresLogOneLine() {
    QTemporaryDir config;
    const Autostart autostart(config.path(), kProgram);
    QFile blocker(config.path() + "/autostart");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^LoginItem: no se pudo registrar — .+"));
    autostart.setEnabled(true);
    QVERIFY(!autostart.isEnabled());

    QVERIFY(QFile::remove(blocker.fileName()));
    QVERIFY(QDir().mkpath(autostart.entryPath() + "/inside"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^LoginItem: no se pudo registrar — .+"));
    autostart.setEnabled(true);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^LoginItem: no se pudo quitar — .+"));
    autostart.setEnabled(false);
    QVERIFY(!autostart.isEnabled());
  }

  // Without root, a read-only autostart folder refuses the write the same way.
  void readOnlyFolder() {
    if (geteuid() == 0) QSKIP("root writes into read-only folders; failuresLogOneLine covers the failure");
    QTemporaryDir config;
    const Autostart autostart(config.path(), kProgram);
    QVERIFY(QDir().mkpath(config.path() + "/autostart"));
    QFile::setPermissions(config.path() + "/autostart", QFile::ReadOwner | QFile::ExeOwner);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^LoginItem: no se pudo registrar — .+"));
    autostart.setEnabled(true);
    QVERIFY(!autostart.isEnabled());
    QFile::setPermissions(config.path() + "/autostart", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
};

QTEST_GUILESS_MAIN(TestAutostart)
#include "tst_autostart.moc"
