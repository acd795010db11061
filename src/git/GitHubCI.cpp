/*
 * Fetches the latest GitHub Actions run of a repository branch and turns it into a CIRun. fetch()
 * builds the runs URL and sends a conditional GET through get(), using the ETag remembered for
 * that URL. It then validates the newest run, and for a failed run it asks stepOf() for the
 * failing job and step, which are cached per run. get() also reads the rate-limit headers and sets
 * m_quietUntil, which makes later fetches and step lookups return early until that time passes.
 * Both caches are dropped whenever the hash of the token changes.
 */
#include "git/GitHubCI.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>
#include <memory>
#include <qcoro/qcoronetworkreply.h>

namespace {

// A runs or jobs answer of one page is a few hundred kilobytes at most.
constexpr qint64 kMaxBody = 8 << 20;
// GitHub's quota window is an hour; a reset or wait beyond that is not one of
// its answers, and must not silence the tab for longer.
constexpr qint64 kLongestQuietSecs = 3600;

// A missing key and an explicit JSON null count alike, so an optional member may be left out or
// sent as null.
bool isAbsent(const QJsonValue &v) { return v.isUndefined() || v.isNull(); }
bool optionalString(const QJsonObject &o, const char *key) {
  const QJsonValue v = o.value(QLatin1String(key));
  return isAbsent(v) || v.isString();
}
bool optionalNumber(const QJsonObject &o, const char *key) {
  const QJsonValue v = o.value(QLatin1String(key));
  return isAbsent(v) || v.isDouble();
}
// Gives nothing for an absent, null or non-string member alike.
std::optional<QString> stringOf(const QJsonObject &o, const char *key) {
  const QJsonValue v = o.value(QLatin1String(key));
  return v.isString() ? std::optional(v.toString()) : std::nullopt;
}

// One run object as the API describes it; a member of the wrong type, or no
// web address, spoils the whole answer.
bool isRun(const QJsonValue &value) {
  if (!value.isObject()) return false;
  const QJsonObject o = value.toObject();
  if (!o.value(QLatin1String("html_url")).isString()) return false;
  // Numbers are only type-checked here. The id may be absent, in which case stepOf() skips the
  // jobs lookup.
  if (!optionalNumber(o, "id") || !optionalNumber(o, "run_number")) return false;
  for (const char *key : {"status", "conclusion", "name", "updated_at"})
    if (!optionalString(o, key)) return false;
  const QJsonValue head = o.value(QLatin1String("head_commit"));
  // A run without head_commit is still valid; it just yields no commit message.
  if (isAbsent(head)) return true;
  return head.isObject() && optionalString(head.toObject(), "message");
}

// Qt numbers network errors 1-99, proxy errors 101-199 and protocol errors 301-399; none of these
// carries a usable HTTP answer. Content and server errors, which are HTTP 4xx and 5xx, are outside
// these ranges, so get() still reads their status, and that is how a 403 or 429 reaches the quota
// logic. An abort gives OperationCanceledError (5), which is inside the ranges.
bool isTransportError(QNetworkReply::NetworkError e) { return (e >= 1 && e <= 199) || (e >= 301 && e <= 399); }

}  // namespace

namespace CIRunState {
// Every state without a case of its own, other included, falls through to "other".
QString rawValue(CIRun::State state) {
  switch (state) {
    case CIRun::State::success: return QStringLiteral("success");
    case CIRun::State::failure: return QStringLiteral("failure");
    case CIRun::State::running: return QStringLiteral("running");
    case CIRun::State::other: break;
  }
  return QStringLiteral("other");
}
}  // namespace CIRunState

