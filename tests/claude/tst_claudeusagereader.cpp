#include "claude/ClaudeFolders.h"
#include "claude/ClaudeUsageReader.h"
#include "app/NotchViewModel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <sys/stat.h>
#include <sys/time.h>

namespace {

const qint64 kNowMs = QDateTime(QDate(2025, 6, 8), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();

QByteArray stamp(qint64 ms) {
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs).toUtf8();
}

// An assistant line as Claude Code writes it, trimmed to what matters plus a
// few members that must be ignored.
QByteArray line(qint64 ms, qint64 in = 10, qint64 out = 20, qint64 created = 30, qint64 read = 40) {
  return "{\"parentUuid\":\"p\",\"type\":\"assistant\",\"message\":{\"id\":\"msg_1\",\"role\":\"assistant\","
         "\"content\":[{\"type\":\"text\",\"text\":\"hi\\nthere \\u00e9\"}],\"usage\":{\"input_tokens\":" +
         QByteArray::number(in) + ",\"cache_creation_input_tokens\":" + QByteArray::number(created) +
         ",\"cache_read_input_tokens\":" + QByteArray::number(read) +
         ",\"output_tokens\":" + QByteArray::number(out) +
         ",\"service_tier\":\"standard\"}},\"timestamp\":\"" + stamp(ms) + "\"}";
}

}  // namespace

// Failures show the counts.
char *toString(const ClaudeUsageWindow &w) {
  return QTest::toString(QStringLiteral("%1 messages, in %2, out %3, created %4, read %5")
                             .arg(w.messageCount)
                             .arg(w.inputTokens)
                             .arg(w.outputTokens)
                             .arg(w.cacheCreationTokens)
                             .arg(w.cacheReadTokens));
}

namespace {

ClaudeUsageWindow window(qint64 messages, qint64 in, qint64 out, qint64 created, qint64 read) {
  ClaudeUsageWindow w;
  w.inputTokens = in;
  w.outputTokens = out;
  w.cacheCreationTokens = created;
  w.cacheReadTokens = read;
  w.messageCount = messages;
  return w;
}

// A temporary home with a transcript folder, and a clock the test moves.
struct Home {
  QTemporaryDir dir;
  std::atomic<qint64> nowMs{kNowMs};
  std::atomic<bool> offMainThread{true};
  QThread *mainThread = QThread::currentThread();

  QString claude() const { return dir.path() + QLatin1String("/.claude"); }
  QStringList folders() const { return {claude()}; }
  QString projects() const { return claude() + QLatin1String("/projects"); }
  QString path(const QString &relative) const { return projects() + QLatin1Char('/') + relative; }

  void write(const QString &relative, const QByteArray &bytes,
             QIODevice::OpenMode mode = QIODevice::Truncate) {
    const QString p = path(relative);
    QDir().mkpath(QFileInfo(p).path());
    QFile f(p);
    QVERIFY(f.open(QIODevice::WriteOnly | mode));
    QCOMPARE(f.write(bytes), bytes.size());
  }
  void append(const QString &relative, const QByteArray &bytes) { write(relative, bytes, QIODevice::Append); }

  ClaudeUsageReader::WallClock clock() {
    return [this] {
      if (QThread::currentThread() == mainThread) offMainThread = false;
      return QDateTime::fromMSecsSinceEpoch(nowMs, Qt::UTC);
    };
  }
};

ClaudeLocalUsage pass(ClaudeUsageReader &reader) { return reader.load().result(); }

// One field of a /proc/self file ("rchar: 123", "VmHWM:  456 kB"), or -1.
qint64 procField(const char *file, const QByteArray &name) {
  QFile f(QLatin1String("/proc/self/") + QLatin1String(file));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray &l : f.readAll().split('\n'))
    if (l.startsWith(name + ':')) return l.mid(name.size() + 1).trimmed().split(' ').first().toLongLong();
  return -1;
}

// Bytes this process has read with read() and pread() so far.
qint64 bytesRead() { return procField("io", "rchar"); }

// The peak resident size in KiB since the last resetPeakMemory().
qint64 peakMemoryKb() { return procField("status", "VmHWM"); }
bool resetPeakMemory() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

