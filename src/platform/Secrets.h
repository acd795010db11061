#pragma once

#include <QString>
#include <optional>

// Items of the Secret Service (the desktop's keyring) addressed by two
// attributes, `service` and `account`. Every call blocks on D-Bus, so callers
// run it on the io pool. Failures are quiet: a read finds nothing, a write or
// a clear reports false. Secrets are never logged.
namespace Secrets {

std::optional<QString> read(const QString &service, const QString &account);
// Replaces the item (every earlier one with the same attributes goes first).
bool save(const QString &service, const QString &account, const QString &secret, const QString &label);
// Removes every item with these attributes; true when none is left.
bool clear(const QString &service, const QString &account);

}  // namespace Secrets