GitHubCI::GitHubCI(GitHubConfig config, WallClock now, QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_now(std::move(now)) {
  // An empty WallClock falls back to the real UTC time.
  if (!m_now) m_now = [] { return QDateTime::currentDateTimeUtc(); };
}

GitHubCI::~GitHubCI() = default;

QNetworkAccessManager *GitHubCI::manager() {
  // The manager is created on the first request and parented to this object, so constructing a
  // GitHubCI opens nothing.
  if (!m_manager) {
    m_manager = new QNetworkAccessManager(this);
    m_manager->setTransferTimeout(int(m_config.requestTimeout.count()));
    // The token must never follow a redirect to another host.
    m_manager->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
  }
  return m_manager;
}

QUrl GitHubCI::runsUrl(const QUrl &base, const QString &slug, const QString &branch) {
  QUrl url = base;
  // A trailing slash on the base path is dropped before the repository path is appended. For
  // example, a base path of /api/v3/ with slug a/b gives /api/v3/repos/a/b/actions/runs. The slug
  // goes in as given.
  url.setPath(base.path(QUrl::FullyEncoded).chopped(base.path().endsWith(u'/') ? 1 : 0) +
                  QStringLiteral("/repos/") + slug + QStringLiteral("/actions/runs"),
              QUrl::TolerantMode);
  // Every character of the branch that is not plain is encoded, "+" and "&"
  // included, so "fix+a&b" stays one value.
  url.setQuery(QStringLiteral("branch=") + QString::fromLatin1(QUrl::toPercentEncoding(branch)) +
                   QStringLiteral("&per_page=1"),
               QUrl::StrictMode);
  return url;
}

QUrl GitHubCI::jobsUrl(const QUrl &base, const QString &slug, qint64 runId) {
  QUrl url = base;
  url.setPath(base.path(QUrl::FullyEncoded).chopped(base.path().endsWith(u'/') ? 1 : 0) +
                  QStringLiteral("/repos/") + slug + QStringLiteral("/actions/runs/") + QString::number(runId) +
                  QStringLiteral("/jobs"),
              QUrl::TolerantMode);
  // The query is cleared, so nothing carried on the base URL reaches the jobs endpoint.
  url.setQuery(QString());
  return url;
}

// decoded reports whether the body had the expected shape, which is separate from whether a run
// was found. A valid answer with an empty workflow_runs sets decoded to true and returns nothing,
// while a malformed body leaves it false. fetch() forgets its cached ETag only in the second case.
std::optional<QJsonObject> GitHubCI::newestRun(const QByteArray &body, bool *decoded) {
  *decoded = false;
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  const QJsonValue runs = doc.object().value(QLatin1String("workflow_runs"));
  if (!runs.isArray()) return std::nullopt;
  const QJsonArray list = runs.toArray();
  // Every run in the list is checked, not just the first, so a single malformed entry rejects the
  // whole answer.
  for (const QJsonValue &run : list)
    if (!isRun(run)) return std::nullopt;
  *decoded = true;
  if (list.isEmpty()) return std::nullopt;
  return list.first().toObject();
}

CIRun::State GitHubCI::state(const QJsonObject &run) {
  // Any status other than completed, absent included, counts as running. A completed run maps by
  // its conclusion: timed_out and startup_failure count as failure, and any other conclusion, such
  // as cancelled, counts as other.
  if (stringOf(run, "status") != QStringLiteral("completed")) return CIRun::State::running;
  const auto conclusion = stringOf(run, "conclusion");
  if (!conclusion) return CIRun::State::other;
  if (*conclusion == QLatin1String("success")) return CIRun::State::success;
  if (*conclusion == QLatin1String("failure") || *conclusion == QLatin1String("timed_out") ||
      *conclusion == QLatin1String("startup_failure"))
    return CIRun::State::failure;
  return CIRun::State::other;
}

std::optional<QString> GitHubCI::failedStep(const QByteArray &body) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  const QJsonValue jobs = doc.object().value(QLatin1String("jobs"));
  if (!jobs.isArray()) return std::nullopt;
  // The whole answer decodes first: a malformed job anywhere spoils it.
  for (const QJsonValue &job : jobs.toArray()) {
    if (!job.isObject()) return std::nullopt;
    const QJsonObject o = job.toObject();
    if (!o.value(QLatin1String("name")).isString() || !optionalString(o, "conclusion")) return std::nullopt;
    const QJsonValue steps = o.value(QLatin1String("steps"));
    if (isAbsent(steps)) continue;
    if (!steps.isArray()) return std::nullopt;
    for (const QJsonValue &step : steps.toArray())
      if (!step.isObject() || !step.toObject().value(QLatin1String("name")).isString() ||
          !optionalString(step.toObject(), "conclusion"))
        return std::nullopt;
  }
  // Only the first job whose conclusion is failure is reported. Its first failing step gives
  // "build → test", while a failed job with no failing step, or with no steps at all, gives just
  // the job name.
  for (const QJsonValue &job : jobs.toArray()) {
    const QJsonObject o = job.toObject();
    if (stringOf(o, "conclusion") != QStringLiteral("failure")) continue;
    const QString jobName = o.value(QLatin1String("name")).toString();
    for (const QJsonValue &step : o.value(QLatin1String("steps")).toArray())
      if (stringOf(step.toObject(), "conclusion") == QStringLiteral("failure"))
        return jobName + QStringLiteral(" → ") + step.toObject().value(QLatin1String("name")).toString();
    return jobName;
  }
  return std::nullopt;
}

