/*
 * Tests of SSHConfig: parse turns configuration text into SSHHost rows of alias, optional host
 * name and optional user, and hosts(home) reads .ssh/config under the given home folder, following
 * Include. The parse cases are data rows of text and expected hosts; the file cases write real
 * files into temporary homes and compare the whole list read back.
 */
#include "ssh/SSHConfig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// QVERIFY in a void helper leaves only the helper on failure, but the failure is still recorded
// for the test; parent folders are made first so nested targets like conf.d files can be written.
void writeFile(const QString &path, const QByteArray &text) {
  QVERIFY(QDir().mkpath(QFileInfo(path).path()));
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(text);
}
using Hosts = QList<SSHHost>;
// A host built without host name or user keeps them as nullopt, which is what parse gives for a
// block lacking those keywords.
SSHHost host(const QString &alias, std::optional<QString> hostName = {}, std::optional<QString> user = {}) {
  return SSHHost{alias, std::move(hostName), std::move(user)};
}
}  // namespace

// Reading the SSH client configuration: the Host blocks, the keywords that
// matter, and Include.
class TestSSHConfig : public QObject {
  Q_OBJECT

 private slots:
  void parse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<Hosts>("hosts");
    QTest::newRow("several names share the block")
        << "Host web db\n  HostName box1\n  User deploy\n" << Hosts{host("web", "box1", "deploy"), host("db", "box1", "deploy")};
    // Names with * or ? are patterns and yield no row, so the User under that block reaches no
    // host and "plain" has neither value.
    QTest::newRow("patterns name no host and keep nothing")
        << "Host *.corp gate?\n  User admin\nHost plain\n" << Hosts{host("plain")};
    QTest::newRow("a pattern beside a name")
        << "Host * web\n  HostName w\n" << Hosts{host("web", "w")};
    QTest::newRow("comments, blanks, = and case")
        << "\n   # Host commented\n\nHost box\n\thostname=box.example\n  USER = me\n"
        << Hosts{host("box", "box.example", "me")};
    // The User under Match still lands on web, and the later value wins: a, then b.
    QTest::newRow("Match does not end the block")
        << "Host web\n  User a\nMatch host web\n  User b\n" << Hosts{host("web", {}, "b")};
    QTest::newRow("settings before the first Host are dropped")
        << "User root\nHostName top\nHost web\n" << Hosts{host("web")};
    QTest::newRow("other keywords are ignored")
        << "Host web\n  Port 2222\n  IdentityFile ~/.ssh/id\n  HostName w\n" << Hosts{host("web", "w")};
    // A bare HostName resets the earlier w to nullopt rather than to an empty string.
    QTest::newRow("a keyword without value clears it")
        << "Host web\n  HostName w\n  HostName\n" << Hosts{host("web")};
    QTest::newRow("quotes are not read") << "Host \"quoted\"\n" << Hosts{host("\"quoted\"")};
    QTest::newRow("duplicates are kept") << "Host a\nHost a\n  User u\n" << Hosts{host("a"), host("a", {}, "u")};
    QTest::newRow("carriage returns") << "Host web\r\n  HostName w\r\n" << Hosts{host("web", "w")};
    QTest::newRow("empty") << "" << Hosts{};
  }
  void parse() {
    QFETCH(QString, text);
    QFETCH(Hosts, hosts);
    QCOMPARE(SSHConfig::parse(text), hosts);
  }

  void theFileOfTheHome() {
    QTemporaryDir home;
    QCOMPARE(SSHConfig::hosts(home.path()), Hosts{});  // no file
    writeFile(home.filePath(".ssh/config"), QByteArray("Host caf\xC3\xA9\n"));
    QCOMPARE(SSHConfig::hosts(home.path()), Hosts{host("café")});
    // The byte E9 alone is not valid UTF-8, and the expected result is no host at all, not "caf"
    // with a replaced character.
    writeFile(home.filePath(".ssh/config"), QByteArray("Host caf\xE9\n"));  // Latin-1: not UTF-8
    QCOMPARE(SSHConfig::hosts(home.path()), Hosts{});
  }

  // Include: in place, globbed in name order, relative to ~/.ssh or from ~,
  // nested, a file never inside itself, and no deeper than 16 files.
  void include() {
    QTemporaryDir home;
    const QString ssh = home.filePath(".ssh");
    writeFile(ssh + "/config",
              "Host first\n"
              "Include conf.d/*.conf ~/extra/one missing.conf\n"
              "Host last\n");
    writeFile(ssh + "/conf.d/b.conf", "Host b\nInclude ../config\n");  // a cycle back to the top
    writeFile(ssh + "/conf.d/a.conf", "Host a\n  HostName ha\nInclude nested\n");
    writeFile(ssh + "/conf.d/skip.txt", "Host skipped\n");
    writeFile(ssh + "/nested", "Host nested\n");
    writeFile(home.filePath("extra/one"), "Host one\n");
    QCOMPARE(SSHConfig::hosts(home.path()),
             (Hosts{host("first"), host("a", "ha"), host("nested"), host("b"), host("one"), host("last")}));

    // A chain of 20 files: the top file and 16 levels below it are read.
    QTemporaryDir deep;
    // config holds h0 and includes f1, each fN includes fN+1; with kMaxIncludeDepth 16 the read
    // stops after f16, giving 17 hosts ending at h16.
    writeFile(deep.filePath(".ssh/config"), "Host h0\nInclude f1\n");
    for (int i = 1; i <= 20; ++i)
      writeFile(deep.filePath(QString(".ssh/f%1").arg(i)), QString("Host h%1\nInclude f%2\n").arg(i).arg(i + 1).toUtf8());
    const Hosts read = SSHConfig::hosts(deep.path());
    QCOMPARE(read.size(), SSHConfig::kMaxIncludeDepth + 1);
    QCOMPARE(read.last().alias, QString("h16"));
  }
};

QTEST_GUILESS_MAIN(TestSSHConfig)
#include "tst_sshconfig.moc"
