#pragma once

#include <QByteArrayView>
#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "claude/ClaudeRecords.h"

// Finds the login that Claude Code stored: its credentials file and the
// Secret Service items it (or a keyring bridge) left. Read only, never written.
// Every call blocks on files and D-Bus and keeps nothing between calls: run it
// off the main thread.
namespace ClaudeCredentials {

// The service name of Claude Code's items; suffixed variants begin with it.
inline constexpr char kServiceBase[] = "Claude Code-credentials";

// Every candidate, the one that stays valid longest. `home` holds `.claude/`.
std::optional<ClaudeCreds> read(const QString &home = QDir::homePath());

// The steps of read(), each empty on any failure.
std::optional<ClaudeCreds> extract(QByteArrayView document);
std::optional<ClaudeCreds> fromFile(const QString &home);
QStringList secretServices();            // the base name first, then suffixed ones
QList<ClaudeCreds> fromSecretService();  // one candidate per service at most

// The ranking: the latest expiry wins; an absent expiry counts as the distant
// past; on a tie the earlier candidate stays.
std::optional<ClaudeCreds> pickLongestLived(const QList<ClaudeCreds> &candidates);

}  // namespace ClaudeCredentials
