#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <chrono>
#include <optional>

// A login borrowed from Claude Code. Deliberately no gadget, no QDebug
// operator and no QVariant conversion: the token must never reach QML, a log
// line or a settings file.
struct ClaudeCreds {
  QString accessToken;                 // never empty
  std::optional<QDateTime> expiresAt;  // UTC; absent when the document has none

  bool operator==(const ClaudeCreds &) const = default;
};

// One limit window as the account API reports it.
struct ClaudeLimitWindow {
  Q_GADGET
  Q_PROPERTY(double usedPercentage MEMBER usedPercentage)
  Q_PROPERTY(QVariant resetsAt READ resetsAtValue)

 public:
  double usedPercentage = 0;  // 0 to 100, may exceed 100
  std::optional<QDateTime> resetsAt;

  QVariant resetsAtValue() const { return resetsAt ? QVariant(*resetsAt) : QVariant(); }
  bool operator==(const ClaudeLimitWindow &) const = default;
};
Q_DECLARE_METATYPE(ClaudeLimitWindow)

// One reading of the account's usage limits.
struct ClaudeRealUsage {
  Q_GADGET
  Q_PROPERTY(QDateTime updatedAt MEMBER updatedAt)
  Q_PROPERTY(QVariant fiveHour READ fiveHourValue)
  Q_PROPERTY(QVariant sevenDay READ sevenDayValue)
  Q_PROPERTY(QVariant sevenDayOpus READ sevenDayOpusValue)
  Q_PROPERTY(QVariant sevenDaySonnet READ sevenDaySonnetValue)
  Q_PROPERTY(bool hasData READ hasData)

 public:
  QDateTime updatedAt;
  std::optional<ClaudeLimitWindow> fiveHour;
  std::optional<ClaudeLimitWindow> sevenDay;
  std::optional<ClaudeLimitWindow> sevenDayOpus;
  std::optional<ClaudeLimitWindow> sevenDaySonnet;

  // The Opus and Sonnet windows alone are not enough to draw the gauges.
  bool hasData() const { return fiveHour || sevenDay; }

  QVariant fiveHourValue() const { return wrap(fiveHour); }
  QVariant sevenDayValue() const { return wrap(sevenDay); }
  QVariant sevenDayOpusValue() const { return wrap(sevenDayOpus); }
  QVariant sevenDaySonnetValue() const { return wrap(sevenDaySonnet); }
  bool operator==(const ClaudeRealUsage &) const = default;

 private:
  static QVariant wrap(const std::optional<ClaudeLimitWindow> &w) {
    return w ? QVariant::fromValue(*w) : QVariant();
  }
};
Q_DECLARE_METATYPE(ClaudeRealUsage)

// Why a request to the usage endpoint produced no reading.
struct ClaudeUsageError {
  enum class Kind {
    http,          // any other HTTP status (in `status`)
    noToken,       // no login to send; the model reports it before asking
    unauthorized,  // 401 or 403
    rateLimited,   // 429
    badResponse,   // not HTTP, or a body that does not decode
    transport,     // connection refused, time-out, TLS failure, offline...
  };
  Kind kind = Kind::badResponse;
  int status = 0;  // the HTTP status for `http`, the network error code for `transport`

  bool operator==(const ClaudeUsageError &) const = default;
};

// The outcome of one request: exactly one of the two is present.
struct ClaudeFetchResult {
  std::optional<ClaudeRealUsage> usage;
  std::optional<ClaudeUsageError> error;
};

// Where and how patiently the usage endpoint is asked.
struct ClaudeApiConfig {
  // Production default; tests point it at a loopback server.
  QUrl baseUrl = QUrl(QStringLiteral("https://api.anthropic.com"));
  // No byte moved for this long: the request fails.
  std::chrono::milliseconds requestTimeout{20'000};
  // The whole exchange took this long: the request fails.
  std::chrono::milliseconds resourceTimeout{30'000};
};

// Token counts summed from the local transcripts. Signed 64-bit counters that
// saturate instead of wrapping.
struct ClaudeUsageWindow {
  Q_GADGET
  Q_PROPERTY(qint64 inputTokens MEMBER inputTokens)
  Q_PROPERTY(qint64 outputTokens MEMBER outputTokens)
  Q_PROPERTY(qint64 cacheCreationTokens MEMBER cacheCreationTokens)
  Q_PROPERTY(qint64 cacheReadTokens MEMBER cacheReadTokens)
  Q_PROPERTY(qint64 messageCount MEMBER messageCount)
  Q_PROPERTY(qint64 limitTokens READ limitTokens)

 public:
  qint64 inputTokens = 0;
  qint64 outputTokens = 0;
  qint64 cacheCreationTokens = 0;
  qint64 cacheReadTokens = 0;
  qint64 messageCount = 0;

  // The tokens that count against the plan's limits: cache reads are cheap
  // enough that the limits leave them out.
  qint64 limitTokens() const;
  ClaudeUsageWindow &operator+=(const ClaudeUsageWindow &other);
  bool operator==(const ClaudeUsageWindow &) const = default;
};
Q_DECLARE_METATYPE(ClaudeUsageWindow)

struct ClaudeLocalUsage {
  Q_GADGET
  Q_PROPERTY(ClaudeUsageWindow last5h MEMBER last5h)
  Q_PROPERTY(ClaudeUsageWindow last7d MEMBER last7d)

 public:
  ClaudeUsageWindow last5h;
  ClaudeUsageWindow last7d;
  bool operator==(const ClaudeLocalUsage &) const = default;
};
Q_DECLARE_METATYPE(ClaudeLocalUsage)
