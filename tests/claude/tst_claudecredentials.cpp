// Runs against a real Secret Service: start it through tests/claude/with-keyring,
// which gives the test a private bus and a throwaway gnome-keyring.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include "claude/ClaudeCredentials.h"
#include "claude/ClaudeFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using Items = QMap<QString, QByteArray>;  // service name -> stored document

namespace {

const qint64 k10h = QDateTime(QDate(2025, 6, 1), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch();
const qint64 k11h = QDateTime(QDate(2025, 6, 1), QTime(11, 0), Qt::UTC).toMSecsSinceEpoch();
constexpr qint64 kNoExpiry = -1;

// A credential document as Claude Code writes it, with members we ignore.
QByteArray doc(const char *token, qint64 expiresAtMs = kNoExpiry) {
  QByteArray expires =
      expiresAtMs == kNoExpiry ? QByteArray() : ",\"expiresAt\":" + QByteArray::number(expiresAtMs);
  return QByteArray("{\"claudeAiOauth\":{\"accessToken\":\"") + token +
         "\",\"refreshToken\":\"r-1\",\"scopes\":[\"user:inference\"]" + expires + "},\"other\":1}";
}

}  // namespace

class TestClaudeCredentials : public QObject {
  Q_OBJECT

  QTemporaryDir m_home;
  SecretService *m_service = nullptr;
  SecretCollection *m_session = nullptr;
  QList<SecretItem *> m_items;

  void writeFile(const char *name, const QByteArray &content) {
    QDir(m_home.path()).mkpath(QStringLiteral(".claude"));
    QFile f(m_home.path() + QLatin1String("/.claude/") + QLatin1String(name));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
  }

  void storeItem(const QString &service, const QByteArray &document) {
    GHashTable *attributes = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    g_hash_table_insert(attributes, g_strdup("service"), g_strdup(service.toUtf8().constData()));
    g_hash_table_insert(attributes, g_strdup("account"), g_strdup("someone"));
    SecretValue *value = secret_value_new(document.constData(), document.size(), "text/plain");
    GError *error = nullptr;
    SecretItem *item = secret_item_create_sync(m_session, nullptr, attributes, "test item", value,
                                               SECRET_ITEM_CREATE_NONE, nullptr, &error);
    secret_value_unref(value);
    g_hash_table_unref(attributes);
    QVERIFY2(item, error ? error->message : "no item");
    m_items.append(item);
  }

  // Deletes what storeItem made. (The collection's own item list is only
  // refreshed by D-Bus signals, which need a GLib main loop turn.)
  void clearItems() {
    for (SecretItem *item : std::as_const(m_items)) {
      GError *error = nullptr;
      QVERIFY2(secret_item_delete_sync(item, nullptr, &error), error ? error->message : "");
      g_object_unref(item);
    }
    m_items.clear();
  }

 private slots:
  void initTestCase() {
    // Never create items or move aliases in somebody's real keyring.
    if (qEnvironmentVariable("ORVANE_PRIVATE_KEYRING") != QLatin1String("1"))
      QFAIL("run this test through tests/claude/with-keyring");
    QVERIFY(m_home.isValid());
    qputenv("HOME", m_home.path().toLocal8Bit());
    GError *error = nullptr;
    m_service = secret_service_get_sync(
        SecretServiceFlags(SECRET_SERVICE_OPEN_SESSION | SECRET_SERVICE_LOAD_COLLECTIONS), nullptr, &error);
    QVERIFY2(m_service, error ? error->message : "no secret service");
    m_session =
        secret_collection_for_alias_sync(m_service, "session", SECRET_COLLECTION_LOAD_ITEMS, nullptr, &error);
    QVERIFY2(m_session, error ? error->message : "no session collection");
    // The default collection is where clients store by default; pointing it at
    // the in-memory one means nothing ever asks for a keyring password.
    QVERIFY(secret_service_set_alias_sync(m_service, "default", m_session, nullptr, &error));
  }

