#include "claude/ClaudeRecords.h"

#include <limits>

namespace {
// Sums of token counts clamp at the ends of the range; a transcript with
// absurd numbers must not wrap a total into the negative.
qint64 saturatingAdd(qint64 a, qint64 b) {
  qint64 sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}
}  // namespace

qint64 ClaudeUsageWindow::limitTokens() const {
  return saturatingAdd(saturatingAdd(inputTokens, outputTokens), cacheCreationTokens);
}

ClaudeUsageWindow &ClaudeUsageWindow::operator+=(const ClaudeUsageWindow &other) {
  inputTokens = saturatingAdd(inputTokens, other.inputTokens);
  outputTokens = saturatingAdd(outputTokens, other.outputTokens);
  cacheCreationTokens = saturatingAdd(cacheCreationTokens, other.cacheCreationTokens);
  cacheReadTokens = saturatingAdd(cacheReadTokens, other.cacheReadTokens);
  messageCount = saturatingAdd(messageCount, other.messageCount);
  return *this;
}
