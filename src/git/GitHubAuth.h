#pragma once

#include <QString>
#include <optional>

// The user's GitHub personal access token, kept in the Secret Service as the
// item of service "Orvane-GitHubToken" and account "github-pat". It lives in
// the keyring, in memory and in request headers, nowhere else. Every call
// blocks on D-Bus: run it on the io pool.
namespace GitHubAuth {

inline constexpr char kService[] = "Orvane-GitHubToken";
inline constexpr char kAccount[] = "github-pat";

// Replaces the stored token; a blank one (after trimming white space and
// line breaks) only deletes it. False when the keyring refused.
bool save(const QString &token);
// The stored token; nothing when there is none, it is empty, or it holds a
// character that cannot go into a request header.
std::optional<QString> read();
bool clear();

// A token that can go into a request header as is: printable ASCII, no blank.
bool isHeaderSafe(const QString &token);

}  // namespace GitHubAuth
