#pragma once

#include <QByteArrayView>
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

// Every candidate, the one that stays valid longest. `folders` are Claude
// Code's data folders (ClaudeFolders::resolve), tried in order for the file.
std::optional<ClaudeCreds> read(const QStringList &folders);

// The steps of read(), each empty on any failure.
std::optional<ClaudeCreds> extract(QByteArrayView document);
// The first file that yields a login: in each folder in turn,
// ".credentials.json" and then "credentials.json".
std::optional<ClaudeCreds> fromFile(const QStringList &folders);
QStringList secretServices();            // the base name first, then suffixed ones
QList<ClaudeCreds> fromSecretService();  // one candidate per service at most

// The ranking: the latest expiry wins; an absent expiry counts as the distant
// past; on a tie the earlier candidate stays.
std::optional<ClaudeCreds> pickLongestLived(const QList<ClaudeCreds> &candidates);

}  // namespace ClaudeCredentials
