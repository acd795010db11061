#pragma once

// Real git repositories in a temporary folder, made with the git command the
// scanner runs. Commits get fixed authors and chosen dates.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace GitFixture {

// A home and config of our own: no user or system git config can change
// what the scans see.
inline void isolate(const QString &home) {
  qputenv("HOME", home.toLocal8Bit());
  qputenv("GIT_CONFIG_NOSYSTEM", "1");
  qputenv("GIT_CONFIG_GLOBAL", QFile::encodeName(home + QStringLiteral("/.gitconfig")));
  qputenv("GIT_AUTHOR_NAME", "Test");
  qputenv("GIT_AUTHOR_EMAIL", "test@example.invalid");
  qputenv("GIT_COMMITTER_NAME", "Test");
  qputenv("GIT_COMMITTER_EMAIL", "test@example.invalid");
  qunsetenv("GIT_DIR");
  qunsetenv("GIT_WORK_TREE");
  qputenv("LC_ALL", "C");
}

// Runs git in `dir`; its output, or a null string when it failed.
inline QString git(const QString &dir, const QStringList &args, qint64 commitSecs = 0) {
  QProcess p;
  p.setWorkingDirectory(dir);
  if (commitSecs > 0) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString date = QStringLiteral("@%1 +0000").arg(commitSecs);
    env.insert(QStringLiteral("GIT_COMMITTER_DATE"), date);
    env.insert(QStringLiteral("GIT_AUTHOR_DATE"), date);
    p.setProcessEnvironment(env);
  }
  p.start(QStringLiteral("/usr/bin/git"), args);
  p.waitForFinished(30000);
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    qWarning("git %s failed in %s: %s", qPrintable(args.join(u' ')), qPrintable(dir), p.readAllStandardError().constData());
    return {};
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}

inline void write(const QString &file, const QByteArray &content) {
  QDir().mkpath(QFileInfo(file).absolutePath());
  QFile f(file);
  f.open(QIODevice::WriteOnly | QIODevice::Truncate);
  f.write(content);
}

inline QString init(const QString &dir, const QString &branch = QStringLiteral("main")) {
  QDir().mkpath(dir);
  git(dir, {"init", "-q", "-b", branch});
  return dir;
}

// A commit of one file, at `secsAgo` before now (0: now).
inline void commit(const QString &dir, const QString &message, qint64 secsAgo = 0, const QString &file = QStringLiteral("f.txt")) {
  write(dir + u'/' + file, (message + QStringLiteral("\n")).toUtf8() + QByteArray::number(QDateTime::currentMSecsSinceEpoch()));
  git(dir, {"add", "-A"});
  const qint64 when = secsAgo > 0 ? QDateTime::currentSecsSinceEpoch() - secsAgo : 0;
  git(dir, {"commit", "-q", "-m", message}, when);
}

}  // namespace GitFixture
