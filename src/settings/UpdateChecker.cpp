/*
 * Checks a JSON release feed for a newer version and turns the answer into the UpdateStatus the
 * settings section shows. start runs a periodic loop whose passes call check(true); check sets the
 * status to checking, awaits fetch, parses the body with parseFeed and compares versions in
 * outcome. Preferences, the feed's ETag with its body, and the last announced version live in a
 * QSettings INI file, or in m_memory when no path is given. fetch sends a conditional GET and caps
 * the body size and the total time. A failed automatic check leaves the previous status in place.
 */
#include "settings/UpdateChecker.h"

#include "core/CopyOf.h"
#include "core/PeriodicLoop.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QSettings>
#include <QTimer>
#include <qcoro/qcoronetworkreply.h>

namespace {

constexpr char kAutoCheck[] = "orvane.autoUpdate";
constexpr char kETag[] = "orvane.updateETag";
constexpr char kFeedBody[] = "orvane.updateFeed";  // the body the ETag belongs to
constexpr char kNotified[] = "orvane.updateNotified";

// A feed is a few hundred bytes; anything past this is not one.
constexpr qint64 kMaxBody = 64 * 1024;

QString transportReason(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
      return QStringLiteral("the update server did not answer in time");
    case QNetworkReply::ConnectionRefusedError:
      return QStringLiteral("the update server refused the connection");
    case QNetworkReply::HostNotFoundError:
      return QStringLiteral("the update server was not found");
    case QNetworkReply::SslHandshakeFailedError:
      return QStringLiteral("the secure connection failed");
    default:
      return QStringLiteral("network error %1").arg(int(error));
  }
}

// Qt uses codes 201–299 and 401–499 for HTTP error answers. Those are left for the status-code
// check, which reports the number the server answered.
bool isTransportError(QNetworkReply::NetworkError e) { return (e >= 1 && e <= 199) || (e >= 301 && e <= 399); }

}  // namespace

struct UpdateChecker::Fetched {
  std::optional<QByteArray> body;  // the feed: a fresh 200 or, on 304, the stored one
  QString failure;
};

// Any stored value except the text "false", and a missing value, turns automatic checks on. An
// empty feed puts the status in off from the start.
UpdateChecker::UpdateChecker(Deps deps, QObject *parent) : QObject(parent), m_deps(std::move(deps)) {
  if (!m_deps.settingsPath.isEmpty())
    m_settings = std::make_unique<QSettings>(m_deps.settingsPath, QSettings::IniFormat);
  // The stored choice when it is a boolean (INI keeps it as text); on otherwise.
  const QVariant choice = stored(kAutoCheck);
  m_autoCheck = choice.toString() != QLatin1String("false");
  if (m_deps.feed.isEmpty()) m_status.kind = UpdateStatus::Kind::off;
}

UpdateChecker::~UpdateChecker() { stop(); }

// Calling start again while the loop runs does nothing. The interval callback returns firstCheckMs
// while m_passes is at most 1, that is, after only the arming pass, and intervalMs after that.
void UpdateChecker::start() {
  if (m_loop) return;
  m_passes = 0;
  m_loop = PeriodicLoop::started(
      [this]() -> QCoro::Task<> {
        // The loop runs its first pass at once; that one only arms the wait
        // for the first check, so start-up is not slowed by a request.
        if (m_passes++ == 0) co_return;
        if (m_autoCheck && !m_deps.feed.isEmpty()) co_await check(true);
      },
      [this] { return m_passes <= 1 ? m_deps.firstCheckMs : m_deps.intervalMs; }, this, m_deps.clock);
}

void UpdateChecker::stop() { PeriodicLoop::end(m_loop); }

// The choice is stored even when unchanged. The signal fires only on a real change.
void UpdateChecker::setAutoCheck(bool on) {
  store(kAutoCheck, on);
  if (on == m_autoCheck) return;
  m_autoCheck = on;
  Q_EMIT autoCheckChanged();
}

QVariant UpdateChecker::stored(const char *key) const {
  return m_settings ? m_settings->value(QLatin1String(key)) : m_memory.value(QLatin1String(key));
}

// An invalid QVariant removes the key. Each write is synced to disk right away.
void UpdateChecker::store(const char *key, const QVariant &value) {
  if (!m_settings) {
    m_memory.insert(QLatin1String(key), value);
    return;
  }
  if (value.isValid())
    m_settings->setValue(QLatin1String(key), value);
  else
    m_settings->remove(QLatin1String(key));
  m_settings->sync();
}

void UpdateChecker::setStatus(const UpdateStatus &status) {
  if (status == m_status) return;
  m_status = status;
  Q_EMIT statusChanged();
}

// NoLessSafeRedirectPolicy refuses redirects from https to http.
QNetworkAccessManager *UpdateChecker::manager() {
  if (!m_manager) {
    m_manager = new QNetworkAccessManager(this);
    m_manager->setTransferTimeout(int(m_deps.timeout.count()));
    m_manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
  }
  return m_manager;
}

