// The body of the usage endpoint's 200 answer.
#include "FuzzSupport.h"
#include "claude/ClaudeUsageAPI.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray body = Fuzz::bytes(data, size);
  const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'750'000'000'000, Qt::UTC);
  const ClaudeFetchResult result = ClaudeUsageAPI::mapResponse(200, body, now);
  Fuzz::require(result.usage.has_value() != result.error.has_value(), "a reading or an error, never both");
  Fuzz::require(result.usage == ClaudeUsageAPI::parseUsage(body, now), "the 200 answer is the parsed body");
  if (result.usage) Fuzz::require(result.usage->updatedAt == now, "stamped with the time of the answer");
  return 0;
}
