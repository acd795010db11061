#include "scripts/ScriptScanner.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QFuture>
#include <utime.h>

namespace {
const QByteArray kScripts = R"({"scripts":{"dev":"vite"}})";

void writeFile(const QString &path, const QByteArray &text) {
  QVERIFY(QDir().mkpath(QFileInfo(path).path()));
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(text);
}

QStringList paths(const QList<NodeProject> &projects) {
  QStringList out;
  for (const NodeProject &p : projects) out << p.path;
  return out;
}
QStringList names(const QList<PackageScript> &scripts) {
  QStringList out;
  for (const PackageScript &s : scripts) out << s.name;
  return out;
}
}  // namespace

// The scanner on real folders: which folders are projects, what each holds,
// which manager runs it, which are active, their order, and the cache that
// spares unchanged package.json files.
class TestScriptScanner : public QObject {
  Q_OBJECT
  QString m_root;
  QTemporaryDir m_tmp;

  QString at(const QString &relative) const { return m_root + "/" + relative; }
  QList<NodeProject> scan(const QStringList &folders, const QStringList &cwds = {}) {
    return ScriptScanner::scanSync({folders, cwds, m_root}).projects;
  }

 private slots:
  void init() {
    m_root = m_tmp.filePath(QString::number(QRandomGenerator::global()->generate()));
    QVERIFY(QDir().mkpath(m_root));
  }

  // Discovery: the folder itself and its direct sub-folders, one level only;
  // dot folders never; a link to a folder counts; a folder given twice (or
  // as ~ and as itself) once; a missing folder adds nothing.
  void discovery() {
    writeFile(at("p/package.json"), kScripts);
    writeFile(at("p/web/package.json"), kScripts);
    writeFile(at("p/api/package.json"), kScripts);
    writeFile(at("p/api/nested/package.json"), kScripts);   // two levels down
    writeFile(at("p/.cache/package.json"), kScripts);       // dot folder
    writeFile(at("p/notes.txt"), "");
    writeFile(at("elsewhere/linked/package.json"), kScripts);
    QVERIFY(QFile::link(at("elsewhere/linked"), at("p/link")));
    QVERIFY(QFile::link(at("missing"), at("p/dangling")));
    const QStringList found = paths(scan({at("p"), "~/p/", at("nowhere")}));
    QCOMPARE(found.size(), 4);
    QCOMPARE(QSet<QString>(found.begin(), found.end()),
             (QSet<QString>{at("p"), at("p/web"), at("p/api"), at("p/link")}));
  }

