/*
 * Saves, reads and deletes the GitHub token through Secrets under one fixed service and account.
 * Only a header-usable token ever leaves read().
 */
#include "git/GitHubAuth.h"

#include "platform/Secrets.h"

namespace GitHubAuth {

bool isHeaderSafe(const QString &token) {
  if (token.isEmpty()) return false;
  // Only codes 0x21 to 0x7E pass, so a space, tab, line break or non-ASCII character rejects the
  // token.
  for (QChar c : token)
    if (c.unicode() < 0x21 || c.unicode() > 0x7e) return false;
  return true;
}

bool save(const QString &token) {
  const QString trimmed = token.trimmed();
  if (trimmed.isEmpty()) return clear();
  return Secrets::save(QLatin1String(kService), QLatin1String(kAccount), trimmed,
                       QStringLiteral("Orvane GitHub token"));
}

std::optional<QString> read() {
  const auto token = Secrets::read(QLatin1String(kService), QLatin1String(kAccount));
  if (!token || !isHeaderSafe(*token)) return std::nullopt;
  return token;
}

bool clear() { return Secrets::clear(QLatin1String(kService), QLatin1String(kAccount)); }

}  // namespace GitHubAuth
