// Claude Code transcripts (JSON Lines) through the usage reader, read from a
// real file as the reader always does: each input is one new transcript.
#include <QDir>
#include <QFile>

#include "FuzzSupport.h"
#include "claude/ClaudeUsageReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const QString home = Fuzz::scratchDir();
  static const QString folder = [] {
    const QString path = home + QStringLiteral("/.claude/projects/-home-dev-app");
    QDir().mkpath(path);
    return path;
  }();
  static ClaudeUsageReader reader({home + QStringLiteral("/.claude")});
  static quint64 serial = 0;

  // A new name each time, the previous file gone: the reader reads this one
  // whole and forgets the last.
  QFile::remove(folder + QStringLiteral("/%1.jsonl").arg(serial));
  Fuzz::writeFile(folder + QStringLiteral("/%1.jsonl").arg(++serial), data, size);

  const ClaudeLocalUsage usage = reader.load().result();
  Fuzz::require(usage.last5h.messageCount <= usage.last7d.messageCount, "five hours lie within seven days");
  Fuzz::require(usage.last7d.messageCount <= qint64(size), "at most one message per line");
  return 0;
}
