#include "PrivateSessionBus.h"
#include "focus/FocusStore.h"
#include "platform/Notifier.h"

#include <QDBusArgument>
#include <QSignalSpy>
#include <QTest>
#include <qcoro/qcorotask.h>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// One Notify call as the service received it.
struct Received {
  QString app;
  uint replacesId = 0;
  QString summary;
  QString body;
  QStringList actions;
  QVariantMap hints;
  int timeout = 0;
};

QList<Received> notifications(const PrivateSessionBus &bus) {
  QList<Received> out;
  for (const QVariantList &args : bus.callsOf(kService, kPath, QStringLiteral("Notify"))) {
    if (args.size() != 8) continue;
    Received r{args[0].toString(), args[1].toUInt(), args[3].toString(), args[4].toString(), {}, {},
               args[7].toInt()};
    if (args[5].canConvert<QDBusArgument>()) r.actions = qdbus_cast<QStringList>(args[5].value<QDBusArgument>());
    if (args[6].canConvert<QDBusArgument>()) r.hints = qdbus_cast<QVariantMap>(args[6].value<QDBusArgument>());
    out.append(r);
  }
  return out;
}

bool waitFor(const std::function<bool()> &done, int ms = 5000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QTest::qWait(20);
  return done();
}

// The answer of Notifier::requestAuth on that bus, once it arrives.
std::optional<bool> serviceFound(const QDBusConnection &bus) {
  std::optional<bool> found;
  QCoro::connect(Notifier::requestAuth(bus), QCoreApplication::instance(), [&found](bool answer) { found = answer; });
  waitFor([&] { return found.has_value(); }, 8000);
  return found;
}

// A focus timer whose notifications go to the given bus, on a wall clock the
// test moves.
struct Timer {
  QDateTime now = QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);
  std::unique_ptr<FocusStore> store;
  explicit Timer(const QDBusConnection &bus) {
    FocusStore::Deps deps;
    deps.wallClock = [this] { return now; };
    deps.requestAuth = [bus] { Notifier::requestAuth(bus); };
    deps.notify = [bus](const QString &title, const QString &body) { Notifier::send(title, body, bus); };
    store = std::make_unique<FocusStore>(deps);
  }
  void pass(int seconds) {
    now = now.addSecs(seconds);
    store->focusTick();
  }
};
}  // namespace

// Desktop notifications against a real notification service on a private
// session bus (python3-dbusmock's notification daemon).
class TestNotifier : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    QVERIFY2(QFile::exists("/usr/bin/python3") && QFile::exists("/usr/bin/dbus-daemon"),
             "needs dbus-daemon and python3-dbusmock; run tools/install-deps");
  }

  // One call per send: from Orvane, a new notification each time, the title
  // as the summary, the body, the message sound, the server's own time-out.
  void sendPostsANewNotification() {
    PrivateSessionBus bus;
    QVERIFY(bus.isUp());
    QVERIFY(bus.startTemplate("notification_daemon", kService));
    QCOMPARE(serviceFound(bus.connection()), std::optional<bool>(true));

    Notifier::send("Focus done ✦", "Take a 10-min break.", bus.connection());
    Notifier::send("Focus done ✦", "Take a 10-min break.", bus.connection());
    QVERIFY(waitFor([&] { return notifications(bus).size() == 2; }));
    for (const Received &r : notifications(bus)) {
      QCOMPARE(r.app, "Orvane");
      QCOMPARE(r.replacesId, 0u);
      QCOMPARE(r.summary, "Focus done ✦");
      QCOMPARE(r.body, "Take a 10-min break.");
      QVERIFY(r.actions.isEmpty());
      QCOMPARE(r.hints, (QVariantMap{{"sound-name", "message-new-instant"}}));
      QCOMPARE(r.timeout, -1);
    }
  }

  // No service on the bus: the check says so and a send returns at once,
  // with nothing to report.
  void absentServiceIsQuiet() {
    PrivateSessionBus bus;
    QVERIFY(bus.isUp());
    QCOMPARE(serviceFound(bus.connection()), std::optional<bool>(false));
    QElapsedTimer t;
    t.start();
    Notifier::send("Break's over", "Back to 50 min session.", bus.connection());
    QVERIFY(t.elapsed() < 100);
  }

  // The timer posts one notification for each period that ends by itself,
  // with the lengths of the next period, and none for a skip or a stop.
  void timerNotifiesEachChange() {
    PrivateSessionBus bus;
    QVERIFY(bus.isUp());
    QVERIFY(bus.startTemplate("notification_daemon", kService));
    Timer timer(bus.connection());
    timer.store->chooseWorkMinutes(25);
    timer.store->chooseBreakMinutes(5);
    timer.store->startFocus();
    timer.pass(25 * 60);  // work ends
    timer.pass(5 * 60);   // the break ends
    timer.store->skipFocusPhase();
    timer.store->skipFocusPhase();
    timer.store->stopFocus();
    QVERIFY(waitFor([&] { return notifications(bus).size() >= 2; }));
    QTest::qWait(200);  // a stray third one would have arrived by now
    const QList<Received> got = notifications(bus);
    QCOMPARE(got.size(), 2);
    QCOMPARE(got[0].summary, "Focus done ✦");
    QCOMPARE(got[0].body, "Take a 5-min break.");
    QCOMPARE(got[1].summary, "Break's over");
    QCOMPARE(got[1].body, "Back to 25 min session.");
    QCOMPARE(got[1].hints.value("sound-name"), "message-new-instant");
  }

  // Without a service the timer flips and goes on as before.
  void timerSurvivesAbsentService() {
    PrivateSessionBus bus;
    QVERIFY(bus.isUp());
    Timer timer(bus.connection());
    timer.store->startFocus();
    timer.pass(50 * 60);
    QCOMPARE(timer.store->focusPhase(), FocusPhase::onBreak);
    QCOMPARE(timer.store->focusClock(), "10:00");
    timer.pass(1);
    QCOMPARE(timer.store->focusClock(), "9:59");
    QVERIFY(timer.store->isTicking());
  }
};

QTEST_GUILESS_MAIN(TestNotifier)
#include "tst_notifier.moc"
