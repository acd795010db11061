#pragma once

#include "git/CIRun.h"
#include "git/GitRepo.h"

#include <QList>
#include <QString>
#include <optional>

// Every text, colour, visibility and filter of the git tab, as pure
// functions. Colours are palette field names.
namespace GitRules {

// The repositories whose folder name, parent folder name or branch contains
// the filter (case ignored), in order; all of them for an empty filter. The
// filter is used as typed.
QList<GitRepo> filtered(const QList<GitRepo> &repos, const QString &filter);
// The field shows from five repositories on, or while it holds text.
bool showsFilter(int repoCount, const QString &filter);
QString noMatchText(const QString &filter);

QString parentPrefix(const GitRepo &repo);  // "parent/", or empty directly under "/"
QString dotColor(const GitRepo &repo);      // green while a server runs in it
double dotOpacity(const GitRepo &repo);

struct Badge {
  QString symbol;
  QString color;
  bool operator==(const Badge &) const = default;
};
Badge badge(CIRun::State state);
// "CI #42 · failure", "Deploy · running", "CI · —"
QString headline(const CIRun &run);

// One item of the status line: a symbol, a text, a colour.
struct StatusItem {
  QString symbol;
  QString text;
  QString color;
  bool operator==(const StatusItem &) const = default;
};
QList<StatusItem> statusLine(const GitRepo &repo);

// The detail lines: the CI hint for a GitHub repository without a run, the
// commit line (when there is a message) and the sync line.
QString ciHint(const GitRepo &repo, bool hasRun);
QString commitText(const GitRepo &repo);
QString syncText(const GitRepo &repo);

// The git compact mode's figures.
int needingAttention(const QList<GitRepo> &repos);
int totalAhead(const QList<GitRepo> &repos);
int totalBehind(const QList<GitRepo> &repos);

}  // namespace GitRules
