/*
 * Exercises UpdateChecker against a LoopbackHttpServer that answers each request with whatever
 * Answer the current test has put in m_server.answer. Each test builds a checker from deps(),
 * which points the feed at the server's /feed.json, fixes the running version at 1.3.0 and routes
 * notifications and opened URLs into lists the test then inspects. init() empties those lists and
 * the server's request log before every test function. runCheck drives one check coroutine to its
 * end on the event loop, so results can be read right after it returns. Tests that pass deps() a
 * settings file in m_dir let a second checker read what the first one stored.
 */
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotask.h>

#include "LoopbackHttpServer.h"
#include "settings/UpdateChecker.h"

using Kind = UpdateStatus::Kind;
using Answer = LoopbackHttpServer::Answer;

namespace {

// Builds a feed body with version, page URL and notes. The page URL ends in the version, so
// feed("1.4.0") points at .../releases/1.4.0, the page newerVersionNotifiesAndOpensItsPage expects
// download() to open.
QByteArray feed(const QByteArray &version) {
  return "{\"version\": \"" + version + "\", \"url\": \"https://example.com/releases/" + version +
         "\", \"notes\": \"Faster scans.\"}";
}

// One recorded notify call, kept in order so tests can check both how many came and what the first
// one said.
struct Notice {
  QString title, body;
};

// Runs one check to its end on the event loop.
UpdateStatus runCheck(UpdateChecker &checker, bool automatic = false) {
  std::optional<UpdateStatus> out;
  // check() returns a coroutine task. QCoro::connect runs the lambda when the task finishes, with
  // checker as its context, and the lambda stores the result in out.
  QCoro::connect(checker.check(automatic), &checker, [&](const UpdateStatus &s) { out = s; });
  // Waits at most 10 s. On timeout a default-constructed UpdateStatus is returned, so a check that
  // never ends fails the later comparisons instead of blocking the run.
  if (!QTest::qWaitFor([&] { return out.has_value(); }, 10'000)) return {};
  return *out;
}

}  // namespace

class TestUpdateChecker : public QObject {
  Q_OBJECT
  LoopbackHttpServer m_server;
  // Holds the INI files of the tests whose settings must outlive one checker. QTemporaryDir
  // removes them when the test object is destroyed.
  QTemporaryDir m_dir;
  QList<Notice> m_notices;
  QList<QUrl> m_opened;

  // An empty settingsFile is passed on as it is. The 400 ms timeout is what ends the "slow" row,
  // delayed 3000 ms, as a timeout.
  UpdateChecker::Deps deps(const QString &settingsFile = {}) {
    UpdateChecker::Deps d;
    d.feed = m_server.url().resolved(QUrl("/feed.json"));
    d.currentVersion = QStringLiteral("1.3.0");
    d.settingsPath = settingsFile;
    d.timeout = std::chrono::milliseconds(400);
    d.notify = [this](const QString &title, const QString &body) { m_notices.append({title, body}); };
    d.openUrl = [this](const QUrl &url) { m_opened.append(url); };
    return d;
  }

 private slots:
  // One server serves every test; init() resets only what it has recorded.
  void initTestCase() { QVERIFY(m_server.listen()); }
  void init() {
    m_notices.clear();
    m_opened.clear();
    m_server.requests.clear();
  }

  // What each answer of the feed shows.
  void outcomes_data() {
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("notices");
    // A newer release gives one notification. Equal, older and pre-release versions give none.
    QTest::newRow("newer") << Answer{.status = 200, .body = feed("1.4.0")} << "Orvane 1.4.0 is available —" << 1;
    // 1.10.0 counts as newer than 1.3.0, so versions are compared part by part as numbers. A text
    // comparison would put "1.10.0" before "1.3.0".
    QTest::newRow("newer by number, not by text") << Answer{.status = 200, .body = feed("1.10.0")} << "Orvane 1.10.0 is available —"
                                                  << 1;
    QTest::newRow("same") << Answer{.status = 200, .body = feed("1.3.0")} << "Orvane is up to date (1.3.0)" << 0;
    QTest::newRow("older") << Answer{.status = 200, .body = feed("1.2.9")} << "Orvane is up to date (1.3.0)" << 0;
    // A pre-release of the running 1.3.0 is not offered as newer.
    QTest::newRow("a pre-release of this version") << Answer{.status = 200, .body = feed("1.3.0-rc.1")}
                                                   << "Orvane is up to date (1.3.0)" << 0;
    QTest::newRow("garbage") << Answer{.status = 200, .body = "<html>not json</html>"} << "Could not check: the update feed is not valid"
                             << 0;
    QTest::newRow("no version") << Answer{.status = 200, .body = "{\"url\": \"https://example.com\"}"}
                                << "Could not check: the update feed is not valid" << 0;
    QTest::newRow("404") << Answer{.status = 404, .body = "missing"} << "Could not check: the update server answered 404" << 0;
    // The 3000 ms delay outlasts the 400 ms timeout set in deps().
    QTest::newRow("slow") << Answer{.status = 200, .body = feed("1.4.0"), .delayMs = 3000}
                          << "Could not check: the update server did not answer in time" << 0;
    // A 200 KiB body of spaces gets the same invalid-feed text as the other bad bodies.
    QTest::newRow("too large") << Answer{.status = 200, .body = QByteArray(200 * 1024, ' ')}
                               << "Could not check: the update feed is not valid" << 0;
  }
  void outcomes() {
    QFETCH(Answer, answer);
    QFETCH(QString, text);
    QFETCH(int, notices);
    // The answer is captured by value, so every request made in this row gets the same reply.
    m_server.answer = [answer](const LoopbackHttpServer::Request &) { return answer; };
    UpdateChecker checker(deps());
    QSignalSpy changes(&checker, &UpdateChecker::statusChanged);
    runCheck(checker);
    QCOMPARE(checker.statusText(), text);
    QCOMPARE(m_notices.size(), notices);
    // "Checking…" first, then the outcome.
    QCOMPARE(changes.size(), 2);
    // QList::value returns a default Request when the list is empty, so this comparison also fails
    // when no request reached the server.
    QCOMPARE(m_server.requests.value(0).path, QByteArray("/feed.json"));
  }

  void newerVersionNotifiesAndOpensItsPage() {
    m_server.answer = [](const LoopbackHttpServer::Request &) { return Answer{.status = 200, .body = feed("1.4.0")}; };
    UpdateChecker checker(deps());
    checker.download();  // nothing available yet
    QVERIFY(m_opened.isEmpty());
    runCheck(checker);
    // The Download action is offered only once a check has found a newer version with a usable
    // page.
    QVERIFY(checker.showsDownload());
    QCOMPARE(m_notices.value(0).title, "Orvane 1.4.0 is available");
    QCOMPARE(m_notices.value(0).body, "Faster scans.");
    checker.download();
    QCOMPARE(m_opened, QList<QUrl>{QUrl("https://example.com/releases/1.4.0")});

    // The user's check tells again; the automatic ones only of a new version.
    runCheck(checker);
    QCOMPARE(m_notices.size(), 2);
    // The second argument marks the check as automatic. The count stays at 2 because 1.4.0 was
    // already announced.
    runCheck(checker, true);
    QCOMPARE(m_notices.size(), 2);
  }

  // A feed whose page is not a web page offers no Download.
  void unsafePageIsNotOffered() {
    m_server.answer = [](const LoopbackHttpServer::Request &) {
      return Answer{.status = 200, .body = "{\"version\": \"2.0\", \"url\": \"file:///etc/passwd\"}"};
    };
    UpdateChecker checker(deps());
    runCheck(checker);
    QCOMPARE(checker.statusText(), "Orvane 2.0 is available —");
    // The newer version is still reported; only the Download action is withheld, and download()
    // does nothing.
    QVERIFY(!checker.showsDownload());
    checker.download();
    QVERIFY(m_opened.isEmpty());
  }

  // The feed's ETag goes with the next request; a 304 reuses the stored feed.
  void etagAndNotModified() {
    const QString file = m_dir.filePath("etag.ini");
    m_server.answer = [](const LoopbackHttpServer::Request &r) {
      // Only a request that carries the stored tag gets the empty 304. Any other request gets the
      // full 1.4.0 feed tagged "v14".
      if (r.headers.value("if-none-match") == "\"v14\"") return Answer{.status = 304, .body = {}};
      Answer a{.status = 200, .body = feed("1.4.0")};
      a.headers = {{"ETag", "\"v14\""}};
      return a;
    };
    {
      // The scope destroys this checker before the second is built. The tag can therefore reach
      // the second checker only through the settings file.
      UpdateChecker checker(deps(file));
      runCheck(checker);
      // On the first run nothing is stored, so no validator is sent.
      QVERIFY(!m_server.requests.value(0).headers.contains("if-none-match"));
    }
    UpdateChecker again(deps(file));  // a later start
    runCheck(again);
    QCOMPARE(m_server.requests.size(), 2);
    QCOMPARE(m_server.requests[1].headers.value("if-none-match"), QByteArray("\"v14\""));
    // The 304 has no body, yet the status names 1.4.0, which is taken from the feed stored along
    // with the tag.
    QCOMPARE(again.statusText(), "Orvane 1.4.0 is available —");
    // Requests carry a User-Agent that begins with the product name and the running version from
    // deps().
    QVERIFY(m_server.requests[1].headers.value("user-agent").startsWith("Orvane/1.3.0"));
  }

  // Without a feed address nothing is ever requested.
  void offInThisBuild() {
    UpdateChecker::Deps d = deps();
    d.feed = QUrl();
    UpdateChecker checker(d);
    QCOMPARE(checker.statusText(), "Update checks are off in this build");
    // runCheck still returns, so check() completes without contacting the server.
    runCheck(checker);
    QCOMPARE(checker.statusText(), "Update checks are off in this build");
    QVERIFY(m_server.requests.isEmpty());
  }

  // The choice is kept in the settings file, beside the other settings.
  void autoCheckIsStored() {
    const QString file = m_dir.filePath("auto.ini");
    {
      UpdateChecker checker(deps(file));
      // Automatic checking is on when the settings file holds no value yet.
      QVERIFY(checker.autoCheck());
      QCOMPARE(checker.autoCheckLabel(), "Auto-check on");
      QSignalSpy changed(&checker, &UpdateChecker::autoCheckChanged);
      // The toggle turns checking off, and the following setAutoCheck(false) changes nothing.
      // autoCheckChanged therefore fires once, only for the real change.
      checker.toggleAutoCheck();
      checker.setAutoCheck(false);
      QCOMPARE(changed.size(), 1);
      QCOMPARE(checker.autoCheckLabel(), "Auto-check off");
    }
    // The choice is stored under orvane.autoUpdate as the text "false", which a plain QSettings on
    // the same INI file can read.
    QCOMPARE(QSettings(file, QSettings::IniFormat).value("orvane.autoUpdate").toString(), "false");
    QVERIFY(!UpdateChecker(deps(file)).autoCheck());
  }

  // Shortly after start one automatic check runs, then one per interval;
  // with automatic checks off none does.
  void automaticChecks() {
    m_server.answer = [](const LoopbackHttpServer::Request &) { return Answer{.status = 200, .body = feed("1.3.0")}; };
    UpdateChecker::Deps d = deps();
    // Shortened delays: the first check runs 50 ms after start(), then one runs every 200 ms.
    d.firstCheckMs = 50;
    d.intervalMs = 200;
    UpdateChecker checker(d);
    checker.start();
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requests.size(), 1, 2000);
    QCOMPARE(checker.statusText(), "Orvane is up to date (1.3.0)");
    // A second request shows that the interval timer repeats.
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requests.size() >= 2, 2000);
    checker.setAutoCheck(false);
    // The 100 ms wait lets a request already under way finish before the count is taken. No
    // request may follow during the next 500 ms, which is more than two intervals.
    QTest::qWait(100);
    const qsizetype seen = m_server.requests.size();
    QTest::qWait(500);
    QCOMPARE(m_server.requests.size(), seen);
    checker.stop();
  }

