#include "claude/ClaudeTime.h"
#include "claude/TokenFormat.h"

#include <QTest>

namespace {
const QDateTime kNow = QDateTime(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC);

QDateTime at(const char *text) {
  return *ClaudeTime::parseInternetDate(text, ClaudeTime::Fraction::optional);
}
}  // namespace

class TestClaudeFormat : public QObject {
  Q_OBJECT
 private slots:
  void tokenShortForm_data() {
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("below a thousand") << qint64(999) << "999";
    QTest::newRow("one thousand") << qint64(1000) << "1k";
    QTest::newRow("rounds down") << qint64(1499) << "1k";
    QTest::newRow("half rounds up") << qint64(1500) << "2k";
    QTest::newRow("just below a million") << qint64(999999) << "1000k";
    QTest::newRow("one million") << qint64(1000000) << "1.0M";
    QTest::newRow("millions") << qint64(12345678) << "12.3M";
    QTest::newRow("billions") << qint64(2500000000) << "2.5B";
    QTest::newRow("negative stays plain") << qint64(-5000) << "-5000";
  }
  void tokenShortForm() {
    QFETCH(qint64, n);
    QFETCH(QString, text);
    QCOMPARE(TokenFormat::shortForm(n), text);
  }

  void ago_data() {
    QTest::addColumn<qint64>("secondsAgo");
    QTest::addColumn<QString>("text");
    QTest::newRow("59 s") << qint64(59) << "just now";
    QTest::newRow("61 s") << qint64(61) << "1m ago";
    QTest::newRow("3599 s") << qint64(3599) << "59m ago";
    QTest::newRow("1 h") << qint64(3600) << "1h ago";
    QTest::newRow("23 h 59 min") << qint64(23 * 3600 + 59 * 60) << "23h ago";
    QTest::newRow("24 h") << qint64(24 * 3600) << "1d ago";
    QTest::newRow("in the future") << qint64(-300) << "just now";
  }
  void ago() {
    QFETCH(qint64, secondsAgo);
    QFETCH(QString, text);
    QCOMPARE(ClaudeTime::ago(kNow.addSecs(-secondsAgo), kNow), text);
  }

  void resetIn_data() {
    QTest::addColumn<qint64>("secondsAhead");
    QTest::addColumn<QString>("text");
    QTest::newRow("59 s") << qint64(59) << "0m";
    QTest::newRow("45 min") << qint64(45 * 60) << "45m";
    QTest::newRow("90 min") << qint64(90 * 60) << "1h 30m";
    QTest::newRow("26 h") << qint64(26 * 3600) << "1d 2h";
    QTest::newRow("exactly now") << qint64(0) << "now";
    QTest::newRow("past") << qint64(-10) << "now";
  }
  void resetIn() {
    QFETCH(qint64, secondsAhead);
    QFETCH(QString, text);
    QCOMPARE(ClaudeTime::resetIn(kNow.addSecs(secondsAhead), kNow), text);
  }

  void clock_data() {
    QTest::addColumn<qint64>("secondsAhead");
    QTest::addColumn<QString>("text");
    QTest::newRow("3 h 5 min") << qint64(3 * 3600 + 5 * 60 + 59) << "03:05";
    QTest::newRow("past") << qint64(-100) << "00:00";
    QTest::newRow("over 99 h") << qint64(100 * 3600) << "100:00";
  }
  void clock() {
    QFETCH(qint64, secondsAhead);
    QFETCH(QString, text);
    QCOMPARE(ClaudeTime::clock(kNow.addSecs(secondsAhead), kNow), text);
  }

  // The transcripts need fractional seconds; the account API sends either.
  void internetDate_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fractionRequired");
    QTest::addColumn<qint64>("ms");  // -1: no date
    const qint64 base = QDateTime(QDate(2025, 6, 1), QTime(15, 0), Qt::UTC).toMSecsSinceEpoch();
    QTest::newRow("Z with millis") << "2025-06-01T15:00:00.123Z" << true << base + 123;
    QTest::newRow("offset with millis") << "2025-06-01T15:00:00.123+00:00" << true << base + 123;
    QTest::newRow("positive offset") << "2025-06-01T17:00:00.5+02:00" << true << base + 500;
    QTest::newRow("negative offset") << "2025-06-01T10:30:00.000-04:30" << true << base;
    QTest::newRow("micros truncated") << "2025-06-01T15:00:00.999999Z" << true << base + 999;
    QTest::newRow("no fraction, optional") << "2025-06-01T15:00:00Z" << false << base;
    QTest::newRow("no fraction, required") << "2025-06-01T15:00:00Z" << true << qint64(-1);
    QTest::newRow("leap day") << "2024-02-29T00:00:00Z" << false
                              << QDateTime(QDate(2024, 2, 29), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    QTest::newRow("no leap day") << "2025-02-29T00:00:00Z" << false << qint64(-1);
    QTest::newRow("hour 24") << "2025-06-01T24:00:00Z" << false << qint64(-1);
    QTest::newRow("no zone") << "2025-06-01T15:00:00.123" << true << qint64(-1);
    QTest::newRow("dot without digits") << "2025-06-01T15:00:00.Z" << false << qint64(-1);
    QTest::newRow("space separator") << "2025-06-01 15:00:00.123Z" << true << qint64(-1);
    QTest::newRow("trailing bytes") << "2025-06-01T15:00:00.123Zx" << true << qint64(-1);
    QTest::newRow("offset without colon") << "2025-06-01T15:00:00.123+0000" << true << qint64(-1);
    QTest::newRow("empty") << "" << false << qint64(-1);
  }
  void internetDate() {
    QFETCH(QString, text);
    QFETCH(bool, fractionRequired);
    QFETCH(qint64, ms);
    const QByteArray utf8 = text.toUtf8();
    const auto parsed = ClaudeTime::parseInternetDateMs(
        std::string_view(utf8.constData(), size_t(utf8.size())),
        fractionRequired ? ClaudeTime::Fraction::required : ClaudeTime::Fraction::optional);
    QCOMPARE(parsed.value_or(-1), ms);
  }

  void internetDateIsUtc() {
    const QDateTime d = at("2025-06-01T17:00:00+02:00");
    QCOMPARE(d.timeSpec(), Qt::UTC);
    QCOMPARE(d, QDateTime(QDate(2025, 6, 1), QTime(15, 0), Qt::UTC));
  }
};

QTEST_APPLESS_MAIN(TestClaudeFormat)
#include "tst_claudeformat.moc"