QString GitHubCI::firstLine(const QString &text) {
  // SkipEmptyParts drops leading blank lines, so "\n\nFix it" gives "Fix it"; an empty message
  // gives an empty line.
  QString line = text.split(u'\n', Qt::SkipEmptyParts).value(0);
  const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
  while (!line.isEmpty() && isBlank(line.front())) line.remove(0, 1);
  while (!line.isEmpty() && isBlank(line.back())) line.chop(1);
  // Characters as a person counts them: a pair of surrogates is one.
  const QList<uint> chars = line.toUcs4();
  if (chars.size() <= 60) return line;
  // A longer line keeps 59 code points plus the ellipsis, for exactly 60, so a 75-character
  // message comes out as 59 characters and "…".
  return QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData()), 59) + QStringLiteral("…");
}

std::optional<QString> GitHubCI::relative(const QString &text, const QDateTime &now) {
  static const QRegularExpression form(
      QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})$"));
  // Only second-precision timestamps ending in Z or a numeric offset pass; fractional seconds are
  // rejected before any parsing.
  if (!form.match(text).hasMatch()) return std::nullopt;
  const QDateTime at = QDateTime::fromString(text, Qt::ISODate);
  if (!at.isValid()) return std::nullopt;
  // A time in the future clamps to 0s. Each unit is floored: 59 s gives 59s, 3599 s gives 59m,
  // 5400 s gives 1h and 90000 s gives 1d.
  const qint64 s = std::max<qint64>(0, at.secsTo(now));
  if (s < 60) return QString::number(s) + u's';
  const qint64 minutes = s / 60;
  if (s < 3600) return QString::number(minutes) + u'm';
  if (minutes < 1440) return QString::number(minutes / 60) + u'h';
  return QString::number(minutes / 1440) + u'd';
}

CIRun GitHubCI::makeRun(const QJsonObject &run, const std::optional<QString> &failedStep, const QDateTime &now) {
  CIRun r;
  r.state = state(run);
  r.url = run.value(QLatin1String("html_url")).toString();
  r.name = stringOf(run, "name").value_or(QStringLiteral("CI"));
  r.conclusion = stringOf(run, "conclusion");
  // An absent head_commit becomes an empty object, so the message is simply absent.
  const QJsonObject head = run.value(QLatin1String("head_commit")).toObject();
  if (const auto message = stringOf(head, "message")) r.commitMessage = firstLine(*message);
  // An updated_at in any other form leaves relativeTime empty.
  if (const auto updated = stringOf(run, "updated_at")) r.relativeTime = relative(*updated, now);
  if (run.value(QLatin1String("run_number")).isDouble()) r.runNumber = run.value(QLatin1String("run_number")).toInt();
  // A failed step is kept only for a failing run, so a passing run never carries one.
  if (r.state == CIRun::State::failure) r.failedStep = failedStep;
  return r;
}

// m_quietUntil starts invalid, which means not quiet; once set, the wait lasts until the wall
// clock reaches it.
bool GitHubCI::quiet() const { return m_quietUntil.isValid() && m_now() < m_quietUntil; }

