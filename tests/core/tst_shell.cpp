#include "core/Shell.h"

#include <QTest>
#include <unistd.h>

class TestShell : public QObject {
  Q_OBJECT
 private slots:
  void run_data() {
    QTest::addColumn<QString>("exe");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected");
    QTest::newRow("prints") << "/bin/echo" << QStringList{"hello"} << "hello\n";
    QTest::newRow("missing executable") << "/nonexistent/tool" << QStringList{} << "";
    QTest::newRow("no PATH search") << "echo" << QStringList{"x"} << "";
    QTest::newRow("fails but prints")
        << "/bin/sh" << QStringList{"-c", "echo partial; exit 3"} << "partial\n";
    QTest::newRow("stderr only") << "/bin/sh" << QStringList{"-c", "echo oops >&2"} << "";
    QTest::newRow("invalid utf-8") << "/usr/bin/printf" << QStringList{"\\377\\376"} << "";
  }
  void run() {
    QFETCH(QString, exe);
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    QCOMPARE(Shell::run(exe, args), expected);
  }

  // A child that writes far more to stderr than a pipe buffer holds must not block.
  void run_chattyStderrDoesNotBlock() {
    QString out = Shell::run("/bin/sh", {"-c", "head -c 4000000 /dev/zero >&2; echo done"});
    QCOMPARE(out, QStringLiteral("done\n"));
  }

  void kill() {
    QVERIFY(!Shell::kill(999999, "0"));  // no such process
    QVERIFY(Shell::kill(::getpid(), "0"));
  }
};

QTEST_GUILESS_MAIN(TestShell)
#include "tst_shell.moc"
