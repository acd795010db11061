#pragma once

#include "git/GitScanner.h"

// The straightforward way to read a repository: one git process per figure
// (branch, status, ahead/behind, latest commit, origin; the top folder of a
// server's directory too), every pass. GitScanner gives the same records from
// one process per repository in steady state; this path is kept as the
// reference it is checked and benchmarked against.
namespace GitPlainScanner {

std::optional<GitRepo> status(const QString &path, bool active, const GitRunner &git);
QList<GitRepo> scanSync(const QStringList &serverCwds, const QStringList &folders, const QString &home,
                        const GitRunner &git);

}  // namespace GitPlainScanner
