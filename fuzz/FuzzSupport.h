#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Shared by the harnesses: the input as Qt bytes, a check that aborts (so
// libFuzzer saves the input) and silence for Qt's warnings, which malformed
// input provokes by the thousand.
namespace Fuzz {

inline QByteArray bytes(const uint8_t *data, size_t size) {
  return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// A private folder for the harnesses that hand a parser a real file, on
// tmpfs when there is one: rewriting a file thousands of times a second on a
// disk file system mostly waits for the disk.
inline QString scratchDir() {
  static QTemporaryDir dir(
      (QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath()) +
      QStringLiteral("/orvane-fuzz-XXXXXX"));
  return dir.path();
}

// Writes the input to path, replacing what was there.
inline void writeFile(const QString &path, const uint8_t *data, size_t size) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
    std::abort();
}

// A broken promise of the parser: report it and crash, so the input is kept.
inline void require(bool condition, const char *what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz: broken promise: %s\n", what);
  std::abort();
}

inline const bool kQuiet = [] {
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
  return true;
}();

}  // namespace Fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
