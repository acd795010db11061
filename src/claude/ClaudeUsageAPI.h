#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <functional>

#include "claude/ClaudeRecords.h"

class QNetworkAccessManager;

// Client of the account API's usage endpoint. Keeps nothing between requests
// but its own network manager (so its time-outs apply to it alone), made on
// the first request. Main thread only.
class ClaudeUsageAPI : public QObject {
  Q_OBJECT
 public:
  using WallClock = std::function<QDateTime()>;

  explicit ClaudeUsageAPI(ClaudeApiConfig config = {}, WallClock now = {}, QObject *parent = nullptr);
  ~ClaudeUsageAPI() override;

  // One GET of /api/oauth/usage with the token as bearer. The token goes into
  // the request header and nowhere else.
  QCoro::Task<ClaudeFetchResult> fetch(QString token);

  // What one HTTP answer means: 200 is parsed, 401/403 unauthorized, 429 rate
  // limited, anything else `http`.
  static ClaudeFetchResult mapResponse(int status, const QByteArray &body, const QDateTime &now);

  // The body of a 200. Empty when it does not decode: not an object, or a
  // listed member of the wrong JSON type.
  static std::optional<ClaudeRealUsage> parseUsage(const QByteArray &body, const QDateTime &now);

  static constexpr char kPath[] = "/api/oauth/usage";

 private:
  QNetworkAccessManager *manager();

  ClaudeApiConfig m_config;
  WallClock m_now;
  QNetworkAccessManager *m_manager = nullptr;
};
