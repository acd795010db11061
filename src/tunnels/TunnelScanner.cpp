#include "tunnels/TunnelScanner.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <optional>
#include <qcoro/qcoronetworkreply.h>

namespace {

constexpr int kIdleTimeoutMs = 2'000;   // no byte for this long: give up
constexpr int kTotalTimeoutMs = 3'000;  // the whole exchange, however it trickles


// The body as the agent's answer; absent unless every tunnel has a string
// public_url and a config object with a string addr.
std::optional<QList<Tunnel>> decode(const QByteArray &body) {
  const QJsonDocument doc = QJsonDocument::fromJson(body);
  if (!doc.isObject()) return std::nullopt;
  const QJsonValue list = doc.object().value(QLatin1String("tunnels"));
  if (!list.isArray()) return std::nullopt;
  QList<Tunnel> tunnels;
  for (const QJsonValue &entry : list.toArray()) {
    const QJsonObject object = entry.toObject();
    const QJsonValue url = object.value(QLatin1String("public_url"));
    const QJsonValue config = object.value(QLatin1String("config"));
    const QJsonValue addr = config.toObject().value(QLatin1String("addr"));
    // One malformed entry rejects the whole answer: it is not the agent's format.
    if (!url.isString() || !config.isObject() || !addr.isString()) return std::nullopt;
    Tunnel t;
    t.publicURL = url.toString();
    t.localAddr = addr.toString();
    tunnels.append(t);
  }
  return tunnels;
}

// One tunnel per local address, preferring https; sorted by local port text.
QList<Tunnel> merge(const QList<Tunnel> &reported) {
  QList<Tunnel> kept;
  QHash<QString, qsizetype> slotOf;
  for (const Tunnel &t : reported) {
    const auto found = slotOf.constFind(t.localAddr);
    if (found == slotOf.cend()) {
      slotOf.insert(t.localAddr, kept.size());
      kept.append(t);
      continue;
    }
    Tunnel &stored = kept[*found];
    const bool storedHttps = stored.publicURL.startsWith(QLatin1String("https"));
    if (storedHttps && !t.publicURL.startsWith(QLatin1String("https"))) continue;
    stored = t;
  }
  // Stable, so equal ports keep the agent's order and a scan of the same
  // answer always yields the same list.
  std::stable_sort(kept.begin(), kept.end(), [](const Tunnel &a, const Tunnel &b) {
    return a.localPort().value_or(QString()) < b.localPort().value_or(QString());
  });
  return kept;
}

}  // namespace

QUrl TunnelScanner::defaultAgent() { return QUrl(QStringLiteral("http://127.0.0.1:4040")); }

std::shared_ptr<QNetworkAccessManager> TunnelScanner::makeManager() {
  auto m = std::make_shared<QNetworkAccessManager>();
  // The agent is on loopback: never through a proxy, never to anywhere else.
  m->setProxy(QNetworkProxy::NoProxy);
  m->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
  m->setAutoDeleteReplies(false);
  return m;
}

QCoro::Task<QList<Tunnel>> TunnelScanner::scan(std::shared_ptr<QNetworkAccessManager> manager, QUrl agent) {
  if (agent.isEmpty() || !manager) co_return {};
  QUrl url = agent;
  url.setPath(QStringLiteral("/api/tunnels"));
  QNetworkRequest request(url);
  request.setTransferTimeout(kIdleTimeoutMs);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(manager->get(request),
                                                                  [](QNetworkReply *r) { r->deleteLater(); });
  QTimer::singleShot(kTotalTimeoutMs, reply.get(), &QNetworkReply::abort);
  co_await reply.get();

  if (reply->error() != QNetworkReply::NoError) co_return {};
  co_return parseAgentReply(reply->readAll());
}

QList<Tunnel> TunnelScanner::parseAgentReply(const QByteArray &body) {
  const std::optional<QList<Tunnel>> reported = decode(body);
  if (!reported) return {};
  return merge(*reported);
}
