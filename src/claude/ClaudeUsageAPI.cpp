#include "claude/ClaudeUsageAPI.h"

#include "claude/ClaudeTime.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <memory>
#include <qcoro/qcoronetworkreply.h>

namespace {

// A usage answer is a few hundred bytes; a body past this is not one of ours
// and is not worth holding in memory.
constexpr qint64 kMaxBody = 1 << 20;

// One window member: absent or null gives no window, an object gives a window
// when its utilization is a number; any other JSON type spoils the whole body.
bool parseWindow(const QJsonObject &root, const char *key, std::optional<ClaudeLimitWindow> &out) {
  const QJsonValue v = root.value(QLatin1String(key));
  if (v.isUndefined() || v.isNull()) return true;
  if (!v.isObject()) return false;
  const QJsonObject o = v.toObject();

  const QJsonValue utilization = o.value(QLatin1String("utilization"));
  std::optional<double> used;
  if (utilization.isDouble())
    used = utilization.toDouble();
  else if (!utilization.isUndefined() && !utilization.isNull())
    return false;

  const QJsonValue resets = o.value(QLatin1String("resets_at"));
  std::optional<QDateTime> resetsAt;
  if (resets.isString()) {
    // With fractional seconds or without; a text that is neither is no date,
    // not a broken response.
    const QByteArray text = resets.toString().toUtf8();
    resetsAt = ClaudeTime::parseInternetDate(std::string_view(text.constData(), size_t(text.size())),
                                             ClaudeTime::Fraction::optional);
  } else if (!resets.isUndefined() && !resets.isNull()) {
    return false;
  }

  if (used) out = ClaudeLimitWindow{*used, resetsAt};
  return true;
}

bool isTransportError(QNetworkReply::NetworkError e) {
  // 1-199: connection and proxy failures (refused, time-out, TLS, cancelled);
  // 301-399: protocol failures. The rest mirror HTTP statuses.
  return (e >= 1 && e <= 199) || (e >= 301 && e <= 399);
}

}  // namespace

ClaudeUsageAPI::ClaudeUsageAPI(ClaudeApiConfig config, WallClock now, QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_now(std::move(now)) {
  if (!m_now) m_now = [] { return QDateTime::currentDateTimeUtc(); };
}

ClaudeUsageAPI::~ClaudeUsageAPI() = default;

QNetworkAccessManager *ClaudeUsageAPI::manager() {
  if (!m_manager) {
    m_manager = new QNetworkAccessManager(this);
    m_manager->setTransferTimeout(int(m_config.requestTimeout.count()));
    // The bearer token must never follow a redirect to another host.
    m_manager->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
  }
  return m_manager;
}

QCoro::Task<ClaudeFetchResult> ClaudeUsageAPI::fetch(QString token) {
  QUrl url = m_config.baseUrl;
  url.setPath(QLatin1String(kPath));
  url.setQuery(QString());
  QNetworkRequest request(url);
  request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
  request.setRawHeader("anthropic-beta", "oauth-2025-04-20");
  request.setRawHeader("User-Agent", "claude-code/2.1.5");
  request.setRawHeader("Content-Type", "application/json");
  request.setTransferTimeout(int(m_config.requestTimeout.count()));

  QPointer<ClaudeUsageAPI> self(this);
  // The reply belongs to the manager; it may be gone when the manager is.
  const QPointer<QNetworkReply> reply = manager()->get(request);
  const auto release = qScopeGuard([reply] {
    if (reply) reply->deleteLater();
  });
  QNetworkReply *raw = reply.data();
  // The request's own time-out only notices silence; this one bounds the whole
  // exchange, a server that trickles bytes included.
  QTimer::singleShot(m_config.resourceTimeout, raw, [raw] { raw->abort(); });
  // The cap on the body. On loopback a whole reply can arrive before the
  // first progress signal is handled, so the buffer itself is bounded too:
  // Qt stops reading the socket once it holds one byte past the cap, and the
  // progress that follows ends the transfer.
  raw->setReadBufferSize(kMaxBody + 1);
  auto tooLarge = std::make_shared<bool>(false);
  const auto cut = [raw, tooLarge] {
    *tooLarge = true;
    raw->abort();
  };
  QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, cut] {
    if (raw->header(QNetworkRequest::ContentLengthHeader).toLongLong() > kMaxBody) cut();
  });
  QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw, cut](qint64 received, qint64) {
    if (received > kMaxBody || raw->bytesAvailable() > kMaxBody) cut();
  });

  co_await raw;
  if (!self || !reply)
    co_return ClaudeFetchResult{std::nullopt, ClaudeUsageError{ClaudeUsageError::Kind::transport,
                                                               QNetworkReply::OperationCanceledError}};
  if (*tooLarge || raw->bytesAvailable() > kMaxBody)
    co_return ClaudeFetchResult{std::nullopt, ClaudeUsageError{ClaudeUsageError::Kind::badResponse, 0}};

  const QNetworkReply::NetworkError error = raw->error();
  if (isTransportError(error))
    co_return ClaudeFetchResult{std::nullopt,
                                ClaudeUsageError{ClaudeUsageError::Kind::transport, int(error)}};
  const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid())
    co_return ClaudeFetchResult{std::nullopt, ClaudeUsageError{ClaudeUsageError::Kind::badResponse, 0}};
  const int code = status.toInt();
  co_return mapResponse(code, code == 200 ? raw->readAll() : QByteArray(), m_now());
}

ClaudeFetchResult ClaudeUsageAPI::mapResponse(int status, const QByteArray &body, const QDateTime &now) {
  using Kind = ClaudeUsageError::Kind;
  switch (status) {
    case 200:
      if (auto usage = parseUsage(body, now)) return {usage, std::nullopt};
      return {std::nullopt, ClaudeUsageError{Kind::badResponse, 0}};
    case 401:
    case 403:
      return {std::nullopt, ClaudeUsageError{Kind::unauthorized, status}};
    case 429:
      return {std::nullopt, ClaudeUsageError{Kind::rateLimited, status}};
    default:
      return {std::nullopt, ClaudeUsageError{Kind::http, status}};
  }
}

std::optional<ClaudeRealUsage> ClaudeUsageAPI::parseUsage(const QByteArray &body, const QDateTime &now) {
  QJsonParseError error;
  const QJsonDocument json = QJsonDocument::fromJson(body, &error);
  if (error.error != QJsonParseError::NoError || !json.isObject()) return std::nullopt;
  const QJsonObject root = json.object();
  ClaudeRealUsage usage;
  usage.updatedAt = now;
  if (!parseWindow(root, "five_hour", usage.fiveHour) || !parseWindow(root, "seven_day", usage.sevenDay) ||
      !parseWindow(root, "seven_day_opus", usage.sevenDayOpus) ||
      !parseWindow(root, "seven_day_sonnet", usage.sevenDaySonnet))
    return std::nullopt;
  return usage;
}
