#include "core/Shell.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

namespace {
// Gone, or a zombie waiting for whoever adopted it.
bool isRunning(int pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray text = stat.readAll();
  const qsizetype close = text.lastIndexOf(')');
  return close >= 0 && text.size() > close + 2 && text[close + 2] != 'Z';
}
}  // namespace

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

  // A command past its time-out ends with its whole process group and gives
  // the failure result; one whose child finished in time keeps its answer
  // even when a helper it started holds the output open.
  void timeout_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");
    QTest::newRow("never ends") << "echo $$ > \"$1\"; sleep 1000 & echo $! >> \"$1\"; wait" << "";
    QTest::newRow("closes its output, hangs on")
        << "echo $$ > \"$1\"; exec >&-; sleep 1000 & echo $! >> \"$1\"; wait" << "";
    QTest::newRow("helper holds the output") << "echo $$ > \"$1\"; sleep 1000 & echo $! >> \"$1\"; echo hi" << "hi\n";
  }
  void timeout() {
    QFETCH(QString, script);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString pids = dir.filePath("pids");
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(Shell::runFor("/bin/sh", {"-c", script, "sh", pids}, std::chrono::milliseconds(500)), expected);
    QVERIFY2(clock.elapsed() >= 450 && clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QFile f(pids);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> started = f.readAll().trimmed().split('\n');
    QCOMPARE(started.size(), 2);
    for (const QByteArray &pid : started) QTRY_VERIFY2(!isRunning(pid.toInt()), pid.constData());
  }

  void kill() {
    QVERIFY(!Shell::kill(999999, "0"));  // no such process
    QVERIFY(Shell::kill(::getpid(), "0"));
  }
};

QTEST_GUILESS_MAIN(TestShell)
#include "tst_shell.moc"
