#include "claude/ClaudeUsageAPI.h"
#include "app/NotchViewModel.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMetaProperty>
#include <QMutex>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtConcurrent>

namespace {

const QDateTime kNow = QDateTime(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC);

// The example answers of the account API.
const QByteArray kFiveHourBody =
    "{\"five_hour\":{\"utilization\":37.5,\"resets_at\":\"2025-06-01T15:00:00.123+00:00\"},\"seven_day\":"
    "null,"
    "\"extra_usage\":{\"is_enabled\":false}}";
const QByteArray kOpusOnlyBody = "{\"seven_day_opus\":{\"utilization\":10}}";

struct Reply {
  int status = 200;
  QByteArray body;
  int delayMs = 0;
  bool never = false;  // accept the request, then stay silent
};
using Script = QList<Reply>;

Reply ok(const QByteArray &body = kFiveHourBody) { return {200, body}; }
Reply status(int code) { return {code, "{\"error\":{\"type\":\"x\"}}"}; }
Reply silent() { return {0, {}, 0, true}; }

}  // namespace
Q_DECLARE_METATYPE(Reply)

namespace {

// A loopback HTTP server standing in for the account API: answers each request
// with the next reply of its script (the last one repeats) and keeps what it
// was sent.
class FakeUsageServer : public QObject {
 public:
  Script script;
  QList<QByteArray> heads;  // request line and headers, as received

  FakeUsageServer() {
    QVERIFY(m_server.listen(QHostAddress::LocalHost));
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
      }
    });
  }
  QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }
  int requests() const { return int(heads.size()); }
  QStringList tokens() const {
    QStringList out;
    for (const QByteArray &head : heads)
      for (const QByteArray &l : head.split('\n'))
        if (l.toLower().startsWith("authorization: bearer "))
          out.append(QString::fromLatin1(l.mid(22).trimmed()));
    return out;
  }

 private:
  void onReadable(QTcpSocket *socket) {
    QByteArray &buffer = m_pending[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) return;
    heads.append(buffer.left(end));
    buffer.clear();
    const Reply reply = script.isEmpty() ? ok() : script.size() == 1 ? script.first() : script.takeFirst();
    if (reply.never) return;
    QTimer::singleShot(reply.delayMs, socket, [socket, reply] {
      QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) + " Whatever\r\n" +
                            "Content-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                            QByteArray::number(reply.body.size()) + "\r\n\r\n" + reply.body;
      socket->write(response);
      socket->disconnectFromHost();
    });
  }

  QTcpServer m_server;
  QHash<QTcpSocket *, QByteArray> m_pending;
};

// A model whose login, endpoint, clock and home come from the test.
struct Fixture {
  FakeUsageServer server;
  QTemporaryDir home;
  QMutex mutex;
  QList<std::optional<ClaudeCreds>> logins;  // one per read; the last one repeats
  int reads = 0;
  QDateTime now = kNow;

  void setTokens(const QStringList &tokens, std::optional<QDateTime> expiry = std::nullopt) {
    logins.clear();
    for (const QString &t : tokens)
      logins.append(t.isEmpty() ? std::nullopt : std::optional<ClaudeCreds>(ClaudeCreds{t, expiry}));
  }

  NotchViewModel::Deps services() {
    NotchViewModel::Deps s;
    s.claude.claudeCredentials = [this]() -> std::optional<ClaudeCreds> {
      QMutexLocker lock(&mutex);
      ++reads;
      if (logins.isEmpty()) return std::nullopt;
      return logins.size() == 1 ? logins.first() : logins.takeFirst();
    };
    s.claude.claudeApi.baseUrl = server.url();
    s.claude.claudeApi.requestTimeout = std::chrono::milliseconds(400);
    s.claude.claudeApi.resourceTimeout = std::chrono::milliseconds(800);
    s.claude.wallClock = [this] { return now; };
    s.claude.claudeFolders = {home.path() + QLatin1String("/.claude")};
    s.servers.scanPorts = [] { return QtFuture::makeReadyFuture(QList<DevServer>{}); };
    s.network.interfaces = [] { return QList<NetworkInterface>{}; };
    return s;
  }
};

