// The git tab's texts, colours and filter, and the CI client's pure pieces.
#include "git/GitHubCI.h"
#include "git/GitRules.h"

#include <QJsonDocument>
#include <QTest>

namespace {
// A repo with only path and branch set; the filter rows expect name() to be the path's last
// folder.
GitRepo repo(const QString &path, const QString &branch = QStringLiteral("main")) {
  GitRepo r;
  r.path = path;
  r.branch = branch;
  return r;
}
// Invalid JSON yields an empty object, so state() then sees no fields.
QJsonObject run(const QByteArray &json) { return QJsonDocument::fromJson(json).object(); }
}  // namespace

class TestGitRules : public QObject {
  Q_OBJECT
 private slots:
  // The filter matches case-insensitively against folder name, parent folder and branch, keeps the
  // input order, and uses the text untrimmed.
  void filter_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("empty: all, in order") << "" << QStringList{"api", "Web", "tools", "docs"};
    QTest::newRow("folder name, case ignored") << "WEB" << QStringList{"Web"};
    QTest::newRow("parent folder") << "clients" << QStringList{"Web"};
    // "main" matches api and tools by branch alone, while Web on dev and docs on gh-pages do not
    // match.
    QTest::newRow("branch only") << "main" << QStringList{"api", "tools"};
    QTest::newRow("not trimmed") << " api" << QStringList{};
    QTest::newRow("no match") << "xyz" << QStringList{};
  }
  void filter() {
    QFETCH(QString, filter);
    QFETCH(QStringList, names);
    const QList<GitRepo> repos{repo("/code/api"), repo("/clients/Web", "dev"), repo("/code/tools"),
                               repo("/code/docs", "gh-pages")};
    QStringList got;
    for (const GitRepo &r : GitRules::filtered(repos, filter)) got << r.name();
    QCOMPARE(got, names);
  }

  void filterField() {
    // The field shows from five repos up, and below that whenever the filter text is not empty.
    QVERIFY(!GitRules::showsFilter(4, ""));
    QVERIFY(GitRules::showsFilter(5, ""));
    QVERIFY(GitRules::showsFilter(2, "a"));
    QCOMPARE(GitRules::noMatchText("xyz"), QStringLiteral("No repos match “xyz”."));
  }

  void rowTexts() {
    GitRepo clean = repo("/top");
    QCOMPARE(GitRules::parentPrefix(clean), QString());  // directly under the root
    QCOMPARE(GitRules::parentPrefix(repo("/code/api")), QStringLiteral("code/"));
    // syncText prints all three counts even when they are zero.
    QCOMPARE(GitRules::syncText(clean), QStringLiteral("↑0 unpushed · ↓0 unpulled · 0 uncommitted"));
    QCOMPARE(GitRules::statusLine(clean),
             (QList<GitRules::StatusItem>{{"checkmark", "clean", "green"}}));
    GitRepo busy = repo("/code/api");
    busy.dirtyCount = 3;
    busy.ahead = 2;
    busy.behind = 1;
    // A repo with every count at zero shows one clean item; with all three counts set, the items
    // come in the order dirty, ahead, behind.
    QCOMPARE(GitRules::statusLine(busy), (QList<GitRules::StatusItem>{{"circle.fill", "3 uncommitted", "amber"},
                                                                      {"arrow.up", "2", "cyan"},
                                                                      {"arrow.down", "1", "comment"}}));
    // commitText is empty with no message, quotes the message alone, and adds the hash before it
    // and the age after it once both are set.
    QCOMPARE(GitRules::commitText(busy), QString());
    busy.lastCommitMessage = "fix it";
    QCOMPARE(GitRules::commitText(busy), QStringLiteral("“fix it”"));
    busy.lastCommitHash = "abc1234";
    busy.lastCommit = "3h";
    QCOMPARE(GitRules::commitText(busy), QStringLiteral("abc1234  “fix it” · 3h"));
    // With a slug, the hint shows when the second argument is false and is empty when it is true.
    QCOMPARE(GitRules::ciHint(busy, false), QString());  // no slug, no line
    busy.githubSlug = "o/r";
    QCOMPARE(GitRules::ciHint(busy, false), QStringLiteral("no runs yet · needs a token in ⚙ GitHub"));
    QCOMPARE(GitRules::ciHint(busy, true), QString());
    busy.isActive = true;
    // An active repo's dot is green, and an inactive one is comment-coloured.
    QCOMPARE(GitRules::dotColor(busy), QStringLiteral("green"));
    QCOMPARE(GitRules::dotColor(clean), QStringLiteral("comment"));
    const QList<GitRepo> all{clean, busy, busy};
    // busy appears twice, so it counts twice toward attention (2), ahead (2×2) and behind (2×1),
    // while clean adds nothing.
    QCOMPARE(GitRules::needingAttention(all), 2);
    QCOMPARE(GitRules::totalAhead(all), 4);
    QCOMPARE(GitRules::totalBehind(all), 2);
  }

  void badgesAndHeadlines() {
    QCOMPARE(GitRules::badge(CIRun::State::success), (GitRules::Badge{"checkmark.seal.fill", "green"}));
    QCOMPARE(GitRules::badge(CIRun::State::failure), (GitRules::Badge{"xmark.seal.fill", "red"}));
    QCOMPARE(GitRules::badge(CIRun::State::running), (GitRules::Badge{"circle.dotted", "amber"}));
    QCOMPARE(GitRules::badge(CIRun::State::other), (GitRules::Badge{"minus.circle", "comment"}));
    CIRun r;
    r.name = "CI";
    r.state = CIRun::State::failure;
    r.runNumber = 42;
    r.conclusion = "failure";
    // The headline joins the name, "#" and the run number when present, and the conclusion.
    // Without a conclusion it shows "running" for a running state and a dash otherwise.
    QCOMPARE(GitRules::headline(r), QStringLiteral("CI #42 · failure"));
    r.conclusion.reset();
    r.runNumber.reset();
    r.state = CIRun::State::running;
    QCOMPARE(GitRules::headline(r), QStringLiteral("CI · running"));
    r.state = CIRun::State::other;
    QCOMPARE(GitRules::headline(r), QStringLiteral("CI · —"));
  }

  // Anything not completed counts as running, even with a success conclusion. A completed run maps
  // timed_out and startup_failure to failure, and cancelled or a missing conclusion to other.
  void state_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("state");
    using S = CIRun::State;
    QTest::newRow("in progress, no conclusion") << QByteArray(R"({"status":"in_progress","conclusion":null})") << int(S::running);
    QTest::newRow("queued") << QByteArray(R"({"status":"queued"})") << int(S::running);
    QTest::newRow("no status") << QByteArray(R"({"conclusion":"success"})") << int(S::running);
    QTest::newRow("completed, no conclusion") << QByteArray(R"({"status":"completed"})") << int(S::other);
    QTest::newRow("success") << QByteArray(R"({"status":"completed","conclusion":"success"})") << int(S::success);
    QTest::newRow("failure") << QByteArray(R"({"status":"completed","conclusion":"failure"})") << int(S::failure);
    QTest::newRow("timed out") << QByteArray(R"({"status":"completed","conclusion":"timed_out"})") << int(S::failure);
    QTest::newRow("startup failure") << QByteArray(R"({"status":"completed","conclusion":"startup_failure"})") << int(S::failure);
    QTest::newRow("cancelled") << QByteArray(R"({"status":"completed","conclusion":"cancelled"})") << int(S::other);
  }
  void state() {
    QFETCH(QByteArray, json);
    QFETCH(int, state);
    QCOMPARE(int(GitHubCI::state(run(json))), state);
  }

  // Gives "job → step" for the failing job and its failing step, or the job alone when no step
  // failed. It gives nothing for an unnamed job, bad JSON or a missing jobs array.
  void failedStep_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("step");  // empty: nothing
    QTest::newRow("job and step")
        << QByteArray(R"({"jobs":[{"name":"lint","conclusion":"success"},{"name":"build","conclusion":"failure","steps":[{"name":"Checkout","conclusion":"success"},{"name":"Run tests","conclusion":"failure"}]}]})")
        << "build → Run tests";
    QTest::newRow("job without steps") << QByteArray(R"({"jobs":[{"name":"build","conclusion":"failure"}]})") << "build";
    QTest::newRow("no failing step") << QByteArray(R"({"jobs":[{"name":"build","conclusion":"failure","steps":[{"name":"a","conclusion":"skipped"}]}]})") << "build";
    QTest::newRow("no failing job") << QByteArray(R"({"jobs":[{"name":"build","conclusion":"success"}]})") << "";
    QTest::newRow("job without a name") << QByteArray(R"({"jobs":[{"conclusion":"failure"}]})") << "";
    QTest::newRow("not JSON") << QByteArray("<html>") << "";
    QTest::newRow("no jobs member") << QByteArray(R"({"total_count":0})") << "";
  }
  void failedStep() {
    QFETCH(QByteArray, json);
    QFETCH(QString, step);
    QCOMPARE(GitHubCI::failedStep(json).value_or(QString()), step);
  }

  void firstLine_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QString sixty(60, u'x');
    // Past 60 characters the line keeps 59 plus an ellipsis, so the result stays at 60. The emoji
    // row shows an emoji counts as one character although it is two UTF-16 units.
    QTest::newRow("61 characters") << QString(61, u'y') << QString(59, u'y') + "…";
    QTest::newRow("exactly 60") << sixty << sixty;
    // Leading blank lines are skipped and the line chosen is trimmed, tab included.
    QTest::newRow("leading blank lines") << "\n\n  Fix the build\t\nbody" << "Fix the build";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("emoji count as one") << QString(60, u'a').left(59) + QStringLiteral("😀") << QString(59, u'a') + QStringLiteral("😀");
  }
  void firstLine() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(GitHubCI::firstLine(text), expected);
  }

  // The age floors to the largest whole unit: 61 s gives 1m, 3 h 10 min gives 3h and 25 h gives
  // 1d. A time in the future reads 0s.
  void relative_data() {
    QTest::addColumn<qint64>("age");
    QTest::addColumn<QString>("expected");
    QTest::newRow("59 s") << qint64(59) << "59s";
    QTest::newRow("61 s") << qint64(61) << "1m";
    QTest::newRow("3 h 10 min") << qint64(3 * 3600 + 600) << "3h";
    QTest::newRow("25 h") << qint64(25 * 3600) << "1d";
    QTest::newRow("future") << qint64(-30) << "0s";
  }
  void relative() {
    QFETCH(qint64, age);
    QFETCH(QString, expected);
    const QDateTime now = QDateTime(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC);
    // The input is now minus age in Qt::ISODate form, so each row tests only the choice of unit.
    QCOMPARE(GitHubCI::relative(now.addSecs(-age).toString(Qt::ISODate), now).value_or(QString()), expected);
    QVERIFY(!GitHubCI::relative("2025-06-01T11:00:00.123Z", now));  // fractional seconds: not this format
    QVERIFY(!GitHubCI::relative("yesterday", now));
  }

  void addresses() {
    const QUrl base("https://api.github.com");
    // The branch is percent-encoded as a query value, slash, plus and ampersand included, so it
    // cannot split the query; per_page=1 asks for a single run.
    QCOMPARE(GitHubCI::runsUrl(base, "octo/app", "feature/a+b&c").toString(QUrl::FullyEncoded),
             QStringLiteral("https://api.github.com/repos/octo/app/actions/runs?branch=feature%2Fa%2Bb%26c&per_page=1"));
    // A run id beyond 32 bits comes through the jobs address whole.
    QCOMPARE(GitHubCI::jobsUrl(base, "octo/app", 9007199254740).toString(),
             QStringLiteral("https://api.github.com/repos/octo/app/actions/runs/9007199254740/jobs"));
  }

  void decodeRuns() {
    bool decoded = false;
    // The decoded flag tells an empty run list apart from a reply that failed to decode, though
    // both give no run.
    QVERIFY(!GitHubCI::newestRun(R"({"workflow_runs":[]})", &decoded));
    QVERIFY(decoded);  // decoded, but no run
    QVERIFY(!GitHubCI::newestRun(R"({"workflow_runs":[{"name":"x"}]})", &decoded));
    QVERIFY(!decoded);  // a run without its page spoils the answer
    // A run_number given as a string also spoils the decode.
    QVERIFY(!GitHubCI::newestRun(R"({"workflow_runs":[{"html_url":"u","run_number":"7"}]})", &decoded));
    QVERIFY(!decoded);
    const auto r = GitHubCI::newestRun(R"({"workflow_runs":[{"html_url":"u","conclusion":null,"head_commit":null}]})", &decoded);
    QVERIFY(decoded && r);
    // A run with no name, a null conclusion and a null head commit becomes "CI" and running, with
    // no message, time or number.
    const CIRun made = GitHubCI::makeRun(*r, std::nullopt, QDateTime::currentDateTimeUtc());
    QCOMPARE(made.name, QStringLiteral("CI"));
    QCOMPARE(made.state, CIRun::State::running);
    QVERIFY(!made.commitMessage && !made.relativeTime && !made.runNumber);
  }
};

QTEST_GUILESS_MAIN(TestGitRules)
#include "tst_gitrules.moc"
