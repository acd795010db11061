// Claude Code's credentials document (file or Secret Service item).
#include "FuzzSupport.h"
#include "claude/ClaudeCredentials.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::optional<ClaudeCreds> creds =
      ClaudeCredentials::extract(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
  if (!creds) return 0;
  // The token goes into a request header as it is.
  Fuzz::require(!creds->accessToken.isEmpty(), "a token is never empty");
  for (QChar c : creds->accessToken)
    Fuzz::require(c.unicode() > 0x20 && c.unicode() < 0x7f, "a token is printable ASCII without blanks");
  if (creds->expiresAt) Fuzz::require(creds->expiresAt->isValid(), "an expiry is a valid moment");
  return 0;
}
