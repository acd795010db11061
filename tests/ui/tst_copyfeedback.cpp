#include "platform/Clipboard.h"
#include "ui/CopyFeedback.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

namespace {
// A clipboard whose seam writes the copies down.
struct Copies {
  QStringList texts;
  Clipboard clipboard{[this](const QString &text) { texts.append(text); }};
};
}  // namespace

// The copy buttons' feedback with its real 1.2 s hold.
class TestCopyFeedback : public QObject {
  Q_OBJECT
 private slots:
  // A later copy takes the mark over at once; the earlier copy's timer then
  // leaves it alone, and the later one keeps its full 1.2 s.
  void laterCopyTakesOver() {
    Copies clipboard;
    CopyFeedback feedback;
    feedback.setClipboard(&clipboard.clipboard);
    QElapsedTimer clock;
    clock.start();
    feedback.copy("192.168.1.20");
    QCOMPARE(feedback.copiedText(), QString("192.168.1.20"));
    QCOMPARE(clipboard.texts, QStringList{"192.168.1.20"});

    QTest::qWait(500);
    QElapsedTimer second;
    second.start();
    feedback.copy("198.51.100.7");
    QVERIFY(!feedback.isCopied("192.168.1.20"));
    QVERIFY(feedback.isCopied("198.51.100.7"));
    QCOMPARE(clipboard.texts, (QStringList{"192.168.1.20", "198.51.100.7"}));

    // The first copy's 1.2 s run out: the second still shows.
    QTest::qWait(int(std::max<qint64>(0, 1400 - clock.elapsed())));
    if (second.elapsed() < 1150) QCOMPARE(feedback.copiedText(), QString("198.51.100.7"));
    QTRY_VERIFY_WITH_TIMEOUT(feedback.copiedText().isEmpty(), 3000);
    QVERIFY2(second.elapsed() >= 1150, qPrintable(QString::number(second.elapsed())));
  }

  // Copying the same text again starts its 1.2 s anew.
  void sameTextAgainRestarts() {
    CopyFeedback feedback;
    QSignalSpy changes(&feedback, &CopyFeedback::copiedTextChanged);
    feedback.copy("203.0.113.9");
    QTest::qWait(800);
    QElapsedTimer again;
    again.start();
    feedback.copy("203.0.113.9");
    QTest::qWait(700);  // past the first copy's 1.2 s
    if (again.elapsed() < 1150) QVERIFY(feedback.isCopied("203.0.113.9"));
    QTRY_VERIFY_WITH_TIMEOUT(feedback.copiedText().isEmpty(), 3000);
    QVERIFY(again.elapsed() >= 1150);
    QCOMPARE(changes.count(), 2);  // marked once, cleared once
  }
};

QTEST_MAIN(TestCopyFeedback)
#include "tst_copyfeedback.moc"