ino_t inodeOf(const QString &path) {
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// How a transcript is replaced between two passes.
enum class Replace { truncateInPlace, deleteAndCreate };

// A usage line whose content is `fill` bytes long, with the usage before the
// content, so a reader that only searched the last bytes it read would miss it.
QByteArray longLine(qint64 ms, qint64 in, qint64 fill) {
  return "{\"message\":{\"usage\":{\"input_tokens\":" + QByteArray::number(in) +
         "},\"content\":\"" + QByteArray(fill, 'z') + "\"},\"timestamp\":\"" + stamp(ms) + "\"}";
}

}  // namespace

Q_DECLARE_METATYPE(Replace)

class TestClaudeUsageReader : public QObject {
  Q_OBJECT
 private slots:
  // What one line counts for. Only lines that decode as a whole, carry
  // message.usage and a timestamp with fractional seconds count.
  void lines_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<ClaudeUsageWindow>("counted");
    const QByteArray ts = stamp(kNowMs - 60000);
    const ClaudeUsageWindow none;
    QTest::newRow("assistant line") << line(kNowMs - 60000, 1, 2, 3, 4) << window(1, 1, 2, 3, 4);
    QTest::newRow("timestamp with an offset") << QByteArray(
                                                     "{\"message\":{\"usage\":{\"output_tokens\":5}},"
                                                     "\"timestamp\":\"2025-06-08T13:59:00.000+02:00\"}")
                                              << window(1, 0, 5, 0, 0);
    QTest::newRow("absent and null counts are 0")
        << QByteArray("{\"message\":{\"usage\":{\"input_tokens\":null}},\"timestamp\":\"" + ts + "\"}")
        << window(1, 0, 0, 0, 0);
    QTest::newRow("carriage return before the feed")
        << line(kNowMs - 60000) + '\r' << window(1, 10, 20, 30, 40);
    QTest::newRow("ignored member of any type")
        << QByteArray(
               "{\"message\":{\"content\":7,\"usage\":{\"output_tokens\":5,\"server_tool_use\":[1]}},"
               "\"timestamp\":\"" +
               ts + "\",\"cwd\":null}")
        << window(1, 0, 5, 0, 0);
    QTest::newRow("timestamp without fraction")
        << QByteArray("{\"message\":{\"usage\":{\"input_tokens\":1}},\"timestamp\":\"2025-06-08T11:59:00Z\"}")
        << none;
    QTest::newRow("usage at top level")
        << QByteArray("{\"usage\":{\"input_tokens\":1},\"timestamp\":\"" + ts + "\"}") << none;
    QTest::newRow("no timestamp") << QByteArray("{\"message\":{\"usage\":{\"input_tokens\":1}}}") << none;
    QTest::newRow("null timestamp")
        << QByteArray("{\"message\":{\"usage\":{\"input_tokens\":1}},\"timestamp\":null}") << none;
    QTest::newRow("null usage") << QByteArray("{\"message\":{\"usage\":null},\"timestamp\":\"" + ts + "\"}")
                                << none;
    QTest::newRow("null message") << QByteArray("{\"message\":null,\"timestamp\":\"" + ts +
                                                "\",\"x\":\"usage\"}")
                                  << none;
    QTest::newRow("marker only as a value")
        << QByteArray("{\"message\":{\"content\":\"usage\"},\"timestamp\":\"" + ts + "\"}") << none;
    QTest::newRow("count as a string")
        << QByteArray("{\"message\":{\"usage\":{\"input_tokens\":\"1\"}},\"timestamp\":\"" + ts + "\"}")
        << none;
    QTest::newRow("count as a fraction")
        << QByteArray("{\"message\":{\"usage\":{\"input_tokens\":1.5}},\"timestamp\":\"" + ts + "\"}")
        << none;
    QTest::newRow("timestamp as a number")
        << QByteArray("{\"message\":{\"usage\":{\"input_tokens\":1}},\"timestamp\":1749380340000}") << none;
    QTest::newRow("message as a string")
        << QByteArray("{\"message\":\"usage\",\"timestamp\":\"" + ts + "\"}") << none;
    QTest::newRow("broken after the usage")
        << QByteArray("{\"message\":{\"usage\":{\"input_tokens\":1}},\"timestamp\":\"" + ts +
                      "\",\"x\":[1,}}")
        << none;
    QTest::newRow("bad literal in an ignored member")
        << QByteArray("{\"message\":{\"usage\":{\"input_tokens\":1},\"stop\":nul},\"timestamp\":\"" + ts +
                      "\"}")
        << none;
    QTest::newRow("trailing bytes") << line(kNowMs - 60000) + " {}" << none;
    QTest::newRow("root is an array") << "[" + line(kNowMs - 60000) + "]" << none;
  }
  void lines() {
    QFETCH(QByteArray, text);
    QFETCH(ClaudeUsageWindow, counted);
    Home home;
    home.write(QStringLiteral("p/s.jsonl"), text + '\n');
    ClaudeUsageReader reader(home.folders(), home.clock());
    const ClaudeLocalUsage usage = pass(reader);
    QCOMPARE(usage.last7d, counted);
    QCOMPARE(usage.last5h, counted);
  }

  // Files anywhere below the folder, hidden ones included; only *.jsonl.
  void folderWalk() {
    Home home;
    ClaudeUsageReader reader(home.folders(), home.clock());
    QCOMPARE(pass(reader), ClaudeLocalUsage{});  // no folder yet
    const QByteArray l = line(kNowMs - 1000) + '\n';
    home.write(QStringLiteral("-home-me-app/a.jsonl"), l);
    home.write(QStringLiteral("-home-me-app/a/subagents/b.jsonl"), l + l);
    home.write(QStringLiteral(".hidden/c.jsonl"), l);
    home.write(QStringLiteral("-home-me-app/notes.json"), l);
    home.write(QStringLiteral("-home-me-app/d.jsonl.bak"), l);
    home.write(QStringLiteral("empty.jsonl"), QByteArray());
    // A link back up the tree is not followed; a link to a file is read, but
    // a file reached twice counts once.
    QVERIFY(QFile::link(home.projects(), home.path(QStringLiteral("-home-me-app/loop"))));
    QVERIFY(
        QFile::link(home.path(QStringLiteral(".hidden/c.jsonl")), home.path(QStringLiteral("linked.jsonl"))));
    const QString outside = home.dir.filePath(QStringLiteral("elsewhere.jsonl"));
    QFile f(outside);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(l);
    f.close();
    QVERIFY(QFile::link(outside, home.path(QStringLiteral("outside.jsonl"))));
    QCOMPARE(pass(reader).last7d.messageCount, 5);
    QVERIFY(home.offMainThread);
  }

  // Where Claude Code keeps its transcripts: the legacy folder, the XDG config
  // folder, and the folders of CLAUDE_CONFIG_DIR, all added up; a folder
  // without projects/ adds nothing, and a transcript reached through two
  // folders counts once. Paths are relative to the home folder; "$H" in the
  // variables stands for it.
  void folderLayouts_data() {
    QTest::addColumn<QStringList>("files");  // one usage line each
    QTest::addColumn<QStringList>("links");  // "link=target"
    QTest::addColumn<QString>("xdgConfigHome");
    QTest::addColumn<QString>("claudeConfigDir");
    QTest::addColumn<int>("counted");
    const QString legacy = QStringLiteral(".claude/projects/-home-me-app/a.jsonl");
    const QString xdg = QStringLiteral(".config/claude/projects/-home-me-app/b.jsonl");
    QTest::newRow("legacy folder") << QStringList{legacy} << QStringList{} << "" << "" << 1;
    QTest::newRow("XDG config folder") << QStringList{xdg} << QStringList{} << "" << "" << 1;
    QTest::newRow("both default folders") << QStringList{legacy, xdg} << QStringList{} << "" << "" << 2;
    QTest::newRow("XDG_CONFIG_HOME elsewhere")
        << QStringList{QStringLiteral("cfg/claude/projects/p/c.jsonl"), xdg} << QStringList{} << "$H/cfg" << ""
        << 1;
    QTest::newRow("variable with two folders, and the defaults")
        << QStringList{QStringLiteral("one/projects/p/c.jsonl"), QStringLiteral("two/projects/p/d.jsonl"),
                       legacy}
        << QStringList{} << "" << "$H/one, $H/two" << 3;
    QTest::newRow("variable folder without projects")
        << QStringList{QStringLiteral("loose/p/c.jsonl"), legacy} << QStringList{} << "" << "$H/loose" << 1;
    QTest::newRow("variable repeats the legacy folder")
        << QStringList{legacy} << QStringList{} << "" << "$H/.claude/" << 1;
    QTest::newRow("legacy folder links to the XDG one")
        << QStringList{xdg} << QStringList{QStringLiteral(".claude=.config/claude")} << "" << "" << 1;
    QTest::newRow("transcript linked into the other folder")
        << QStringList{legacy} << QStringList{QStringLiteral(".config/claude/projects/p/a.jsonl=") + legacy}
        << "" << "" << 1;
  }
  void folderLayouts() {
    QFETCH(QStringList, files);
    QFETCH(QStringList, links);
    QFETCH(QString, xdgConfigHome);
    QFETCH(QString, claudeConfigDir);
    QFETCH(int, counted);
    Home home;
    const QString h = home.dir.path();
    for (const QString &file : files) {
      QVERIFY(QDir().mkpath(QFileInfo(h + '/' + file).path()));
      QFile f(h + '/' + file);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(line(kNowMs - 1000) + '\n');
    }
    for (const QString &link : links) {
      const QStringList parts = link.split('=');
      QVERIFY(QDir().mkpath(QFileInfo(h + '/' + parts[0]).path()));
      QVERIFY(QFile::link(h + '/' + parts[1], h + '/' + parts[0]));
    }
    const QStringList folders =
        ClaudeFolders::resolve(h, xdgConfigHome.replace(QLatin1String("$H"), h),
                               claudeConfigDir.replace(QLatin1String("$H"), h));
    ClaudeUsageReader reader(folders, home.clock());
    QCOMPARE(pass(reader).last7d.messageCount, counted);
  }

  // A line still being written is read once it is complete, and once only.
  void unfinishedLastLine() {
    Home home;
    ClaudeUsageReader reader(home.folders(), home.clock());
    const QByteArray second = line(kNowMs - 1000, 100, 0, 0, 0);
    home.write(QStringLiteral("p/s.jsonl"), line(kNowMs - 2000) + '\n' + second.left(40));
    QCOMPARE(pass(reader).last7d.messageCount, 1);
    home.append(QStringLiteral("p/s.jsonl"), second.mid(40));
    QCOMPARE(pass(reader).last7d.messageCount, 1);  // still no line feed
    home.append(QStringLiteral("p/s.jsonl"), "\n");
    const ClaudeLocalUsage usage = pass(reader);
    QCOMPARE(usage.last7d.messageCount, 2);
    QCOMPARE(usage.last7d.inputTokens, 110);
    QCOMPARE(pass(reader).last7d.messageCount, 2);
  }

  // Lines across chunk edges, and one line longer than a chunk, count once.
  void chunkEdges() {
    Home home;
    QByteArray bytes;
    int expected = 0;
    const QByteArray filler =
        "{\"type\":\"user\",\"message\":{\"content\":\"" + QByteArray(3000, 'x') + "\"}}\n";
    while (bytes.size() < 3 * ClaudeUsageReader::kChunkBytes) {
      bytes += filler;
      bytes += line(kNowMs - 1000, 1, 0, 0, 0) + '\n';
      ++expected;
    }
    const QByteArray huge =
        "{\"message\":{\"content\":\"" + QByteArray(ClaudeUsageReader::kChunkBytes + 777, 'y') +
        "\",\"usage\":{\"input_tokens\":1000}},\"timestamp\":\"" + stamp(kNowMs - 1000) + "\"}\n";
    bytes += huge;
    home.write(QStringLiteral("p/long.jsonl"), bytes);
    ClaudeUsageReader reader(home.folders(), home.clock());
    const ClaudeLocalUsage usage = pass(reader);
    QCOMPARE(usage.last7d.messageCount, expected + 1);
    QCOMPARE(usage.last7d.inputTokens, expected + 1000);
  }

  // Shorter than what was read: the file is read again and its old entries go.
  // A different file under the same name is read afresh even when longer.
  void rewrittenFiles() {
    Home home;
    ClaudeUsageReader reader(home.folders(), home.clock());
    const QByteArray l = line(kNowMs - 1000) + '\n';
    home.write(QStringLiteral("p/s.jsonl"), l + l + l);
    QCOMPARE(pass(reader).last7d.messageCount, 3);
    home.write(QStringLiteral("p/s.jsonl"), l);
    QCOMPARE(pass(reader).last7d.messageCount, 1);

    const QString replacement = home.path(QStringLiteral("p/s.jsonl.tmp"));
    QFile f(replacement);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(line(kNowMs - 1000, 7, 0, 0, 0) + '\n' + line(kNowMs - 1000, 7, 0, 0, 0) + '\n');
    f.close();
    QVERIFY(::rename(QFile::encodeName(replacement),
                     QFile::encodeName(home.path(QStringLiteral("p/s.jsonl")))) == 0);
    const ClaudeLocalUsage usage = pass(reader);
    QCOMPARE(usage.last7d.messageCount, 2);
    QCOMPARE(usage.last7d.inputTokens, 14);
  }

  // A transcript rewritten rather than appended to, on the same inode: by
  // truncating it, or by deleting it and creating it again (ext4 hands the
  // freed inode to the new file at once). Its old entries go, and the new
  // content is read from its start, whatever the new size.
  void replacedOnSameInode_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<Replace>("how");
    QTest::addColumn<ClaudeUsageWindow>("counted");
    const QByteArray one = line(kNowMs - 1000, 1, 0, 0, 0) + '\n';
    const QByteArray two = line(kNowMs - 1000, 2, 0, 0, 0) + '\n';
    const QByteArray filler =
        "{\"type\":\"user\",\"message\":{\"content\":\"" + QByteArray(6000, 'x') + "\"}}\n";
    QTest::newRow("truncated to nothing, rewritten longer")
        << one + one + one << two + two + two + two + two << Replace::truncateInPlace << window(5, 10, 0, 0, 0);
    QTest::newRow("truncated, rewritten to the same size")
        << one + one << two + two << Replace::truncateInPlace << window(2, 4, 0, 0, 0);
    QTest::newRow("created again, same size")
        << one + one << two + two << Replace::deleteAndCreate << window(2, 4, 0, 0, 0);
    QTest::newRow("created again, larger")
        << one + one << two + two + two << Replace::deleteAndCreate << window(3, 6, 0, 0, 0);
    // The first kilobytes alone would not tell these apart.
    QTest::newRow("same first lines, different last ones")
        << filler + one + one << filler + two + two << Replace::truncateInPlace << window(2, 4, 0, 0, 0);
  }
  void replacedOnSameInode() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(Replace, how);
    QFETCH(ClaudeUsageWindow, counted);
    Home home;
    ClaudeUsageReader reader(home.folders(), home.clock());
    const QString name = QStringLiteral("p/s.jsonl");
    home.write(name, before);
    pass(reader);
    const ino_t inode = inodeOf(home.path(name));
    if (how == Replace::deleteAndCreate) QVERIFY(QFile::remove(home.path(name)));
    home.write(name, after);
    if (inodeOf(home.path(name)) != inode) qInfo("the file system gave the new file another inode");
    QCOMPARE(pass(reader).last7d, counted);
    QCOMPARE(pass(reader).last7d, counted);
  }

  // A line that is still being written is not read again on every pass: each
  // pass reads what was appended (and a line short enough to be a usage record
  // once more when it is complete). A line too long to be one is skipped to
  // its line feed, and the lines after it count.
  void endlessLine_data() {
    QTest::addColumn<qint64>("fill");
    QTest::addColumn<bool>("counts");
    QTest::newRow("a few chunks") << qint64(3 * ClaudeUsageReader::kChunkBytes) << true;
    QTest::newRow("longer than a usage record")
        << qint64(ClaudeUsageReader::kMaxLineBytes + 2 * ClaudeUsageReader::kChunkBytes) << false;
  }
  void endlessLine() {
    QFETCH(qint64, fill);
    QFETCH(bool, counts);
    Home home;
    ClaudeUsageReader reader(home.folders(), home.clock());
    const QString name = QStringLiteral("p/s.jsonl");
    const QByteArray whole = longLine(kNowMs - 1000, 1000, fill);
    const qint64 cut1 = whole.size() / 2, cut2 = whole.size() - 100;
    home.write(name, line(kNowMs - 2000, 1, 0, 0, 0) + '\n' + whole.left(cut1));
    QCOMPARE(pass(reader).last7d.inputTokens, 1);

    // Nothing was scanned twice: a few kilobytes of checks, not the line.
    constexpr qint64 kSlack = 64 * 1024;
    qint64 before = bytesRead();
    QCOMPARE(pass(reader).last7d.inputTokens, 1);
    QCOMPARE_LE(bytesRead() - before, kSlack);

    home.append(name, whole.mid(cut1, cut2 - cut1));
    before = bytesRead();
    QCOMPARE(pass(reader).last7d.inputTokens, 1);
    QCOMPARE_LE(bytesRead() - before, cut2 - cut1 + kSlack);

    home.append(name, whole.mid(cut2) + '\n' + line(kNowMs - 500, 10, 0, 0, 0) + '\n');
    before = bytesRead();
    const ClaudeLocalUsage usage = pass(reader);
    QCOMPARE_LE(bytesRead() - before, (counts ? whole.size() : 0) + kSlack);
    QCOMPARE(usage.last7d, counts ? window(3, 1011, 0, 0, 0) : window(2, 11, 0, 0, 0));
    QCOMPARE(pass(reader).last7d, usage.last7d);
  }

  // A huge line costs the reader a bounded amount of memory, not its size.
  void hugeLineMemory() {
    Home home;
    const QString name = QStringLiteral("p/s.jsonl");
    home.write(name, line(kNowMs - 2000, 1, 0, 0, 0) + '\n' +
                         "{\"message\":{\"usage\":{\"input_tokens\":1000},\"content\":\"");
    const QByteArray block(1 << 20, 'z');
    constexpr int kMiB = 64;
    for (int i = 0; i < kMiB; ++i) home.append(name, block);
    home.append(name, "\"},\"timestamp\":\"" + stamp(kNowMs - 1000) + "\"}\n" +
                          line(kNowMs - 500, 10, 0, 0, 0) + '\n');
    ClaudeUsageReader reader(home.folders(), home.clock());
    QVERIFY2(resetPeakMemory(), "cannot reset the peak memory figure");
    const qint64 startKb = peakMemoryKb();
    const ClaudeLocalUsage usage = pass(reader);
    // About twice the longest line kept (some 17 MiB), nearer 30 under the
    // sanitizers, which hold on to freed blocks for a while.
    const qint64 grownKb = peakMemoryKb() - startKb;
    QCOMPARE_LT(grownKb, kMiB * 3 / 4 * 1024);
    QCOMPARE(usage.last7d, window(2, 11, 0, 0, 0));
  }

  void deletedFileStopsCounting() {
    Home home;
    ClaudeUsageReader reader(home.folders(), home.clock());
    home.write(QStringLiteral("p/a.jsonl"), line(kNowMs - 1000) + '\n');
    home.write(QStringLiteral("p/b.jsonl"), line(kNowMs - 1000) + '\n');
    QCOMPARE(pass(reader).last7d.messageCount, 2);
    QVERIFY(QFile::remove(home.path(QStringLiteral("p/a.jsonl"))));
    QCOMPARE(pass(reader).last7d.messageCount, 1);
  }

  // At the cut-off counts; a millisecond before does not.
  void windowBoundaries() {
    Home home;
    const qint64 fiveH = ClaudeUsageReader::kFiveHoursMs;
    const qint64 sevenD = ClaudeUsageReader::kSevenDaysMs;
    home.write(QStringLiteral("p/s.jsonl"), line(kNowMs - fiveH, 1, 0, 0, 0) + '\n' +
                                                line(kNowMs - fiveH - 1, 10, 0, 0, 0) + '\n' +
                                                line(kNowMs - sevenD, 100, 0, 0, 0) + '\n' +
                                                line(kNowMs - sevenD - 1, 1000, 0, 0, 0) + '\n');
    ClaudeUsageReader reader(home.folders(), home.clock());
    ClaudeLocalUsage usage = pass(reader);
    QCOMPARE(usage.last5h.inputTokens, 1);
    QCOMPARE(usage.last7d.inputTokens, 111);
    // An hour on: the 5 h entry moved to the 7 day window only, and the
    // oldest one left it for good.
    home.nowMs += 3600000;
    usage = pass(reader);
    QCOMPARE(usage.last5h.inputTokens, 0);
    QCOMPARE(usage.last7d.inputTokens, 11);
    QCOMPARE(usage.last7d.messageCount, 2);
  }

  // A file last changed more than seven days ago is not even opened.
  void oldFilesSkipped() {
    Home home;
    home.write(QStringLiteral("p/old.jsonl"), line(kNowMs - 1000) + '\n');
    const qint64 eightDaysAgo = (kNowMs - 8 * 86400000LL) / 1000;
    const timeval times[2] = {{eightDaysAgo, 0}, {eightDaysAgo, 0}};
    QCOMPARE(::utimes(QFile::encodeName(home.path(QStringLiteral("p/old.jsonl"))).constData(), times), 0);
    ClaudeUsageReader reader(home.folders(), home.clock());
    QCOMPARE(pass(reader).last7d.messageCount, 0);
  }

  // The model scales the local sums by the first useful server reading.
  void calibration_data() {
    QTest::addColumn<double>("serverPct");
    QTest::addColumn<qint64>("localTokens");  // input + output + cache creation in 5 h
    QTest::addColumn<QVariant>("implied");    // null: not calibrated
    QTest::addColumn<QVariant>("pct");
    QTest::newRow("20 % of a million") << 20.0 << qint64(1000000) << QVariant(5000000.0) << QVariant(20.0);
    QTest::newRow("1.5 % is too little") << 1.5 << qint64(1000000) << QVariant() << QVariant();
    QTest::newRow("exactly 2 % is too little") << 2.0 << qint64(1000000) << QVariant() << QVariant();
    QTest::newRow("nothing counted locally") << 50.0 << qint64(0) << QVariant() << QVariant();
  }
  void calibration() {
    QFETCH(double, serverPct);
    QFETCH(qint64, localTokens);
    QFETCH(QVariant, implied);
    QFETCH(QVariant, pct);
    NotchViewModel::Deps services;
    NotchViewModel m(services);
    ClaudeLocalUsage local;
    local.last5h =
        window(1, localTokens / 2, localTokens / 4, localTokens - localTokens / 2 - localTokens / 4,
               999999999);  // cache reads take no part
    local.last7d = local.last5h;
    m.claude()->setClaudeUsage(local);
    m.claude()->calibrateLocalLimits();  // no server reading yet: nothing
    QVERIFY(!m.claude()->implied5h());
    ClaudeRealUsage real;
    real.fiveHour = ClaudeLimitWindow{serverPct, std::nullopt};
    m.claude()->setClaudeReal(real);
    m.claude()->calibrateLocalLimits();
    QCOMPARE(m.claude()->implied5hValue(), implied);
    QVERIFY(!m.claude()->implied7d());  // no seven-day window in the reading
    QCOMPARE(m.claude()->localPct5h() ? QVariant(*m.claude()->localPct5h()) : QVariant(), pct);
    if (!implied.isValid()) return;
    // Calibrated once for the life of the model; the estimate follows the sums.
    real.fiveHour->usedPercentage = 80;
    m.claude()->setClaudeReal(real);
    m.claude()->calibrateLocalLimits();
    QCOMPARE(m.claude()->implied5hValue(), implied);
    local.last5h.inputTokens += 1000000;
    m.claude()->setClaudeUsage(local);
    QCOMPARE(*m.claude()->localPct5h(), 40.0);
  }
};

QTEST_GUILESS_MAIN(TestClaudeUsageReader)
#include "tst_claudeusagereader.moc"
