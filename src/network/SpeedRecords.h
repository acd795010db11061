#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <optional>

namespace SpeedPhaseNs {
Q_NAMESPACE
// The stages of one speed test, in the order they run.
enum class SpeedPhase { ping, download, upload, done };
Q_ENUM_NS(SpeedPhase)
}  // namespace SpeedPhaseNs
using SpeedPhaseNs::SpeedPhase;

namespace SpeedPhases {
// The stored form: "ping", "download", "upload", "done".
QString rawValue(SpeedPhase phase);
}  // namespace SpeedPhases

namespace SpeedFigures {
// A rate or a latency as the network tab writes it: rounded to a whole number
// (halves away from zero), no grouping; an em dash when it was not measured.
QString text(std::optional<double> value);
}  // namespace SpeedFigures

// Where a run of a speed test goes and how much it moves. An empty base URL
// turns the test into a run that fails every step (no request leaves).
struct SpeedTestConfig {
  QUrl baseURL;  // the service root; "/__down" and "/__up" below it
  qint64 downloadBytes = 50'000'000;
  qint64 uploadBytes = 20'000'000;
  int timeoutMs = 60'000;  // per request, without progress
};

// The state of a running test: the phase and whatever was measured so far.
// QML reads the figures as numbers or null, and their texts.
struct SpeedProgress {
  Q_GADGET
  Q_PROPERTY(QString phase READ phaseName)
  Q_PROPERTY(QVariant latencyMs READ latencyValue)
  Q_PROPERTY(QVariant downloadMbps READ downloadValue)
  Q_PROPERTY(QVariant uploadMbps READ uploadValue)
  Q_PROPERTY(QString latencyText READ latencyText)
  Q_PROPERTY(QString downloadText READ downloadText)
  Q_PROPERTY(QString uploadText READ uploadText)

 public:
  SpeedPhase phase = SpeedPhase::ping;
  std::optional<double> latencyMs;     // best of the attempts; absent until measured or when all failed
  std::optional<double> downloadMbps;  // 10^6 bits per second, averaged over the phase so far
  std::optional<double> uploadMbps;

  QString phaseName() const { return SpeedPhases::rawValue(phase); }
  QVariant latencyValue() const { return latencyMs ? QVariant(*latencyMs) : QVariant(); }
  QVariant downloadValue() const { return downloadMbps ? QVariant(*downloadMbps) : QVariant(); }
  QVariant uploadValue() const { return uploadMbps ? QVariant(*uploadMbps) : QVariant(); }
  QString latencyText() const { return SpeedFigures::text(latencyMs); }
  QString downloadText() const { return SpeedFigures::text(downloadMbps); }
  QString uploadText() const { return SpeedFigures::text(uploadMbps); }

  bool operator==(const SpeedProgress &) const = default;
};
Q_DECLARE_METATYPE(SpeedProgress)

// The outcome of a finished run. Latency and download read 0 when they could
// not be measured; the upload stays absent.
struct SpeedTestResult {
  Q_GADGET
  Q_PROPERTY(double latencyMs MEMBER latencyMs)
  Q_PROPERTY(double downloadMbps MEMBER downloadMbps)
  Q_PROPERTY(QVariant uploadMbps READ uploadValue)
  Q_PROPERTY(QString latencyText READ latencyText)
  Q_PROPERTY(QString downloadText READ downloadText)
  Q_PROPERTY(QString uploadText READ uploadText)

 public:
  double latencyMs = 0;
  double downloadMbps = 0;
  std::optional<double> uploadMbps;

  // The result that a run's last progress stands for.
  static SpeedTestResult from(const SpeedProgress &last);

  QVariant uploadValue() const { return uploadMbps ? QVariant(*uploadMbps) : QVariant(); }
  QString latencyText() const { return SpeedFigures::text(latencyMs); }
  QString downloadText() const { return SpeedFigures::text(downloadMbps); }
  QString uploadText() const { return SpeedFigures::text(uploadMbps); }

  bool operator==(const SpeedTestResult &) const = default;
};
Q_DECLARE_METATYPE(SpeedTestResult)
