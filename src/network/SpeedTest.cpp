#include "network/SpeedTest.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <algorithm>
#include <chrono>
#include <utility>

namespace {
// The most the reply may hold before Qt stops reading the socket: a few
// frames' worth of a gigabit link, so short stalls of the main thread do not
// slow the transfer, while the download never accumulates in memory.
constexpr qint64 kReadBufferBytes = 2 * 1024 * 1024;
constexpr qint64 kScratchBytes = 64 * 1024;

bool isSuccess(const QNetworkReply *reply) {
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  return status >= 200 && status < 300;
}

// An answer of any status means the request made the round trip.
bool wasAnswered(const QNetworkReply *reply) {
  return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}
}  // namespace

SpeedTest::SpeedTest(SpeedTestConfig config, QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_lastEmitNs(nowNs()) {}

SpeedTest::~SpeedTest() {
  // Qt may report an aborted reply at once; the handlers must not run on a
  // half-destroyed test.
  if (m_reply) {
    m_reply->disconnect(this);
    m_reply->abort();
  }
}

qint64 SpeedTest::nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::optional<double> SpeedTest::rateMbps(qint64 bytes, qint64 elapsedNs) {
  if (elapsedNs <= kMinElapsedNs) return std::nullopt;
  return double(bytes) * 8.0 / (double(elapsedNs) / 1e9) / 1e6;
}

void SpeedTest::settleRate(std::optional<double> &rate, qint64 bytes, qint64 elapsedNs) {
  // The 50 ms floor keeps connection set-up from skewing the running figure;
  // a whole transfer that fit inside it was simply fast, not unmeasured.
  if (rate || bytes <= 0 || elapsedNs <= 0) return;
  rate = double(bytes) * 8.0 / (double(elapsedNs) / 1e9) / 1e6;
}

// Suspends the stream until a value is pending or the run has ended.
struct SpeedTest::NextValue {
  SpeedTest *test;
  bool await_ready() const noexcept { return !test->m_pending.isEmpty() || test->m_ended; }
  void await_suspend(std::coroutine_handle<> waiter) noexcept { test->m_streamWaiter = waiter; }
  void await_resume() const noexcept {}
};

QCoro::AsyncGenerator<SpeedProgress> SpeedTest::stream() {
  start();
  for (;;) {
    // A wake-up may find nothing new (it was meant for a value already read).
    while (m_pending.isEmpty() && !m_ended) co_await NextValue{this};
    if (m_pending.isEmpty()) co_return;  // ended, and everything was read
    co_yield m_pending.takeFirst();
  }
}

void SpeedTest::wakeStream() {
  if (!m_streamWaiter) return;
  // Queued on this object: dropped if the test is gone by then.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (!m_streamWaiter) return;
        std::exchange(m_streamWaiter, nullptr).resume();
      },
      Qt::QueuedConnection);
}

QNetworkAccessManager *SpeedTest::session() {
  if (!m_session) m_session = new QNetworkAccessManager(this);
  return m_session;
}

QNetworkRequest SpeedTest::request(const QString &path, std::optional<qint64> bytes) const {
  QUrl url = m_config.baseURL;
  QString base = url.path();
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  url.setPath(base + path);
  if (bytes) url.setQuery(QStringLiteral("bytes=%1").arg(*bytes));
  QNetworkRequest request(url);
  // HTTP/1.1: its flow control is what keeps the capped read buffer honest.
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  // Asking for the body as is; a compressed body of zeros would measure nothing.
  request.setRawHeader("Accept-Encoding", "identity");
  request.setTransferTimeout(m_config.timeoutMs);
  return request;
}

void SpeedTest::start() {
  if (m_started) return;
  m_started = true;
  m_scratch.resize(kScratchBytes);
  ping(0);
}

void SpeedTest::ping(int attempt) {
  if (!m_pingLoader) m_pingLoader = new QNetworkAccessManager(this);
  m_pingStartNs = nowNs();
  QNetworkReply *reply = m_pingLoader->get(request(QStringLiteral("/__down"), 0));
  m_reply = reply;
  connect(reply, &QNetworkReply::finished, this, [this, reply, attempt] {
    const double elapsedMs = double(nowNs() - m_pingStartNs) / 1e6;
    reply->deleteLater();
    m_reply = nullptr;
    // A failed attempt is skipped; the best of the others counts.
    if (wasAnswered(reply))
      m_progress.latencyMs = m_progress.latencyMs ? std::min(*m_progress.latencyMs, elapsedMs) : elapsedMs;
    if (attempt + 1 < kPingAttempts) {
      ping(attempt + 1);
      return;
    }
    m_progress.phase = SpeedPhase::download;
    emitProgress(true);
    downloadPhase();
  });
}