void runPoll(NotchViewModel &m) {
  bool done = false;
  QCoro::connect(m.claude()->pollRealUsage(), &m, [&] { done = true; });
  QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
  QVERIFY(!m.claude()->isRefreshingClaude());
}

ClaudeFetchResult runFetch(ClaudeUsageAPI &api, const QString &token) {
  std::optional<ClaudeFetchResult> result;
  QCoro::connect(api.fetch(token), &api, [&](ClaudeFetchResult r) { result = r; });
  [&] { QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000); }();
  return result.value_or(ClaudeFetchResult{});
}

ClaudeRealUsage reading(const QByteArray &body) { return *ClaudeUsageAPI::parseUsage(body, kNow); }

}  // namespace

class TestClaudeUsageAPI : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // How a status and body become a reading or an error.
  void mapResponse_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("errorKind");  // -1: a reading
    const int reading = -1;
    using K = ClaudeUsageError::Kind;
    QTest::newRow("200 example") << 200 << kFiveHourBody << reading;
    QTest::newRow("200 empty object") << 200 << QByteArray("{}") << reading;
    QTest::newRow("200 utilization as text")
        << 200 << QByteArray("{\"five_hour\":{\"utilization\":\"12\"}}") << int(K::badResponse);
    QTest::newRow("200 window as number") << 200 << QByteArray("{\"seven_day\":3}") << int(K::badResponse);
    QTest::newRow("200 resets_at as number")
        << 200 << QByteArray("{\"five_hour\":{\"utilization\":1,\"resets_at\":5}}") << int(K::badResponse);
    QTest::newRow("200 array") << 200 << QByteArray("[]") << int(K::badResponse);
    QTest::newRow("200 garbage") << 200 << QByteArray("<html>oops</html>") << int(K::badResponse);
    QTest::newRow("401") << 401 << QByteArray() << int(K::unauthorized);
    QTest::newRow("403") << 403 << QByteArray() << int(K::unauthorized);
    QTest::newRow("429") << 429 << QByteArray() << int(K::rateLimited);
    QTest::newRow("500") << 500 << QByteArray() << int(K::http);
    QTest::newRow("204") << 204 << QByteArray() << int(K::http);
  }
  void mapResponse() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, errorKind);
    const ClaudeFetchResult r = ClaudeUsageAPI::mapResponse(status, body, kNow);
    QCOMPARE(r.usage.has_value(), errorKind < 0);
    QCOMPARE(r.error ? int(r.error->kind) : -1, errorKind);
    if (r.error && r.error->kind == ClaudeUsageError::Kind::http) QCOMPARE(r.error->status, status);
  }

  void windows_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QVariant>("fiveHourPct");  // null: no window
    QTest::addColumn<QDateTime>("fiveHourReset");
    QTest::addColumn<bool>("sevenDay");
    QTest::addColumn<bool>("hasData");
    const QDateTime three = QDateTime(QDate(2025, 6, 1), QTime(15, 0), Qt::UTC);
    QTest::newRow("example") << kFiveHourBody << QVariant(37.5) << three.addMSecs(123) << false << true;
    QTest::newRow("opus only") << kOpusOnlyBody << QVariant() << QDateTime() << false << false;
    QTest::newRow("reset without utilization")
        << QByteArray(
               "{\"five_hour\":{\"resets_at\":\"2025-06-01T15:00:00Z\"},\"seven_day\":{\"utilization\":0}}")
        << QVariant() << QDateTime() << true << true;
    QTest::newRow("reset without fraction")
        << QByteArray("{\"five_hour\":{\"utilization\":5,\"resets_at\":\"2025-06-01T15:00:00Z\"}}")
        << QVariant(5.0) << three << false << true;
    QTest::newRow("unreadable reset")
        << QByteArray("{\"five_hour\":{\"utilization\":5,\"resets_at\":\"tomorrow\"}}") << QVariant(5.0)
        << QDateTime() << false << true;
    QTest::newRow("over 100 %") << QByteArray("{\"five_hour\":{\"utilization\":120,\"resets_at\":null}}")
                                << QVariant(120.0) << QDateTime() << false << true;
  }
  void windows() {
    QFETCH(QByteArray, body);
    QFETCH(QVariant, fiveHourPct);
    QFETCH(QDateTime, fiveHourReset);
    QFETCH(bool, sevenDay);
    QFETCH(bool, hasData);
    const auto usage = ClaudeUsageAPI::parseUsage(body, kNow);
    QVERIFY(usage);
    QCOMPARE(usage->updatedAt, kNow);
    QCOMPARE(usage->fiveHour ? QVariant(usage->fiveHour->usedPercentage) : QVariant(), fiveHourPct);
    QCOMPARE(usage->fiveHour && usage->fiveHour->resetsAt ? *usage->fiveHour->resetsAt : QDateTime(),
             fiveHourReset);
    QCOMPARE(usage->sevenDay.has_value(), sevenDay);
    QCOMPARE(usage->hasData(), hasData);
  }

  // Method, path and the fixed headers, whatever the base URL carries.
  void fetchSendsFixedRequest() {
    FakeUsageServer server;
    ClaudeApiConfig config;
    config.baseUrl = server.url();
    config.baseUrl.setPath(QStringLiteral("/ignored"));
    config.baseUrl.setQuery(QStringLiteral("x=1"));
    ClaudeUsageAPI api(config, [] { return kNow; });
    const ClaudeFetchResult r = runFetch(api, QStringLiteral("tok-123"));
    QVERIFY(r.usage);
    QCOMPARE(*r.usage, reading(kFiveHourBody));
    QCOMPARE(server.requests(), 1);
    const QList<QByteArray> head = server.heads.first().split('\n');
    QCOMPARE(head.first().trimmed(), QByteArray("GET /api/oauth/usage HTTP/1.1"));
    QByteArrayList headers;
    for (const QByteArray &l : head.mid(1)) headers.append(l.trimmed().toLower());
    QVERIFY(headers.contains("authorization: bearer tok-123"));
    QVERIFY(headers.contains("anthropic-beta: oauth-2025-04-20"));
    QVERIFY(headers.contains("user-agent: claude-code/2.1.5"));
    QVERIFY(headers.contains("content-type: application/json"));
  }

  // Silence past the request time-out, or an exchange past the whole-request
  // time-out, ends the request as a transport failure.
  void timeouts_data() {
    QTest::addColumn<int>("requestMs");
    QTest::addColumn<int>("resourceMs");
    QTest::newRow("request time-out") << 300 << 60000;
    QTest::newRow("resource time-out") << 60000 << 300;
  }
  void timeouts() {
    QFETCH(int, requestMs);
    QFETCH(int, resourceMs);
    FakeUsageServer server;
    server.script = {silent()};
    ClaudeApiConfig config;
    config.baseUrl = server.url();
    config.requestTimeout = std::chrono::milliseconds(requestMs);
    config.resourceTimeout = std::chrono::milliseconds(resourceMs);
    ClaudeUsageAPI api(config);
    QElapsedTimer clock;
    clock.start();
    const ClaudeFetchResult r = runFetch(api, QStringLiteral("t"));
    QVERIFY(clock.elapsed() < 5000);
    QVERIFY(r.error);
    QCOMPARE(r.error->kind, ClaudeUsageError::Kind::transport);
  }

  // Replies past 1 MiB are cut off and count as unreadable, however valid
  // the JSON; a large reply under the cap is still read.
  void replyCap_data() {
    QTest::addColumn<int>("bodyBytes");
    QTest::addColumn<bool>("read");
    QTest::newRow("900 KB") << 900'000 << true;
    QTest::newRow("1.5 MB") << 1'500'000 << false;
    QTest::newRow("5 MB") << 5'000'000 << false;
  }
  void replyCap() {
    QFETCH(int, bodyBytes);
    QFETCH(bool, read);
    QByteArray body = kFiveHourBody;
    body.chop(1);
    body += ",\"padding\":\"" + QByteArray(bodyBytes - body.size() - 14, 'x') + "\"}";
    QCOMPARE(body.size(), bodyBytes);
    QVERIFY(QJsonDocument::fromJson(body).isObject());
    Fixture f;
    f.setTokens({QStringLiteral("tok")});
    f.server.script = {ok(body)};
    NotchViewModel m(f.services());
    runPoll(m);
    QCOMPARE(m.claude()->claudeReal().has_value(), read);
    QCOMPARE(m.claude()->claudeError(), read ? std::nullopt : std::optional<QString>(QStringLiteral("No pude leer el uso real.")));
  }

  // One poll against the server: what the tab shows afterwards.
  void poll_data() {
    QTest::addColumn<QStringList>("logins");  // one per read of the stored login; "" = none
    QTest::addColumn<Script>("replies");
    QTest::addColumn<bool>("hadReading");    // a reading and an older status on screen before
    QTest::addColumn<QVariant>("error");     // the status afterwards; null: none
    QTest::addColumn<QByteArray>("stored");  // the body now on screen; empty: what was there before
    QTest::addColumn<QStringList>("sent");   // the tokens the server saw
    const QVariant older = QStringLiteral("older status");
    const QVariant expired = QStringLiteral("Token de Claude expirado — usá Claude Code una vez.");
    const QVariant cannotRead = QStringLiteral("No pude leer el uso real.");
    const QStringList one{"tok"};
    QTest::newRow("200") << one << Script{ok()} << false << QVariant() << kFiveHourBody << one;
    QTest::newRow("200 replaces reading and status")
        << one << Script{ok()} << true << QVariant() << kFiveHourBody << one;
    QTest::newRow("200 opus only") << one << Script{ok(kOpusOnlyBody)} << false << QVariant() << kOpusOnlyBody
                                   << one;
    QTest::newRow("401 then success after reread")
        << QStringList{"old", "new"} << Script{status(401), ok()} << false << QVariant() << kFiveHourBody
        << QStringList{"old", "new"};
    QTest::newRow("403 then success after reread")
        << QStringList{"old", "new"} << Script{status(403), ok()} << false << QVariant() << kFiveHourBody
        << QStringList{"old", "new"};
    QTest::newRow("401 twice, same token resent") << one << Script{status(401), status(401)} << true
                                                  << expired << QByteArray() << QStringList{"tok", "tok"};
    QTest::newRow("401, reread finds nothing")
        << QStringList{"tok", ""} << Script{status(401)} << false << expired << QByteArray() << one;
    QTest::newRow("401, retry fails otherwise") << QStringList{"a", "b"} << Script{status(401), status(500)}
                                                << false << expired << QByteArray() << QStringList{"a", "b"};
    QTest::newRow("429 without reading")
        << one << Script{status(429)} << false << QVariant(QStringLiteral("Rate limit — reintentando…"))
        << QByteArray() << one;
    QTest::newRow("429 with reading") << one << Script{status(429)} << true << older << QByteArray() << one;
    QTest::newRow("500 without reading")
        << one << Script{status(500)} << false << cannotRead << QByteArray() << one;
    QTest::newRow("500 with reading") << one << Script{status(500)} << true << older << QByteArray() << one;
    QTest::newRow("garbage body") << one << Script{ok("not json at all")} << false << cannotRead
                                  << QByteArray() << one;
    QTest::newRow("never answers") << one << Script{silent()} << false << cannotRead << QByteArray() << one;
    QTest::newRow("no login") << QStringList{""} << Script{} << true
                              << QVariant(QStringLiteral("No encontré tu login de Claude Code."))
                              << QByteArray() << QStringList{};
  }
  void poll() {
    QFETCH(QStringList, logins);
    QFETCH(Script, replies);
    QFETCH(bool, hadReading);
    QFETCH(QVariant, error);
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, sent);
    Fixture f;
    f.setTokens(logins);
    f.server.script = replies;
    NotchViewModel m(f.services());
    std::optional<ClaudeRealUsage> before;
    if (hadReading) {
      ClaudeRealUsage old;
      old.updatedAt = kNow.addSecs(-600);
      old.sevenDay = ClaudeLimitWindow{55, std::nullopt};
      before = old;
      m.claude()->setClaudeReal(old);
      m.claude()->setClaudeError(QStringLiteral("older status"));
    }
    QSignalSpy busy(m.claude(), &ClaudeStore::isRefreshingClaudeChanged);
    runPoll(m);
    QCOMPARE(busy.count(), 2);  // on, then off
    QCOMPARE(m.claude()->claudeErrorValue(), error);
    QCOMPARE(m.claude()->claudeReal(), stored.isEmpty() ? before : std::optional<ClaudeRealUsage>(reading(stored)));
    QCOMPARE(f.server.tokens(), sent);
  }

  // A cached token is sent while it has more than two minutes left;
  // otherwise every poll reads the stored login again.
  void tokenCache_data() {
    QTest::addColumn<QVariant>("expiresInSeconds");  // null: no expiry
    QTest::addColumn<int>("readsForThreePolls");
    QTest::newRow("an hour left") << QVariant(3600) << 1;
    QTest::newRow("121 s left") << QVariant(121) << 1;
    QTest::newRow("exactly 120 s left") << QVariant(120) << 3;
    QTest::newRow("100 s left") << QVariant(100) << 3;
    QTest::newRow("expired") << QVariant(-10) << 3;
    QTest::newRow("no expiry") << QVariant() << 3;
  }
  void tokenCache() {
    QFETCH(QVariant, expiresInSeconds);
    QFETCH(int, readsForThreePolls);
    Fixture f;
    f.setTokens({QStringLiteral("tok")},
                expiresInSeconds.isValid() ? std::optional<QDateTime>(kNow.addSecs(expiresInSeconds.toInt()))
                                           : std::nullopt);
    NotchViewModel m(f.services());
    runPoll(m);
    runPoll(m);
    runPoll(m);
    QCOMPARE(f.reads, readsForThreePolls);
    // Every request carries the login, not only the first: the cached token
    // must survive being handed out.
    QCOMPARE(f.server.tokens(), QStringList(3, QStringLiteral("tok")));
    QCOMPARE(m.claude()->claudeTokenExpiryValue(),
             expiresInSeconds.isValid() ? QVariant(kNow.addSecs(expiresInSeconds.toInt())) : QVariant());
  }

  // Timer, wake and button at once: one request; the others return at once.
  void overlappingPollsCollapse() {
    Fixture f;
    f.setTokens({QStringLiteral("tok")});
    f.server.script = {Reply{200, kFiveHourBody, 300}};
    NotchViewModel m(f.services());
    int finished = 0;
    for (int i = 0; i < 3; ++i) QCoro::connect(m.claude()->pollRealUsage(), &m, [&] { ++finished; });
    QVERIFY(m.claude()->isRefreshingClaude());
    QTRY_COMPARE(finished, 3);
    QTRY_VERIFY(!m.claude()->isRefreshingClaude());
    QCOMPARE(f.server.requests(), 1);
    QVERIFY(m.claude()->claudeReal());
    runPoll(m);  // the flag is free again
    QCOMPARE(f.server.requests(), 2);
  }

  // The token never reaches a log line, a file, or a property, even with every
  // logging category of Qt switched on.
  void tokenStaysSecret() {
    static QStringList captured;
    static QMutex capturedMutex;
    captured.clear();
    const QString canary = QStringLiteral("sk-ant-oat01-CANARY-d41d8cd98f00b204e980");
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &ctx, const QString &msg) {
          QMutexLocker lock(&capturedMutex);
          captured.append(QString::fromLatin1(ctx.category ? ctx.category : "") + QLatin1Char(' ') + msg);
        });
    {
      Fixture f;
      f.setTokens({canary}, kNow.addSecs(3600));
      f.server.script = {status(401), ok(), status(500), status(429)};
      NotchViewModel m(f.services());
      qDebug("capture check");
      for (int i = 0; i < 3; ++i) runPoll(m);
      QVERIFY(m.claude()->claudeReal());
      QCOMPARE(f.server.requests(), 4);  // the server did get the token
      QVERIFY(f.server.tokens().contains(canary));
      for (int i = 0; i < m.metaObject()->propertyCount(); ++i) {
        const QVariant value = m.metaObject()->property(i).read(&m);
        QVERIFY(!value.toString().contains(canary));
      }
      QVERIFY(!QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).isEmpty());
      // Every file the poll could have written: the config folders and the home.
      for (const QString &root :
           {QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
            QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation), f.home.path()}) {
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
          QFile file(it.next());
          QVERIFY(file.open(QIODevice::ReadOnly));
          QVERIFY2(!file.readAll().contains(canary.toLatin1()), qPrintable(file.fileName()));
        }
      }
    }
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    QMutexLocker lock(&capturedMutex);
    QVERIFY(captured.contains(QStringLiteral("default capture check")));  // the capture works
    for (const QString &line : captured) QVERIFY(!line.contains(canary));
  }

  // The account loop polls at once and every 60 s; the local loop reads at
  // once and every 600 s. The boot clock is shifted so that 60 s have almost
  // passed when a pause begins.
  void loops() {
    Fixture f;
    f.setTokens({QStringLiteral("tok")});
    QDir().mkpath(f.home.path() + QLatin1String("/.claude/projects/p"));
    QFile transcript(f.home.path() + QLatin1String("/.claude/projects/p/s.jsonl"));
    const QByteArray line =
        "{\"message\":{\"usage\":{\"output_tokens\":5}},\"timestamp\":\"2025-06-01T11:59:00.000Z\"}"
        "\n";
    QVERIFY(transcript.open(QIODevice::WriteOnly));
    transcript.write(line);
    transcript.flush();
    auto services = f.services();
    services.clock = [] { return BootTimer::bootNowNs() - 59500000000LL; };
    NotchViewModel m(services);
    m.claude()->start();
    QTRY_VERIFY(m.claude()->claudeUsage());
    QTRY_COMPARE(f.server.requests(), 1);
    QTRY_VERIFY(!m.claude()->isRefreshingClaude());
    QCOMPARE(m.claude()->claudeUsage()->last5h.messageCount, qint64(1));
    transcript.write(line);
    transcript.flush();
    QTest::qWait(250);
    QCOMPARE(f.server.requests(), 1);  // the pause is longer than 59.5 s + 250 ms
    QTRY_COMPARE_WITH_TIMEOUT(f.server.requests(), 2, 5000);
    QCOMPARE(f.server.tokens(), QStringList(2, QStringLiteral("tok")));  // the timer's poll too
    QCOMPARE(m.claude()->claudeUsage()->last5h.messageCount, qint64(1));  // 600 s not over
    m.claude()->stop();
    QTRY_VERIFY(!m.claude()->isRefreshingClaude());
    const int after = f.server.requests();
    QTest::qWait(1000);
    QCOMPARE(f.server.requests(), after);
  }

  // Waking from sleep polls at once.
  void wakePolls() {
    Fixture f;
    f.setTokens({QStringLiteral("tok")});
    QObject waker;
    auto services = f.services();
    std::function<void()> wake;
    services.observeWake = [&](QObject *context, std::function<void()> onWake) {
      wake = std::move(onWake);
      return QObject::connect(&waker, &QObject::objectNameChanged, context, [] {});
    };
    NotchViewModel m(services);
    m.start();
    QVERIFY(wake);
    QTest::qWait(100);
    QTRY_VERIFY(!m.claude()->isRefreshingClaude());  // a first poll of start() may run
    const int before = f.server.requests();
    wake();
    QTRY_COMPARE(f.server.requests(), before + 1);
    QTRY_VERIFY(!m.claude()->isRefreshingClaude());
    wake();
    QTRY_COMPARE(f.server.requests(), before + 2);
    QTRY_VERIFY(!m.claude()->isRefreshingClaude());
    QCOMPARE(f.server.tokens(), QStringList(before + 2, QStringLiteral("tok")));
    m.stop();
  }
};

QTEST_GUILESS_MAIN(TestClaudeUsageAPI)
#include "tst_claudeusageapi.moc"
