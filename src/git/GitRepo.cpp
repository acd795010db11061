/*
 * Derives a repository's display names from its path and prints the whole record for debugging.
 */
#include "git/GitRepo.h"

#include <QDebug>

namespace {
// The path without trailing slashes (the root stays "/").
QString trimmed(const QString &path) {
  QString p = path;
  while (p.size() > 1 && p.endsWith(u'/')) p.chop(1);
  return p;
}
}  // namespace

QString GitRepo::name() const {
  const QString p = trimmed(path);
  // The text after the last slash: "/a/b" gives "b", and "/" gives an empty name.
  return p.mid(p.lastIndexOf(u'/') + 1);
}

QString GitRepo::parentName() const {
  const QString p = trimmed(path);
  const qsizetype slash = p.lastIndexOf(u'/');
  // A path directly under the root, or one with no slash, has no parent name: "/a" gives empty,
  // while "/a/b" gives "a".
  if (slash <= 0) return {};
  const QString parent = p.left(slash);
  return parent.mid(parent.lastIndexOf(u'/') + 1);
}

QDebug operator<<(QDebug debug, const GitRepo &r) {
  QDebugStateSaver saver(debug);
  // Unset optional fields print as "-".
  debug.nospace() << "GitRepo(" << r.path << ", " << r.branch << ", dirty " << r.dirtyCount << ", +" << r.ahead
                  << " -" << r.behind << ", " << r.lastCommit.value_or("-") << ", "
                  << r.lastCommitMessage.value_or("-") << ", " << r.lastCommitHash.value_or("-")
                  << (r.isActive ? ", active" : "") << ", " << r.githubSlug.value_or("-") << ")";
  return debug;
}