QCoro::Task<GitHubCI::Response> GitHubCI::get(QUrl url, QString token, QByteArray etag) {
  QNetworkRequest request(url);
  request.setRawHeader("Accept", "application/vnd.github+json");
  request.setRawHeader("X-GitHub-Api-Version", "2022-11-28");
  request.setRawHeader("User-Agent", "Orvane");
  // Without a token the request goes out unauthenticated.
  if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
  // The remembered ETag lets the server answer 304 with no body when nothing changed.
  if (!etag.isEmpty()) request.setRawHeader("If-None-Match", etag);
  request.setTransferTimeout(int(m_config.requestTimeout.count()));
  ++m_requests;

  // The coroutine can outlive this object: self becomes null if the object is destroyed while the
  // request is in flight, and the code checks it before touching members.
  QPointer<GitHubCI> self(this);
  const QPointer<QNetworkReply> reply = manager()->get(request);
  // The reply is deleted on every exit of the coroutine, early returns included, and only if it
  // still exists.
  const auto release = qScopeGuard([reply] {
    if (reply) reply->deleteLater();
  });
  QNetworkReply *raw = reply.data();
  // Two hard limits apply beyond the transfer timeout. The single shot aborts the reply after
  // resourceTimeout whatever its progress, and a download that passes kMaxBody bytes is aborted.
  // Both aborts end as a transport error, so r comes back with ok false.
  QTimer::singleShot(m_config.resourceTimeout, raw, [raw] { raw->abort(); });
  // The buffer holds one byte more than the limit, so an oversized body can be told apart from one
  // of exactly kMaxBody bytes.
  raw->setReadBufferSize(kMaxBody + 1);
  QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw](qint64 received, qint64) {
    if (received > kMaxBody) raw->abort();
  });
  co_await raw;
  Response r;
  // ok stays false when this object died, the reply is gone, the connection failed or no HTTP
  // status arrived.
  if (!self || !reply || isTransportError(raw->error())) co_return r;
  const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid()) co_return r;
  r.ok = true;
  r.status = status.toInt();
  r.etag = raw->rawHeader("ETag");
  // Only a 200 has its body read. A body over kMaxBody is emptied rather than truncated, so it
  // then fails to decode as JSON.
  if (r.status == 200) r.body = raw->read(kMaxBody + 1);
  if (r.body.size() > kMaxBody) r.body.clear();

  // The quota: out means quiet until its reset; a 403 or 429 with
  // Retry-After means quiet for that long.
  const QDateTime now = m_now();
  const auto quietFor = [&](qint64 secs) {
    // Each wait is clamped to 0..3600 s, and the quiet time only ever grows: a later, shorter wait
    // does not cut short an earlier, longer one.
    const QDateTime until = now.addSecs(std::clamp<qint64>(secs, 0, kLongestQuietSecs));
    if (!m_quietUntil.isValid() || m_quietUntil < until) m_quietUntil = until;
  };
  bool ok = false;
  const qint64 remaining = raw->rawHeader("X-RateLimit-Remaining").toLongLong(&ok);
  if (ok && remaining <= 0) {
    bool resetOk = false;
    const qint64 reset = raw->rawHeader("X-RateLimit-Reset").toLongLong(&resetOk);
    // With 0 requests remaining and a reset 900 s ahead, the code goes quiet for 900 s; a reset
    // 5000 s ahead clamps to 3600 s, and an unreadable reset gives 60 s.
    quietFor(resetOk ? reset - now.toSecsSinceEpoch() : 60);
  }
  if (r.status == 403 || r.status == 429) {
    bool retryOk = false;
    const qint64 retry = raw->rawHeader("Retry-After").toLongLong(&retryOk);
    // Only a whole number of seconds counts; a Retry-After in any other form fails toLongLong and
    // is ignored.
    if (retryOk) quietFor(retry);
  }
  co_return r;
}

