#pragma once

#include <QHash>
#include <QMetaType>
#include <QString>
#include <optional>

// The latest GitHub Actions run of a repository's branch. Plain value.
struct CIRun {
  enum class State { success, failure, running, other };

  State state = State::other;
  QString url;   // the run's web page
  QString name;  // the workflow run's name, "CI" when it has none
  std::optional<QString> conclusion;     // as GitHub sent it
  std::optional<QString> commitMessage;  // first line of the head commit, at most 60 characters
  std::optional<QString> relativeTime;   // age of the last update, e.g. "5m"
  std::optional<int> runNumber;
  std::optional<QString> failedStep;     // "job → step", or the job alone

  bool operator==(const CIRun &) const = default;
};
Q_DECLARE_METATYPE(CIRun)

// Repository path -> its run; a repository without an entry shows none.
using CIRunMap = QHash<QString, CIRun>;

namespace CIRunState {
QString rawValue(CIRun::State state);  // "success", "failure", "running", "other"
}