  // What makes a project, and its scripts in rank order then by code point.
  void reading_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("scripts");  // empty with "none": no project
    QTest::newRow("ranked, then code points")
        << QByteArray(R"({"scripts":{"lint":"","zeta":"","dev":"","build:staging":"","build":"","alpha":"",)"
                      R"("Zed":"","start":"","build:prod":"","test":"","preview":""}})")
        << QStringList{"dev", "start", "build", "preview", "test", "lint", "Zed", "alpha", "build:prod",
                       "build:staging", "zeta"};
    QTest::newRow("non-string scripts are skipped")
        << QByteArray(R"({"scripts":{"dev":"vite","n":1,"o":{},"a":[],"z":null}})") << QStringList{"dev"};
    QTest::newRow("only non-string scripts: a project without scripts")
        << QByteArray(R"({"scripts":{"n":1}})") << QStringList{};
    QTest::newRow("empty scripts") << QByteArray(R"({"scripts":{}})") << QStringList{"none"};
    QTest::newRow("no scripts") << QByteArray(R"({"name":"x"})") << QStringList{"none"};
    QTest::newRow("scripts not an object") << QByteArray(R"({"scripts":["dev"]})") << QStringList{"none"};
    QTest::newRow("not an object") << QByteArray(R"(["scripts"])") << QStringList{"none"};
    QTest::newRow("not JSON") << QByteArray(R"({"scripts":{"dev":)") << QStringList{"none"};
  }
  void reading() {
    QFETCH(QByteArray, json);
    QFETCH(QStringList, scripts);
    writeFile(at("p/package.json"), json);
    const std::optional<NodeProject> project = ScriptScanner::project(at("p"), {});
    if (scripts == QStringList{"none"}) {
      QVERIFY(!project);
      QVERIFY(scan({at("p")}).isEmpty());
    } else {
      QVERIFY(project);
      QCOMPARE(names(project->scripts), scripts);
    }
  }

  void managers_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("manager");
    QTest::newRow("pnpm lock") << QStringList{"pnpm-lock.yaml", "yarn.lock"} << "" << "pnpm";
    QTest::newRow("yarn before npm") << QStringList{"yarn.lock", "package-lock.json"} << "" << "yarn";
    QTest::newRow("bun binary lock") << QStringList{"bun.lockb", "package-lock.json"} << "" << "bun";
    QTest::newRow("bun text lock") << QStringList{"bun.lock", "package-lock.json"} << "" << "bun";
    QTest::newRow("npm lock") << QStringList{"package-lock.json"} << "npm@10" << "npm";
    QTest::newRow("a lock file wins over the field") << QStringList{"package-lock.json"} << "yarn@4.1.0" << "npm";
    QTest::newRow("no lock: the field") << QStringList{} << "yarn@4.1.0" << "yarn";
    QTest::newRow("no lock: bun field") << QStringList{} << "bun@1.1.0+sha512.abc" << "bun";
    QTest::newRow("no lock, unknown field") << QStringList{} << "deno@2" << "pnpm";
    QTest::newRow("nothing: pnpm") << QStringList{} << "" << "pnpm";
  }
  void managers() {
    QFETCH(QStringList, files);
    QFETCH(QString, field);
    QFETCH(QString, manager);
    QJsonObject top{{"scripts", QJsonObject{{"dev", "vite"}}}};
    if (!field.isEmpty()) top.insert("packageManager", field);
    writeFile(at("p/package.json"), QJsonDocument(top).toJson());
    for (const QString &f : files) writeFile(at("p/" + f), "");
    const QList<NodeProject> found = scan({at("p")});
    QCOMPARE(found.size(), 1);
    QCOMPARE(PackageManagers::text(found.first().manager), manager);
  }

  // A server in /p/app/src marks /p/app, not /p/application; ~ and .. in its
  // folder are resolved first.
  void activeMarks_data() {
    QTest::addColumn<QString>("cwd");
    QTest::addColumn<QStringList>("active");
    QTest::newRow("inside") << "/app/src" << QStringList{"app"};
    QTest::newRow("the folder itself, trailing slash") << "/app/" << QStringList{"app"};
    QTest::newRow("a longer name is another folder") << "/application" << QStringList{"application"};
    QTest::newRow("dot-dot resolved") << "/application/../app/./src" << QStringList{"app"};
    QTest::newRow("tilde") << "~/p/app" << QStringList{"app"};
    QTest::newRow("above both") << "" << QStringList{};
  }
  void activeMarks() {
    QFETCH(QString, cwd);
    QFETCH(QStringList, active);
    writeFile(at("p/app/package.json"), kScripts);
    writeFile(at("p/application/package.json"), kScripts);
    const QString full = cwd.isEmpty() || cwd.startsWith('~') ? cwd : at("p") + cwd;
    QStringList marked;
    for (const NodeProject &p : scan({at("p")}, {full}))
      if (p.isActive) marked << p.folderName();
    QCOMPARE(marked, active);
  }

  // Active first, then by name without regard to case, in the C locale too.
  void order_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("C") << QLocale::c();
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany);
  }
  void order() {
    QFETCH(QLocale, locale);
    QLocale::setDefault(locale);
    for (const char *name : {"beta", "Alpha", "zed", "Mobile", "alpha2"})
      writeFile(at(QString("p/%1/package.json").arg(name)), kScripts);
    QStringList order;
    for (const NodeProject &p : scan({at("p")}, {at("p/zed")})) order << p.folderName();
    QLocale::setDefault(QLocale::system());
    QCOMPARE(order, (QStringList{"zed", "Alpha", "alpha2", "beta", "Mobile"}));
  }

  // A package.json is read again only when its size or time changed; a
  // project that disappears leaves the cache.
  void theCacheSparesUnchangedFiles() {
    writeFile(at("p/a/package.json"), kScripts);
    writeFile(at("p/b/package.json"), kScripts);
    const ScriptScanner::Input input{{at("p")}, {}, m_root};
    ScriptScanner::Result first = ScriptScanner::scanSync(input);
    QCOMPARE(first.cache.size(), 2);

    // A cached entry stands for its file while the file's stamp is unchanged:
    // planted content shows that the file was not read again.
    ScriptScanner::Cache planted = first.cache;
    planted[at("p/a")].content.scripts = QList<PackageScript>{{"planted", ""}};
    QCOMPARE(names(ScriptScanner::scanSync(input, planted).projects.first().scripts), QStringList{"planted"});

    // New content of the same size and an older time: read again.
    writeFile(at("p/a/package.json"), R"({"scripts":{"abc":"vite"}})");
    const utimbuf old{1'000'000, 1'000'000};
    QVERIFY(::utime(QFile::encodeName(at("p/a/package.json")).constData(), &old) == 0);
    const ScriptScanner::Result second = ScriptScanner::scanSync(input, planted);
    QCOMPARE(names(second.projects.first().scripts), QStringList{"abc"});

    QVERIFY(QDir(at("p/b")).removeRecursively());
    QCOMPARE(ScriptScanner::scanSync(input, second.cache).cache.keys(), QStringList{at("p/a")});
  }

  void scanRunsOffTheCallersThread() {
    writeFile(at("p/package.json"), kScripts);
    QFuture<ScriptScanner::Result> future = ScriptScanner::scan({{at("p")}, {}, m_root}, {});
    future.waitForFinished();
    const ScriptScanner::Result r = future.result();
    QCOMPARE(paths(r.projects), QStringList{at("p")});
  }
};

QTEST_GUILESS_MAIN(TestScriptScanner)
#include "tst_scriptscanner.moc"