QCoro::Task<std::optional<QString>> GitHubCI::stepOf(QString slug, QJsonObject run, QString token) {
  const QJsonValue id = run.value(QLatin1String("id"));
  // Without a numeric id there is no jobs URL to build, so there is no step.
  if (!id.isDouble()) co_return std::nullopt;
  const qint64 runId = qint64(id.toDouble());
  // The cache key is the slug plus the run id, for example "a/b#123".
  const QString key = slug + u'#' + QString::number(runId);
  const QString updatedAt = stringOf(run, "updated_at").value_or(QString());
  // A run's jobs do not change once it failed; a re-run changes its update time.
  if (auto it = m_steps.constFind(key); it != m_steps.cend() && it->updatedAt == updatedAt) co_return it->step;
  // A cache miss while waiting for the quota gives no step instead of a request.
  if (quiet()) co_return std::nullopt;
  QPointer<GitHubCI> self(this);
  const Response r = co_await get(jobsUrl(m_config.baseUrl, slug, runId), token, {});
  // A failed request or a status other than 200 leaves the cache unchanged.
  if (!self || !r.ok || r.status != 200) co_return std::nullopt;
  const std::optional<QString> step = failedStep(r.body);
  // A body that does not decode is not remembered: the next poll asks again.
  QJsonParseError error;
  // The body is parsed again here, so a well-formed object whose jobs fail validation is still
  // cached as no step until the run's update time changes.
  if (QJsonDocument::fromJson(r.body, &error).isObject() && error.error == QJsonParseError::NoError)
    self->m_steps.insert(key, KnownStep{updatedAt, step});
  co_return step;
}

QCoro::Task<GitHubCI::Outcome> GitHubCI::fetch(QString slug, QString branch, QString token) {
  // Without a base URL there is nothing to ask, and the empty Outcome shows no run.
  if (m_config.baseUrl.isEmpty()) co_return Outcome{};
  // Answers given for another token are not ours to reuse.
  const QByteArray tokenHash = QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256);
  // Only the 32-byte SHA-256 of the token is kept, so it never equals the initial empty value, and
  // the first fetch always takes this branch.
  if (tokenHash != m_tokenHash) {
    m_runs.clear();
    m_steps.clear();
    m_tokenHash = tokenHash;
  }
  // When quiet, nothing is sent, and the true flag tells the caller to keep what it already shows.
  if (quiet()) co_return Outcome{std::nullopt, true};
  const QUrl url = runsUrl(m_config.baseUrl, slug, branch);
  // A slug or branch that makes the URL invalid gives no run and sends no request.
  if (!url.isValid()) co_return Outcome{};
  // The cache key is the full URL, so each branch of a repository keeps its own ETag and run.
  const QString key = url.toString();
  const auto known = m_runs.constFind(key);
  const QByteArray etag = known != m_runs.cend() ? known->etag : QByteArray();

  QPointer<GitHubCI> self(this);
  const Response r = co_await get(url, token, etag);
  if (!self) co_return Outcome{};
  std::optional<QJsonObject> run;
  // A 304 is honoured only when a run is cached for this URL; otherwise it falls to the last
  // branch and shows nothing.
  if (r.ok && r.status == 304 && m_runs.contains(key)) {
    run = m_runs.value(key).run;
  } else if (r.ok && r.status == 200) {
    bool decoded = false;
    run = newestRun(r.body, &decoded);
    if (!decoded) {
      m_runs.remove(key);
      co_return Outcome{};
    }
    // The answer is cached only when an ETag came with it, since without one the next request
    // cannot be conditional. An answer with no runs is cached too.
    if (!r.etag.isEmpty())
      m_runs.insert(key, KnownRuns{r.etag, run});
    else
      m_runs.remove(key);
  } else {
    // Waiting for the quota keeps what is shown; a real error shows nothing.
    co_return Outcome{std::nullopt, r.ok && (r.status == 403 || r.status == 429) && quiet()};
  }
  // A branch with no runs gives an empty Outcome.
  if (!run) co_return Outcome{};
  std::optional<QString> step;
  // Only a failing run costs a jobs request, and stepOf() may answer that from its cache.
  if (state(*run) == CIRun::State::failure) step = co_await stepOf(slug, *run, token);
  if (!self) co_return Outcome{};
  // The age is measured against a fresh clock reading taken after both requests have finished.
  co_return Outcome{makeRun(*run, step, m_now()), false};
}