  // An automatic check that fails leaves the section as it was.
  void failedAutomaticCheckIsQuiet() {
    m_server.answer = [](const LoopbackHttpServer::Request &) { return Answer{.status = 500, .body = {}}; };
    UpdateChecker checker(deps());
    // The caller still sees Kind::failed, even though the visible text stays empty.
    QCOMPARE(runCheck(checker, true).kind, Kind::failed);
    QCOMPARE(checker.statusText(), "");
  }

  void parseFeed() {
    QCOMPARE(UpdateChecker::parseFeed(feed("1.4.0")),
             (UpdateRelease{"1.4.0", "https://example.com/releases/1.4.0", "Faster scans."}));
    // A numeric version, a top-level array and a non-numeric version string are all rejected.
    QVERIFY(!UpdateChecker::parseFeed("{\"version\": 14}"));
    QVERIFY(!UpdateChecker::parseFeed("[\"1.4.0\"]"));
    QVERIFY(!UpdateChecker::parseFeed("{\"version\": \"soon\"}"));
    // Only version is required: a feed without url or notes still parses.
    QVERIFY(UpdateChecker::parseFeed("{\"version\": \"1.4.0\"}"));
  }
};

// No GUI is needed, so the tests run under a QCoreApplication.
QTEST_GUILESS_MAIN(TestUpdateChecker)
#include "tst_updatechecker.moc"
