#pragma once

#include <QDateTime>
#include <QFuture>
#include <QStringList>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>

#include "claude/ClaudeRecords.h"

// Sums the token counts of Claude Code's transcripts (JSON Lines under the
// `projects` folder of each of Claude Code's data folders) over the last five
// hours and seven days. Remembers per file how far it has read and what it
// found, so a pass reads only what was appended since the last one; a file
// that was rewritten rather than appended to is read again from its start.
// A file reached through several paths (links, overlapping folders) counts
// once.
//
// All reading happens on the reader's own single thread: passes queue up and
// never overlap, and the per-file state needs no lock. Nothing of it is
// written to disk; the first pass of a process reads every recent file whole.
class ClaudeUsageReader {
 public:
  // Called on the reader's thread, once per pass: must be thread-safe.
  using WallClock = std::function<QDateTime()>;

  static constexpr qint64 kChunkBytes = 256 * 1024;
  // A line longer than this is not a usage record (a reply is bounded by the
  // model's output limit, far below it): it is skipped up to its line feed
  // without being held in memory.
  static constexpr qint64 kMaxLineBytes = 8 << 20;
  // How much of a file's start, and of the bytes just before where reading
  // stopped, is compared on each pass to tell an append from a rewrite.
  static constexpr qint64 kFingerprintBytes = 4096;
  static constexpr qint64 kFiveHoursMs = 5LL * 3600 * 1000;
  static constexpr qint64 kSevenDaysMs = 7LL * 24 * 3600 * 1000;

  // `folders`: Claude Code's data folders (ClaudeFolders::resolve); each one
  // that holds `projects/` is read.
  explicit ClaudeUsageReader(QStringList folders, WallClock now = {});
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

  const QStringList m_folders;
  WallClock m_now;
  std::unique_ptr<State> m_state;
  std::atomic<bool> m_closing{false};
  QThreadPool m_executor;  // last: destroyed (and drained) before the state
};
