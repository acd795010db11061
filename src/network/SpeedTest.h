#pragma once

#include "network/SpeedRecords.h"

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <coroutine>
#include <optional>
#include <qcoro/qcoroasyncgenerator.h>

class QNetworkAccessManager;
class QNetworkReply;

// One speed test: latency, then download, then upload against the speed-test
// service, published as a stream of progress values. An object serves one run.
//
// The object lives on the main thread; Qt's network layer moves the bytes (and
// does TLS) on its own thread and hands the download over in chunks, which are
// counted and dropped at once. The reply buffer is capped, so a slow main
// thread holds back the socket instead of piling the download up in memory.
//
// Destroying the object (or the stream's consumer dropping both) aborts the
// transfer in flight; nothing else cancels a run.
class SpeedTest : public QObject {
  Q_OBJECT
 public:
  explicit SpeedTest(SpeedTestConfig config, QObject *parent = nullptr);
  ~SpeedTest() override;

  // Starts the run on the first read and yields every published value in
  // order: the forced value of each phase change and, in between, the rates
  // at most every 80 ms. Ends after the value of phase `done`, which comes
  // also when every request failed. Call once.
  QCoro::AsyncGenerator<SpeedProgress> stream();

  // Megabits (10^6 bits) per second for bytes moved in elapsedNs; nothing
  // within the first 50 ms, where connection set-up swamps the figure.
  static std::optional<double> rateMbps(qint64 bytes, qint64 elapsedNs);
  // The monotonic clock of the run, in nanoseconds.
  static qint64 nowNs();

  static constexpr qint64 kThrottleNs = 80'000'000;
  static constexpr qint64 kMinElapsedNs = 50'000'000;
  static constexpr int kPingAttempts = 3;

 Q_SIGNALS:
  // Every value that reaches the stream, with the moment (nowNs) it was
  // published and whether it was a forced one (a phase change).
  void published(const SpeedProgress &progress, qint64 atNs, bool forced);

 private:
  void start();
  void ping(int attempt);
  void downloadPhase();
  void readDownload();
  void finishDownload();
  void uploadPhase();
  void onUploadProgress(qint64 bytesSent);
  void finishUpload();
  void emitProgress(bool force);
  // A phase that moved bytes but ended within 50 ms still gets its figure.
  static void settleRate(std::optional<double> &rate, qint64 bytes, qint64 elapsedNs);
  // Resumes the stream's reader, from the event loop: never inside a network
  // handler, where the reader could drop this object under our feet.
  void wakeStream();
  struct NextValue;
  QNetworkRequest request(const QString &path, std::optional<qint64> bytes) const;
  QNetworkAccessManager *session();

  SpeedTestConfig m_config;
  SpeedProgress m_progress;
  qint64 m_lastEmitNs;
  bool m_started = false;
  bool m_ended = false;
  QList<SpeedProgress> m_pending;          // published, not yet read by the stream
  std::coroutine_handle<> m_streamWaiter;  // the stream, suspended until a value or the end

  qint64 m_pingStartNs = 0;
  qint64 m_downloadBytes = 0;
  std::optional<qint64> m_downloadStartNs;
  qint64 m_downloadLastNs = 0;  // when the last counted chunk came
  std::optional<qint64> m_uploadStartNs;
  qint64 m_uploadSent = 0;  // the last report of bytes sent, and when it came
  qint64 m_uploadLastNs = 0;
  QByteArray m_uploadBody;  // built once per run, released when the upload ends
  QByteArray m_scratch;     // where download chunks land before they are dropped

  // The latency requests go through a loader of their own, like any client's
  // request would; the transfers through the test's session, made on first use.
  QNetworkAccessManager *m_pingLoader = nullptr;
  QNetworkAccessManager *m_session = nullptr;
  QPointer<QNetworkReply> m_reply;  // the one request in flight
};