// A check that starts while another is running returns the current status without a second
// request. The QPointer catches an UpdateChecker destroyed during the await.
QCoro::Task<UpdateStatus> UpdateChecker::check(bool automatic) {
  if (m_deps.feed.isEmpty()) {
    setStatus({UpdateStatus::Kind::off, {}, {}, {}});
    co_return copyOf(m_status);
  }
  if (isChecking()) co_return copyOf(m_status);
  const UpdateStatus before = m_status;
  setStatus({UpdateStatus::Kind::checking, {}, {}, {}});

  QPointer<UpdateChecker> self(this);
  const Fetched fetched = co_await fetch();
  if (!self) co_return UpdateStatus{};

  UpdateStatus next;
  if (!fetched.body) {
    next = {UpdateStatus::Kind::failed, {}, {}, fetched.failure};
  } else if (const std::optional<UpdateRelease> release = parseFeed(*fetched.body)) {
    next = outcome(*release);
    if (next.kind == UpdateStatus::Kind::available && m_deps.notify) {
      // The automatic checks tell of one version once; the user's check always.
      if (!automatic || stored(kNotified).toString() != release->version) {
        // The notification body is the trimmed notes, cut to 240 characters, or the page text when
        // there are no notes.
        const QString body = release->notes.trimmed().isEmpty() ? release->page : release->notes.trimmed().left(240);
        m_deps.notify(QStringLiteral("Orvane %1 is available").arg(release->version), body);
        store(kNotified, release->version);
      }
    }
  } else {
    next = {UpdateStatus::Kind::failed, {}, {}, QStringLiteral("the update feed is not valid")};
  }
  // An automatic check that failed leaves what the section showed before: the
  // user did not ask, and the next check comes tomorrow.
  setStatus(automatic && next.kind == UpdateStatus::Kind::failed ? before : next);
  co_return next;
}

// A feed version that is not newer, or that cannot be compared (for example an unparseable
// currentVersion), counts as up to date. A page that is not openable becomes an empty URL, so no
// Download button shows.
UpdateStatus UpdateChecker::outcome(const UpdateRelease &release) const {
  const std::optional<int> order = SettingsRules::compareVersions(release.version, m_deps.currentVersion);
  if (order && *order > 0) {
    const std::optional<QUrl> page = SettingsRules::openablePage(release.page);
    return {UpdateStatus::Kind::available, release.version, page.value_or(QUrl()), {}};
  }
  return {UpdateStatus::Kind::upToDate, m_deps.currentVersion, {}, {}};
}

// The guard deletes the reply on every exit path. If-None-Match is sent only while both the ETag
// and its body are stored. A 304 then returns the cached body. A 304 with no cached body falls
// through and reports "answered 304".
QCoro::Task<UpdateChecker::Fetched> UpdateChecker::fetch() {
  QNetworkRequest request(m_deps.feed);
  request.setTransferTimeout(int(m_deps.timeout.count()));
  request.setRawHeader("Accept", "application/json");
  request.setRawHeader("User-Agent", "Orvane/" + m_deps.currentVersion.toUtf8());
  const QString etag = stored(kETag).toString();
  const QByteArray cached = stored(kFeedBody).toByteArray();
  // The ETag is only worth sending while the body it stands for is kept.
  if (!etag.isEmpty() && !cached.isEmpty()) request.setRawHeader("If-None-Match", etag.toUtf8());

  QPointer<UpdateChecker> self(this);
  const QPointer<QNetworkReply> reply = manager()->get(request);
  const auto release = qScopeGuard([reply] {
    if (reply) reply->deleteLater();
  });
  QNetworkReply *raw = reply.data();
  // The request's own time-out only notices silence; this bounds a server
  // that trickles bytes too.
  QTimer::singleShot(2 * m_deps.timeout, raw, [raw] { raw->abort(); });
  // A buffer of one byte more than kMaxBody lets an oversized body show as more than kMaxBody
  // rather than stopping exactly at the limit.
  raw->setReadBufferSize(kMaxBody + 1);
  auto tooLarge = std::make_shared<bool>(false);
  QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw, tooLarge](qint64 received, qint64 total) {
    if (received > kMaxBody || total > kMaxBody || raw->bytesAvailable() > kMaxBody) {
      *tooLarge = true;
      raw->abort();
    }
  });

  co_await raw;
  if (!self || !reply) co_return Fetched{std::nullopt, transportReason(QNetworkReply::OperationCanceledError)};
  if (*tooLarge || raw->bytesAvailable() > kMaxBody)
    co_return Fetched{std::nullopt, QStringLiteral("the update feed is not valid")};
  const QNetworkReply::NetworkError error = raw->error();
  if (isTransportError(error)) co_return Fetched{std::nullopt, transportReason(error)};
  const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (status == 304 && !cached.isEmpty()) co_return Fetched{cached, {}};
  if (status != 200) co_return Fetched{std::nullopt, QStringLiteral("the update server answered %1").arg(status)};

  const QByteArray body = raw->readAll();
  const QByteArray newTag = raw->rawHeader("ETag");
  // Only a feed that reads is worth its ETag: garbage behind one would
  // otherwise be answered 304 and kept for good.
  if (parseFeed(body)) {
    // A good feed with no ETag removes both stored keys, so the next request goes out
    // unconditional.
    store(kETag, newTag.isEmpty() ? QVariant() : QVariant(QString::fromUtf8(newTag)));
    store(kFeedBody, newTag.isEmpty() ? QVariant() : QVariant(body));
  }
  co_return Fetched{body, {}};
}

void UpdateChecker::download() {
  if (!showsDownload() || !m_deps.openUrl) return;
  m_deps.openUrl(m_status.page);
}

// compareVersions of a version with itself has a value only when the text parses, so this checks
// that version is a valid version string. Missing url or notes fields read as empty strings.
std::optional<UpdateRelease> UpdateChecker::parseFeed(const QByteArray &body) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  const QJsonObject o = doc.object();
  const QJsonValue version = o.value(QLatin1String("version"));
  if (!version.isString() || !SettingsRules::compareVersions(version.toString(), version.toString()))
    return std::nullopt;
  return UpdateRelease{version.toString().trimmed(), o.value(QLatin1String("url")).toString(),
                       o.value(QLatin1String("notes")).toString()};
}
