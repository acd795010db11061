#pragma once

#include <QDateTime>
#include <QDir>
#include <QFuture>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>

#include "claude/ClaudeRecords.h"

// Sums the token counts of Claude Code's transcripts (JSON Lines under
// `.claude/projects`) over the last five hours and seven days. Remembers per
// file how far it has read and what it found, so a pass reads only what was
// appended since the last one.
//
// All reading happens on the reader's own single thread: passes queue up and
// never overlap, and the per-file state needs no lock. Nothing of it is
// written to disk; the first pass of a process reads every recent file whole.
class ClaudeUsageReader {
 public:
  // Called on the reader's thread, once per pass: must be thread-safe.
  using WallClock = std::function<QDateTime()>;

  static constexpr qint64 kChunkBytes = 256 * 1024;
  static constexpr qint64 kFiveHoursMs = 5LL * 3600 * 1000;
  static constexpr qint64 kSevenDaysMs = 7LL * 24 * 3600 * 1000;

  explicit ClaudeUsageReader(QString home = QDir::homePath(), WallClock now = {});
  // Stops a pass in flight at its next file or chunk and waits for it.
  ~ClaudeUsageReader();
  ClaudeUsageReader(const ClaudeUsageReader &) = delete;
  ClaudeUsageReader &operator=(const ClaudeUsageReader &) = delete;

  // Queues one pass on the reader's thread. Never fails: unreadable folders,
  // files and lines simply count nothing.
  QFuture<ClaudeLocalUsage> load();

 private:
  struct State;
  ClaudeLocalUsage runPass();

  const QString m_home;
  WallClock m_now;
  std::unique_ptr<State> m_state;
  std::atomic<bool> m_closing{false};
  QThreadPool m_executor;  // last: destroyed (and drained) before the state
};
