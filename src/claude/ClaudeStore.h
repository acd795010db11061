#pragma once

#include "claude/ClaudeRecords.h"
#include "claude/ClaudeUsageReader.h"
#include "core/BootTimer.h"
#include "core/ObservableField.h"
#include "core/PeriodicLoop.h"

#include <QDateTime>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class ClaudeUsageAPI;

// Claude Code usage: the account's limits read from its API every minute, the
// local token sums read from the transcripts every ten minutes, and the
// calibration that turns the sums into percentages of the limits.
class ClaudeStore : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by the panel model")

  ORV_OPTIONAL(ClaudeLocalUsage, claudeUsage, setClaudeUsage);
  ORV_OPTIONAL(ClaudeRealUsage, claudeReal, setClaudeReal);
  ORV_OPTIONAL(double, implied5h, setImplied5h);
  ORV_OPTIONAL(double, implied7d, setImplied7d);
  ORV_OPTIONAL(QString, claudeError, setClaudeError);
  ORV_FIELD(bool, isRefreshingClaude, setIsRefreshingClaude) = false;
  ORV_OPTIONAL(QDateTime, claudeTokenExpiry, setClaudeTokenExpiry);

 public:
  // The seams. Defaults read nothing: no login is found, no transcript is
  // read and the API has no address.
  struct Deps {
    // Where Claude Code's login is read (blocking; run on a worker thread);
    // ClaudeCredentials::read in production.
    std::function<std::optional<ClaudeCreds>()> claudeCredentials;
    // The account API and its time-outs; tests point it at a loopback server.
    ClaudeApiConfig claudeApi;
    // Wall-clock time: token expiry, reading times, the transcript windows.
    // Also called on the usage reader's thread.
    std::function<QDateTime()> wallClock = [] { return QDateTime::currentDateTimeUtc(); };
    // Claude Code's data folders (ClaudeFolders::resolve): their projects/
    // hold the transcripts.
    QStringList claudeFolders;
    BootTimer::Clock clock = BootTimer::bootNowNs;
  };

  explicit ClaudeStore(Deps deps, QObject *parent = nullptr);
  ~ClaudeStore() override;

  // Wall-clock time as the store sees it (its clock seam): the rules that
  // write ages and countdowns read it here, never the system clock.
  QDateTime now() const { return m_deps.wallClock(); }

  // start(): the local usage loop (600 s) and the account usage loop (60 s).
  // stop(): ends both.
  void start();
  void stop();

  // Account usage poll: the timer, the wake handler and the button.
  QCoro::Task<> pollRealUsage();
  Q_INVOKABLE void refreshRealUsage() { pollRealUsage(); }
  // The token to send: the cached one while it has more than two minutes
  // left, else the stored login read again off the main thread.
  QCoro::Task<std::optional<QString>> freshToken(bool forceReread);
  // Derives implied5h and implied7d, once each, from a server reading and the
  // local sums.
  void calibrateLocalLimits();
  // The local sums as a percentage of the calibrated limits; not clamped.
  std::optional<double> localPct5h() const;
  std::optional<double> localPct7d() const;
  ClaudeUsageReader &claudeReader() { return m_claudeReader; }

 private:
  QCoro::Task<> claudeUsagePass();
  ClaudeUsageAPI *claudeClient();

  Deps m_deps;
  // The token lives here, in the secret store and in the request header
  // only: it is never a property and never printed.
  std::optional<QString> m_claudeToken;
  ClaudeUsageReader m_claudeReader{m_deps.claudeFolders, m_deps.wallClock};
  ClaudeUsageAPI *m_claudeApi = nullptr;  // a child, made on the first poll
  PeriodicLoop *m_claudeTask = nullptr;
  PeriodicLoop *m_realClaudeTask = nullptr;
};
