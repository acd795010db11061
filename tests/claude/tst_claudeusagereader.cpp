#include "claude/ClaudeUsageReader.h"
#include "core/NotchViewModel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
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

  QString projects() const { return dir.path() + QLatin1String("/.claude/projects"); }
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

}  // namespace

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
    ClaudeUsageReader reader(home.dir.path(), home.clock());
    const ClaudeLocalUsage usage = pass(reader);
    QCOMPARE(usage.last7d, counted);
    QCOMPARE(usage.last5h, counted);
  }

  // Files anywhere below the folder, hidden ones included; only *.jsonl.
  void folderWalk() {
    Home home;
    ClaudeUsageReader reader(home.dir.path(), home.clock());
    QCOMPARE(pass(reader), ClaudeLocalUsage{});  // no folder yet
    const QByteArray l = line(kNowMs - 1000) + '\n';
    home.write(QStringLiteral("-home-me-app/a.jsonl"), l);
    home.write(QStringLiteral("-home-me-app/a/subagents/b.jsonl"), l + l);
    home.write(QStringLiteral(".hidden/c.jsonl"), l);
    home.write(QStringLiteral("-home-me-app/notes.json"), l);
    home.write(QStringLiteral("-home-me-app/d.jsonl.bak"), l);
    home.write(QStringLiteral("empty.jsonl"), QByteArray());
    // A link back up the tree is not followed; a link to a file is read.
    QVERIFY(QFile::link(home.projects(), home.path(QStringLiteral("-home-me-app/loop"))));
    QVERIFY(
        QFile::link(home.path(QStringLiteral(".hidden/c.jsonl")), home.path(QStringLiteral("linked.jsonl"))));
    QCOMPARE(pass(reader).last7d.messageCount, 5);
    QVERIFY(home.offMainThread);
  }

  // A line still being written is read once it is complete, and once only.
  void unfinishedLastLine() {
    Home home;
    ClaudeUsageReader reader(home.dir.path(), home.clock());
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
    ClaudeUsageReader reader(home.dir.path(), home.clock());
    const ClaudeLocalUsage usage = pass(reader);
    QCOMPARE(usage.last7d.messageCount, expected + 1);
    QCOMPARE(usage.last7d.inputTokens, expected + 1000);
  }

  // Shorter than what was read: the file is read again and its old entries go.
  // A different file under the same name is read afresh even when longer.
  void rewrittenFiles() {
    Home home;
    ClaudeUsageReader reader(home.dir.path(), home.clock());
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

  void deletedFileStopsCounting() {
    Home home;
    ClaudeUsageReader reader(home.dir.path(), home.clock());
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
    ClaudeUsageReader reader(home.dir.path(), home.clock());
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
    ClaudeUsageReader reader(home.dir.path(), home.clock());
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
    NotchViewModel::Services services;
    NotchViewModel m(services);
    ClaudeLocalUsage local;
    local.last5h =
        window(1, localTokens / 2, localTokens / 4, localTokens - localTokens / 2 - localTokens / 4,
               999999999);  // cache reads take no part
    local.last7d = local.last5h;
    m.setClaudeUsage(local);
    m.calibrateLocalLimits();  // no server reading yet: nothing
    QVERIFY(!m.implied5h());
    ClaudeRealUsage real;
    real.fiveHour = ClaudeLimitWindow{serverPct, std::nullopt};
    m.setClaudeReal(real);
    m.calibrateLocalLimits();
    QCOMPARE(m.implied5hValue(), implied);
    QVERIFY(!m.implied7d());  // no seven-day window in the reading
    QCOMPARE(m.localPct5h() ? QVariant(*m.localPct5h()) : QVariant(), pct);
    if (!implied.isValid()) return;
    // Calibrated once for the life of the model; the estimate follows the sums.
    real.fiveHour->usedPercentage = 80;
    m.setClaudeReal(real);
    m.calibrateLocalLimits();
    QCOMPARE(m.implied5hValue(), implied);
    local.last5h.inputTokens += 1000000;
    m.setClaudeUsage(local);
    QCOMPARE(*m.localPct5h(), 40.0);
  }
};

QTEST_GUILESS_MAIN(TestClaudeUsageReader)
#include "tst_claudeusagereader.moc"
