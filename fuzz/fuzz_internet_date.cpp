// The RFC 3339 dates of transcripts and of the usage endpoint.
#include <string_view>

#include "FuzzSupport.h"
#include "claude/ClaudeTime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  using ClaudeTime::Fraction;
  // Each text is read twice: once where a fractional second must be present and once where it may
  // be absent.
  const std::optional<qint64> strict = ClaudeTime::parseInternetDateMs(text, Fraction::required);
  const std::optional<qint64> loose = ClaudeTime::parseInternetDateMs(text, Fraction::optional);
  if (strict) Fuzz::require(loose == strict, "a date with a fraction reads the same either way");
  if (loose) {
    // The QDateTime reader must accept whatever the millisecond reader accepts and land on the
    // same milliseconds since the epoch.
    const std::optional<QDateTime> date = ClaudeTime::parseInternetDate(text, Fraction::optional);
    Fuzz::require(date && date->toMSecsSinceEpoch() == *loose, "the QDateTime holds the same moment");
  }
  return 0;
}