void SpeedTest::downloadPhase() {
  m_downloadBytes = 0;
  m_downloadStartNs = nowNs();
  QNetworkReply *reply = session()->get(request(QStringLiteral("/__down"), m_config.downloadBytes));
  reply->setReadBufferSize(kReadBufferBytes);
  m_reply = reply;
  connect(reply, &QNetworkReply::readyRead, this, &SpeedTest::readDownload);
  connect(reply, &QNetworkReply::finished, this, &SpeedTest::finishDownload);
}

void SpeedTest::readDownload() {
  if (!m_reply) return;
  qint64 received = 0;
  for (qint64 n; (n = m_reply->read(m_scratch.data(), m_scratch.size())) > 0;) received += n;
  // The body of an error answer (a block page, a rate limit) is no download:
  // counting it would report a speed for a test that never ran.
  if (received == 0 || !isSuccess(m_reply)) return;
  m_downloadBytes += received;
  m_downloadLastNs = nowNs();
  if (!m_downloadStartNs) return;
  if (const auto rate = rateMbps(m_downloadBytes, m_downloadLastNs - *m_downloadStartNs)) {
    m_progress.downloadMbps = rate;
    emitProgress(false);
  }
}

void SpeedTest::finishDownload() {
  readDownload();  // whatever arrived with the end of the transfer
  if (m_downloadStartNs)
    settleRate(m_progress.downloadMbps, m_downloadBytes, m_downloadLastNs - *m_downloadStartNs);
  m_reply->deleteLater();
  m_reply = nullptr;
  // A failed transfer just ends the phase; its rate keeps the last figure.
  m_progress.phase = SpeedPhase::upload;
  emitProgress(true);
  uploadPhase();
}

void SpeedTest::uploadPhase() {
  m_uploadBody = QByteArray(m_config.uploadBytes, '\0');
  QNetworkRequest req = request(QStringLiteral("/__up"), std::nullopt);
  req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
  // The clock starts once the body exists, so building it is not counted as
  // time on the wire.
  m_uploadStartNs = nowNs();
  QNetworkReply *reply = session()->post(req, m_uploadBody);
  reply->setReadBufferSize(kScratchBytes);
  m_reply = reply;
  connect(reply, &QNetworkReply::uploadProgress, this,
          [this](qint64 sent, qint64) { onUploadProgress(sent); });
  // The answer's body means nothing; drop it so it cannot pile up.
  connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
    while (reply->read(m_scratch.data(), m_scratch.size()) > 0) {
    }
  });
  connect(reply, &QNetworkReply::finished, this, &SpeedTest::finishUpload);
}

void SpeedTest::onUploadProgress(qint64 bytesSent) {
  if (!m_uploadStartNs || bytesSent <= 0) return;
  m_uploadSent = bytesSent;
  m_uploadLastNs = nowNs();
  if (const auto rate = rateMbps(bytesSent, m_uploadLastNs - *m_uploadStartNs)) {
    m_progress.uploadMbps = rate;
    emitProgress(false);
  }
}

void SpeedTest::finishUpload() {
  // Bytes handed to the network count only when the server took the body.
  if (m_uploadStartNs && m_reply->error() == QNetworkReply::NoError)
    settleRate(m_progress.uploadMbps, m_uploadSent, m_uploadLastNs - *m_uploadStartNs);
  m_reply->deleteLater();
  m_reply = nullptr;
  m_uploadBody = QByteArray();
  m_scratch = QByteArray();
  m_progress.phase = SpeedPhase::done;
  emitProgress(true);
  m_ended = true;
  // The run is over: connections are closed now, not when the object goes.
  if (m_session) m_session->deleteLater();
  if (m_pingLoader) m_pingLoader->deleteLater();
  m_session = m_pingLoader = nullptr;
  wakeStream();
}

void SpeedTest::emitProgress(bool force) {
  const qint64 now = nowNs();
  if (!force && now - m_lastEmitNs <= kThrottleNs) return;
  m_lastEmitNs = now;
  m_pending.append(m_progress);
  Q_EMIT published(m_progress, now, force);
  wakeStream();
}
