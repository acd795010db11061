#pragma once

#include "core/BootTimer.h"
#include "settings/SettingsRules.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class PeriodicLoop;
class QNetworkAccessManager;
class QSettings;

// The latest release as the update feed describes it: a small JSON object
// {"version": "1.4.0", "url": "https://…", "notes": "…"}.
struct UpdateRelease {
  QString version;
  QString page;
  QString notes;
  bool operator==(const UpdateRelease &) const = default;
};

// Checks a JSON feed of the latest release: shortly after start and then
// once a day while automatic checks are on, and whenever the user asks. A
// newer version than the running one shows in the updates section and as a
// desktop notification with the release page. Requests carry a time-out and
// the feed's last ETag; the automatic-check choice, the ETag and the feed it
// belongs to are kept in the settings file. Main thread only.
class UpdateChecker : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by the settings window")
  Q_PROPERTY(bool autoCheck READ autoCheck NOTIFY autoCheckChanged)
  Q_PROPERTY(QString autoCheckLabel READ autoCheckLabel NOTIFY autoCheckChanged)
  Q_PROPERTY(bool isChecking READ isChecking NOTIFY statusChanged)
  Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
  Q_PROPERTY(QString statusColor READ statusColor NOTIFY statusChanged)
  Q_PROPERTY(bool showsDownload READ showsDownload NOTIFY statusChanged)

 public:
  struct Deps {
    // The feed's address, fixed at build time; empty: checks are off.
    QUrl feed;
    // The running program's version.
    QString currentVersion;
    // The settings file (INI) that keeps the choice and the ETag; empty: kept
    // in memory only.
    QString settingsPath;
    // A request that sees no data for this long ends as a failure; the whole
    // exchange is bounded by twice that.
    std::chrono::milliseconds timeout{15'000};
    // The first automatic check after start, then the pause between checks.
    qint64 firstCheckMs = 30'000;
    qint64 intervalMs = 24 * 3600 * 1000;
    // A desktop notification (title, body); absent: none.
    std::function<void(const QString &, const QString &)> notify;
    // Opens the release page; absent: nothing opens.
    std::function<void(const QUrl &)> openUrl;
    BootTimer::Clock clock = BootTimer::bootNowNs;
  };

  explicit UpdateChecker(Deps deps, QObject *parent = nullptr);
  ~UpdateChecker() override;

  // The automatic checks: one after firstCheckMs, then one per intervalMs,
  // each only while autoCheck is on and a feed is set.
  void start();
  void stop();

  bool autoCheck() const { return m_autoCheck; }
  QString autoCheckLabel() const { return SettingsRules::autoCheckLabel(m_autoCheck); }
  Q_INVOKABLE void setAutoCheck(bool on);
  Q_INVOKABLE void toggleAutoCheck() { setAutoCheck(!m_autoCheck); }

  const UpdateStatus &status() const { return m_status; }
  bool isChecking() const { return m_status.kind == UpdateStatus::Kind::checking; }
  QString statusText() const { return SettingsRules::updateStatusText(m_status); }
  QString statusColor() const { return SettingsRules::updateStatusColor(m_status); }
  bool showsDownload() const { return SettingsRules::showsDownload(m_status); }

  // One check. A newer version notifies: always when the user asked, once per
  // version for the automatic checks. A check while one runs is not started
  // (the status as it stands is returned).
  QCoro::Task<UpdateStatus> check(bool automatic = false);
  Q_INVOKABLE void checkNow() { check(false); }
  // Opens the release page of the available version.
  Q_INVOKABLE void download();

  // The feed's body, or nothing when it is not one: not a JSON object, or a
  // version that is no version.
  static std::optional<UpdateRelease> parseFeed(const QByteArray &body);

 Q_SIGNALS:
  void autoCheckChanged();
  void statusChanged();

 private:
  struct Fetched;
  QCoro::Task<Fetched> fetch();
  UpdateStatus outcome(const UpdateRelease &release) const;
  void setStatus(const UpdateStatus &status);
  QVariant stored(const char *key) const;
  void store(const char *key, const QVariant &value);
  QNetworkAccessManager *manager();

  Deps m_deps;
  std::unique_ptr<QSettings> m_settings;  // null: memory only
  QHash<QString, QVariant> m_memory;
  bool m_autoCheck = true;
  UpdateStatus m_status;
  PeriodicLoop *m_loop = nullptr;
  int m_passes = 0;  // the loop's first pass only waits
  QNetworkAccessManager *m_manager = nullptr;
};
