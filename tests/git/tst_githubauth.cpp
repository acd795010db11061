// The GitHub token in a real Secret Service: start this test through
// tests/claude/with-keyring, which gives it a private bus and a throwaway
// gnome-keyring.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include "git/GitHubAuth.h"
#include "platform/Secrets.h"

#include <QTest>

class TestGitHubAuth : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    if (qEnvironmentVariable("ORVANE_PRIVATE_KEYRING") != QLatin1String("1"))
      QFAIL("run this test through tests/claude/with-keyring");
    // Items go to the in-memory collection: no prompt can appear.
    GError *error = nullptr;
    SecretService *service = secret_service_get_sync(
        SecretServiceFlags(SECRET_SERVICE_OPEN_SESSION | SECRET_SERVICE_LOAD_COLLECTIONS), nullptr, &error);
    QVERIFY2(service, error ? error->message : "no secret service");
    SecretCollection *session =
        secret_collection_for_alias_sync(service, "session", SECRET_COLLECTION_NONE, nullptr, &error);
    QVERIFY2(session, error ? error->message : "no session collection");
    QVERIFY(secret_service_set_alias_sync(service, "default", session, nullptr, &error));
    g_object_unref(session);
    g_object_unref(service);
  }

  void saveReadClear() {
    QVERIFY(!GitHubAuth::read());
    QVERIFY(GitHubAuth::save("  ghp_first\n"));
    QCOMPARE(GitHubAuth::read().value_or(""), QStringLiteral("ghp_first"));  // trimmed
    QVERIFY(GitHubAuth::save("ghp_second"));
    QCOMPARE(GitHubAuth::read().value_or(""), QStringLiteral("ghp_second"));  // replaced, not added
    // The item is the one other tools find by service and account.
    QCOMPARE(Secrets::read("Orvane-GitHubToken", "github-pat").value_or(""), QStringLiteral("ghp_second"));
    QVERIFY(!Secrets::read("Orvane-GitHubToken", "someone-else"));
    // Blank deletes.
    QVERIFY(GitHubAuth::save(" \t\n"));
    QVERIFY(!GitHubAuth::read());
    QVERIFY(GitHubAuth::save("ghp_third"));
    QVERIFY(GitHubAuth::clear());
    QVERIFY(!GitHubAuth::read());
    QVERIFY(GitHubAuth::clear());  // nothing left to clear is not a failure
  }

  // A stored value that would break the request header is not a token.
  void unsafeValueIsNoToken() {
    QVERIFY(Secrets::save("Orvane-GitHubToken", "github-pat", "ghp_a\r\nX-Evil: 1", "test"));
    QVERIFY(!GitHubAuth::read());
    QVERIFY(GitHubAuth::clear());
  }
};

QTEST_GUILESS_MAIN(TestGitHubAuth)
#include "tst_githubauth.moc"
