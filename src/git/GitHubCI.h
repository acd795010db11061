#pragma once

#include "git/CIRun.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <functional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

// Where the REST API is and how long a request may take.
struct GitHubConfig {
  QUrl baseUrl;  // https://api.github.com in production; empty: no requests
  std::chrono::milliseconds requestTimeout{15'000};   // silence on the line
  std::chrono::milliseconds resourceTimeout{25'000};  // the whole exchange
};

// Client of GitHub's Actions API: the newest run of a branch and, for a
// failure, the job and step that failed. It remembers just enough to be kind
// to the API's quota: the ETag and run of each address (a 304 costs no quota
// and keeps the run, its age recomputed), the failed step of each failed run
// (asked once per run), and a quiet time while the quota is out or GitHub
// asked to wait. Main thread only.
class GitHubCI : public QObject {
  Q_OBJECT
 public:
  using WallClock = std::function<QDateTime()>;

  // A run, or none; `keepShown` when nothing was learnt because GitHub asked
  // us to wait (the run already shown stays).
  struct Outcome {
    std::optional<CIRun> run;
    bool keepShown = false;
  };

  explicit GitHubCI(GitHubConfig config, WallClock now = {}, QObject *parent = nullptr);
  ~GitHubCI() override;

  QCoro::Task<Outcome> fetch(QString slug, QString branch, QString token);

  // Requests sent so far (a quiet time or a remembered step sends none).
  int requestCount() const { return m_requests; }
  // Until when nothing is sent; invalid when requests may go.
  QDateTime quietUntil() const { return m_quietUntil; }

  // The pieces, pure.
  static QUrl runsUrl(const QUrl &base, const QString &slug, const QString &branch);
  static QUrl jobsUrl(const QUrl &base, const QString &slug, qint64 runId);
  // The first run of a runs answer. `decoded` false: the body is not one.
  static std::optional<QJsonObject> newestRun(const QByteArray &body, bool *decoded);
  static CIRun::State state(const QJsonObject &run);
  // The failing job's name, " → " and its failing step's name (or the job
  // alone); nothing when no job failed or the body does not decode.
  static std::optional<QString> failedStep(const QByteArray &jobsBody);
  static QString firstLine(const QString &text);
  // "59s", "1m", "3h", "1d" since an internet date-time; nothing when it does
  // not parse.
  static std::optional<QString> relative(const QString &text, const QDateTime &now);
  static CIRun makeRun(const QJsonObject &run, const std::optional<QString> &failedStep, const QDateTime &now);

 private:
  struct Response {
    bool ok = false;  // an HTTP answer arrived
    int status = 0;
    QByteArray body;
    QByteArray etag;
  };
  QCoro::Task<Response> get(QUrl url, QString token, QByteArray etag);
  QNetworkAccessManager *manager();
  bool quiet() const;
  QCoro::Task<std::optional<QString>> stepOf(QString slug, QJsonObject run, QString token);

  struct KnownRuns {
    QByteArray etag;
    std::optional<QJsonObject> run;  // nothing: the branch has no runs
  };
  struct KnownStep {
    QString updatedAt;
    std::optional<QString> step;
  };

  GitHubConfig m_config;
  WallClock m_now;
  QNetworkAccessManager *m_manager = nullptr;
  QHash<QString, KnownRuns> m_runs;   // by runs address
  QHash<QString, KnownStep> m_steps;  // by slug and run id
  QByteArray m_tokenHash;             // what the remembered answers were given for
  QDateTime m_quietUntil;
  int m_requests = 0;
};