  void init() {
    clearItems();
    QDir home(m_home.path());
    for (const QString &entry : home.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
      QDir(home.filePath(entry)).removeRecursively();
  }

  void cleanupTestCase() {
    clearItems();
    if (m_session) g_object_unref(m_session);
    if (m_service) g_object_unref(m_service);
  }

  void extract_data() {
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("token");    // empty: nothing
    QTest::addColumn<qint64>("expiryMs");  // kNoExpiry: absent
    QTest::newRow("token and expiry") << doc("t-1", 1500) << "t-1" << qint64(1500);
    QTest::newRow("fractional milliseconds kept")
        << QByteArray("{\"claudeAiOauth\":{\"accessToken\":\"t\",\"expiresAt\":2500.4}}") << "t"
        << qint64(2500);
    QTest::newRow("expiry as a string")
        << QByteArray("{\"claudeAiOauth\":{\"accessToken\":\"t\",\"expiresAt\":\"1500\"}}") << "t"
        << kNoExpiry;
    QTest::newRow("no expiry") << doc("t") << "t" << kNoExpiry;
    QTest::newRow("empty token") << doc("") << "" << kNoExpiry;
    QTest::newRow("token not a string")
        << QByteArray("{\"claudeAiOauth\":{\"accessToken\":42}}") << "" << kNoExpiry;
    QTest::newRow("no oauth object") << QByteArray("{\"accessToken\":\"t\"}") << "" << kNoExpiry;
    QTest::newRow("oauth not an object") << QByteArray("{\"claudeAiOauth\":\"t\"}") << "" << kNoExpiry;
    QTest::newRow("root is an array")
        << QByteArray("[{\"claudeAiOauth\":{\"accessToken\":\"t\"}}]") << "" << kNoExpiry;
    QTest::newRow("not JSON") << QByteArray("claudeAiOauth=t") << "" << kNoExpiry;
    // It would be pasted into a request header verbatim.
    QTest::newRow("line break in token")
        << QByteArray("{\"claudeAiOauth\":{\"accessToken\":\"t\\r\\nX-Evil: 1\"}}") << "" << kNoExpiry;
  }
  void extract() {
    QFETCH(QByteArray, document);
    QFETCH(QString, token);
    QFETCH(qint64, expiryMs);
    const auto creds = ClaudeCredentials::extract(document);
    QCOMPARE(creds ? creds->accessToken : QString(), token);
    if (!creds) return;
    QCOMPARE(creds->expiresAt ? creds->expiresAt->toMSecsSinceEpoch() : kNoExpiry, expiryMs);
  }

  // read() over real files in a temporary home and real Secret Service items.
  void ranking_data() {
    QTest::addColumn<QByteArray>("dotFile");    // .claude/.credentials.json; empty: none
    QTest::addColumn<QByteArray>("plainFile");  // .claude/credentials.json; empty: none
    QTest::addColumn<Items>("items");
    QTest::addColumn<QString>("winner");  // empty: nothing found
    const QString base = QString::fromLatin1(ClaudeCredentials::kServiceBase);
    const QString suffixed = base + QLatin1String("-6a1b2c3d");

    QTest::newRow("nothing anywhere") << QByteArray() << QByteArray() << Items{} << "";
    QTest::newRow("file only") << doc("file", k10h) << QByteArray() << Items{} << "file";
    QTest::newRow("keyring only") << QByteArray() << QByteArray() << Items{{base, doc("key", k10h)}} << "key";
    QTest::newRow("keyring expires later")
        << doc("file", k10h) << QByteArray() << Items{{base, doc("key", k11h)}} << "key";
    QTest::newRow("file expires later")
        << doc("file", k11h) << QByteArray() << Items{{base, doc("key", k10h)}} << "file";
    QTest::newRow("same expiry: file first")
        << doc("file", k10h) << QByteArray() << Items{{base, doc("key", k10h)}} << "file";
    QTest::newRow("both undated: file first")
        << doc("file") << QByteArray() << Items{{base, doc("key")}} << "file";
    QTest::newRow("undated loses to dated")
        << doc("file") << QByteArray() << Items{{base, doc("key", k10h)}} << "key";
    QTest::newRow("empty dot-file token: plain file next")
        << doc("", k11h) << doc("plain", k10h) << Items{} << "plain";
    QTest::newRow("dot file wins: plain file not read")
        << doc("dot", k10h) << doc("plain", k11h) << Items{} << "dot";
    QTest::newRow("broken item, good file")
        << doc("file") << QByteArray() << Items{{base, "{not json"}} << "file";
    QTest::newRow("suffixed service read")
        << QByteArray() << QByteArray() << Items{{base, doc("base", k10h)}, {suffixed, doc("suffixed", k11h)}}
        << "suffixed";
    QTest::newRow("same expiry: base service first")
        << QByteArray() << QByteArray() << Items{{suffixed, doc("suffixed", k10h)}, {base, doc("base", k10h)}}
        << "base";
    QTest::newRow("other services ignored")
        << doc("file", k10h) << QByteArray()
        << Items{{QStringLiteral("Other-credentials"), doc("other", k11h)},
                 {QStringLiteral("claude code-credentials"), doc("lowercase", k11h)},
                 {QStringLiteral("x") + base, doc("prefixed", k11h)}}
        << "file";
  }
  void ranking() {
    QFETCH(QByteArray, dotFile);
    QFETCH(QByteArray, plainFile);
    QFETCH(Items, items);
    QFETCH(QString, winner);
    if (!dotFile.isEmpty()) writeFile(".credentials.json", dotFile);
    if (!plainFile.isEmpty()) writeFile("credentials.json", plainFile);
    for (auto it = items.cbegin(); it != items.cend(); ++it) storeItem(it.key(), it.value());
    const auto creds = ClaudeCredentials::read({m_home.path() + QLatin1String("/.claude")});
    QCOMPARE(creds ? creds->accessToken : QString(), winner);
  }

  // The login file of Claude Code's data folders, in their order: the first
  // file that yields a login is the one candidate from files. Paths are
  // relative to the home folder; "$H" in the variable stands for it.
  void fileFolders_data() {
    QTest::addColumn<Items>("files");  // path -> document
    QTest::addColumn<QString>("claudeConfigDir");
    QTest::addColumn<QString>("winner");
    const QString legacy = QStringLiteral(".claude/.credentials.json");
    const QString xdg = QStringLiteral(".config/claude/.credentials.json");
    QTest::newRow("legacy folder") << Items{{legacy, doc("legacy", k10h)}} << "" << "legacy";
    QTest::newRow("XDG config folder") << Items{{xdg, doc("xdg", k10h)}} << "" << "xdg";
    QTest::newRow("XDG folder before legacy, whatever the expiry")
        << Items{{xdg, doc("xdg", k10h)}, {legacy, doc("legacy", k11h)}} << "" << "xdg";
    QTest::newRow("plain file of an earlier folder first")
        << Items{{QStringLiteral(".config/claude/credentials.json"), doc("xdg-plain")}, {legacy, doc("legacy")}}
        << "" << "xdg-plain";
    QTest::newRow("empty token: next folder")
        << Items{{xdg, doc("", k11h)}, {legacy, doc("legacy", k10h)}} << "" << "legacy";
    QTest::newRow("variable folder first")
        << Items{{QStringLiteral("work/.credentials.json"), doc("work", k10h)}, {xdg, doc("xdg", k10h)}}
        << "$H/nothing-here,$H/work" << "work";
    QTest::newRow("variable folder without a login") << Items{{legacy, doc("legacy")}} << "$H/work" << "legacy";
  }
  void fileFolders() {
    QFETCH(Items, files);
    QFETCH(QString, claudeConfigDir);
    QFETCH(QString, winner);
    const QString h = m_home.path();
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
      QVERIFY(QDir().mkpath(QFileInfo(h + '/' + it.key()).path()));
      QFile f(h + '/' + it.key());
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(it.value());
    }
    const QStringList folders =
        ClaudeFolders::resolve(h, QString(), claudeConfigDir.replace(QLatin1String("$H"), h));
    const auto creds = ClaudeCredentials::read(folders);
    QCOMPARE(creds ? creds->accessToken : QString(), winner);
  }

  // The base name leads even without an item; each suffixed name once.
  void serviceListing() {
    const QString base = QString::fromLatin1(ClaudeCredentials::kServiceBase);
    QCOMPARE(ClaudeCredentials::secretServices(), QStringList{base});
    storeItem(base + QLatin1String("-a"), doc("a"));
    storeItem(base + QLatin1String("-a"), doc("a2"));
    storeItem(QStringLiteral("unrelated"), doc("u"));
    QCOMPARE(ClaudeCredentials::secretServices(), (QStringList{base, base + QLatin1String("-a")}));
    // Two items under one service name still give one candidate.
    QCOMPARE(ClaudeCredentials::fromSecretService().size(), 1);
  }
};

QTEST_GUILESS_MAIN(TestClaudeCredentials)
#include "tst_claudecredentials.moc"
