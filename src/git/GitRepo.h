#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

// One repository as the git tab shows it. Plain value, identified by `path`;
// equal when every field is equal.
struct GitRepo {
  QString path;    // top folder of the working tree
  QString branch;  // "HEAD" for a detached head
  int dirtyCount = 0;  // changed, staged and untracked paths
  int ahead = 0;       // commits not on the upstream (0 without one)
  int behind = 0;      // upstream commits not here (0 without one)
  std::optional<QString> lastCommit;         // age in short form, e.g. "3h"
  std::optional<QString> lastCommitMessage;  // subject line
  std::optional<QString> lastCommitHash;     // abbreviated
  bool isActive = false;                     // a running dev server's folder lies inside
  std::optional<QString> githubSlug;         // "owner/name" of the origin remote on GitHub

  // Dirty, ahead or behind.
  bool needsAttention() const { return dirtyCount > 0 || ahead > 0 || behind > 0; }
  QString name() const;        // last path component
  QString parentName() const;  // the parent folder's last component; empty for "/"

  bool operator==(const GitRepo &) const = default;
};
Q_DECLARE_METATYPE(GitRepo)

QDebug operator<<(QDebug debug, const GitRepo &repo);
