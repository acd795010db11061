/*
 * Tests PowerManager against python3-dbusmock services running on two private dbus-daemons, one
 * for the session bus and one for the system bus. Each test builds a FakeDesktop, starts only the
 * mock services it needs, and creates a PowerManager on the two connections. It then drives the
 * manager through apply() and reads back what the mocks received, using dbusmock's GetMethodCalls
 * and logind's ListInhibitors. Every helper process is tied to the test process so that none of
 * them outlives a crash.
 */
#include "platform/PowerManager.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <sys/prctl.h>
#include <vector>

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");
// Interface on which dbusmock objects expose AddMethod and GetMethodCalls.
const QString kMockIface = QStringLiteral("org.freedesktop.DBus.Mock");

const QString kGnomeName = QStringLiteral("org.gnome.SessionManager");
const QString kGnomePath = QStringLiteral("/org/gnome/SessionManager");
const QString kFdoName = QStringLiteral("org.freedesktop.PowerManagement.Inhibit");
const QString kFdoPath = QStringLiteral("/org/freedesktop/PowerManagement/Inhibit");
const QString kLogindName = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");

// The cookies the mock session services hand out.
constexpr uint kGnomeCookie = 4242;
// The tests expect Uninhibit and UnInhibit to receive exactly these numbers back, which shows that
// the manager returns the cookie it was given.
constexpr uint kFdoCookie = 77;

// Bodies of the mock GNOME session manager's Inhibit.
const QString kGrants = QStringLiteral("ret = %1").arg(kGnomeCookie);
// Answers only after a pause, so several applications of the rule certainly
// happen while the take is on its way (an instant answer can otherwise
// arrive before the first apply() returns).
const QString kGrantsSlowly = QStringLiteral("time.sleep(0.3); ret = %1").arg(kGnomeCookie);
// Makes Inhibit reply with a named D-Bus error instead of ServiceUnknown, so the service is
// present but refuses.
const QString kRefuses = QStringLiteral(
    "raise dbus.exceptions.DBusException('not now', name='org.gnome.SessionManager.GeneralError')");

// Helpers die with the test even when it crashes, so none outlives a run.
void startTiedToTest(QProcess &process, const QString &program, const QStringList &args) {
  // Runs in the child between fork and exec: the kernel sends SIGKILL to the child once its parent
  // dies.
  process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
  // Keeps stdout apart from stderr, so that only dbus-daemon's printed address is read from it.
  process.setProcessChannelMode(QProcess::SeparateChannels);
  process.start(program, args);
}

void stopProcess(QProcess &process) {
  // Calling this on a process that has already stopped does nothing; otherwise it kills the
  // process outright and waits at most five seconds.
  if (process.state() == QProcess::NotRunning) return;
  process.kill();
  process.waitForFinished(5000);
}

// A dbus-daemon of our own that activates nothing, so a name nobody owns
// fails at once with ServiceUnknown, as on a desktop without that service.
class PrivateBus {
 public:
  // Any failed step returns early and leaves m_connection unconnected, so isUp() reports false and
  // the test's QVERIFY stops there.
  PrivateBus(const QString &folder, const QString &connectionName) : m_name(connectionName) {
    const QString config = folder + QStringLiteral("/bus.conf");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return;
    // No <servicedir>: nothing is ever activated on this bus.
    const QString xml =
        QStringLiteral(
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig>\n"
            "  <type>session</type>\n"
            "  <listen>unix:dir=%1</listen>\n"
            "  <auth>EXTERNAL</auth>\n"
            "  <policy context=\"default\">\n"
            "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
            "    <allow eavesdrop=\"true\"/>\n"
            "    <allow own=\"*\"/>\n"
            "  </policy>\n"
            "</busconfig>\n")
            .arg(folder);
    file.write(xml.toUtf8());
    file.close();
    // --nofork keeps the daemon as this QProcess, so kill() reaches it; --print-address=1 writes
    // its address to stdout, where it is read below.
    startTiedToTest(m_daemon, QStringLiteral("/usr/bin/dbus-daemon"),
                    {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                     QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(5000)) return;
    QElapsedTimer timer;
    timer.start();
    while (!m_daemon.canReadLine() && timer.elapsed() < 10000) m_daemon.waitForReadyRead(100);
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    // The connection name must be unique in the process, because connectToBus with a name already
    // in use returns the existing connection.
    if (!m_address.isEmpty()) m_connection = QDBusConnection::connectToBus(m_address, m_name);
  }
  ~PrivateBus() {
    // The client connection is dropped before its daemon is killed.
    QDBusConnection::disconnectFromBus(m_name);
    stopProcess(m_daemon);
  }

  bool isUp() const { return m_connection.isConnected(); }
  QString address() const { return m_address; }
  QDBusConnection connection() const { return m_connection; }

 private:
  QString m_name;
  QProcess m_daemon;
  QString m_address;
  // An empty name gives a disconnected connection until the constructor connects it.
  QDBusConnection m_connection{QString()};
};

// Two private buses standing in for the user's session and the system, and
// the mock services a test puts on them.
class FakeDesktop {
 public:
  // Members are initialised in declaration order, so m_folder exists before subfolder() is called
  // for the two buses.
  FakeDesktop()
      : m_session(subfolder("session"), next("session")), m_system(subfolder("system"), next("system")) {}
  // The destructor body runs before the members are destroyed, so the mocks are killed while both
  // buses are still up.
  ~FakeDesktop() {
    for (auto &mock : m_mocks) stopProcess(*mock);
  }

  bool isUp() const { return m_session.isUp() && m_system.isUp(); }
  QDBusConnection session() const { return m_session.connection(); }
  QDBusConnection system() const { return m_system.connection(); }

  bool startLogind() {
    return startMock(m_system, {"-m", "dbusmock", "--system", "--template", "logind"}, kLogindName);
  }
  // The GNOME mock starts as a bare object, and AddMethod then gives it Inhibit (susu → u, running
  // inhibitCode) and Uninhibit (u). The && chain stops at the first failure.
  bool startGnome(const QString &inhibitCode = kGrants) {
    return startMock(m_session, {"-m", "dbusmock", "--session", kGnomeName, kGnomePath, kGnomeName},
                     kGnomeName) &&
           addMethod(session(), kGnomeName, kGnomePath, "Inhibit", "susu", "u", inhibitCode) &&
           addMethod(session(), kGnomeName, kGnomePath, "Uninhibit", "u", "", "");
  }
  // Same as startGnome, but for the freedesktop service, whose release method is spelled UnInhibit
  // and whose Inhibit hands out kFdoCookie.
  bool startFreedesktop() {
    return startMock(m_session, {"-m", "dbusmock", "--session", kFdoName, kFdoPath, kFdoName}, kFdoName) &&
           addMethod(session(), kFdoName, kFdoPath, "Inhibit", "ss", "u",
                     QStringLiteral("ret = %1").arg(kFdoCookie)) &&
           addMethod(session(), kFdoName, kFdoPath, "UnInhibit", "u", "", "");
  }

 private:
  QString subfolder(const QString &name) const {
    QDir(m_folder.path()).mkpath(name);
    return m_folder.filePath(name);
  }
  // The static counter is shared by every FakeDesktop in the run, so successive buses get names
  // such as session-1, system-2, session-3, system-4.
  static QString next(const char *kind) {
    static int counter = 0;
    return QStringLiteral("%1-%2").arg(QLatin1String(kind)).arg(++counter);
  }

  // Both private addresses go into the environment, so dbusmock's --session or --system option
  // lands on these buses. The process is stored in m_mocks before the wait, so the destructor
  // kills it even if startup fails. `started` stays valid after the move because only the owning
  // pointer moves.
  bool startMock(const PrivateBus &bus, const QStringList &args, const QString &name) {
    auto mock = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", m_session.address());
    env.insert("DBUS_SYSTEM_BUS_ADDRESS", m_system.address());
    mock->setProcessEnvironment(env);
    mock->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    startTiedToTest(*mock, kPython, args);
    QProcess &started = *mock;
    m_mocks.push_back(std::move(mock));
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000) {
      if (started.state() == QProcess::NotRunning) return false;
      // Success means the mock has claimed its well-known name; polling goes on every 50 ms for up
      // to 20 s, unless the process exits first.
      if (bus.connection().interface()->isServiceRegistered(name)) return true;
      QTest::qWait(50);
    }
    return false;
  }

  static bool addMethod(const QDBusConnection &bus, const QString &service, const QString &path,
                        const QString &name, const QString &in, const QString &out, const QString &code) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, kMockIface, "AddMethod");
    call << QString() << name << in << out << code;
    // Any error reply, or the absence of a reply, counts as failure.
    return bus.call(call).type() == QDBusMessage::ReplyMessage;
  }

  QTemporaryDir m_folder;
  PrivateBus m_session;
  PrivateBus m_system;
  std::vector<std::unique_ptr<QProcess>> m_mocks;
};

// The arguments of every call of `method` a mock has received, as text.
QList<QStringList> callsOf(const QDBusConnection &bus, const QString &service, const QString &path,
                           const QString &method) {
  // The reply is an array of (timestamp, array of variants). Each argument becomes text, so the
  // uint cookie 4242 reads as "4242".
  QDBusMessage call = QDBusMessage::createMethodCall(service, path, kMockIface, "GetMethodCalls");
  call << method;
  const QDBusMessage reply = bus.call(call);
  QList<QStringList> calls;
  // If the service is absent or errs, the result is an empty list, which makes a missing service
  // look the same as one that was never called.
  if (reply.type() != QDBusMessage::ReplyMessage) return calls;
  const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
  list.beginArray();
  while (!list.atEnd()) {
    list.beginStructure();
    qulonglong timestamp = 0;
    list >> timestamp;
    QStringList args;
    list.beginArray();
    while (!list.atEnd()) {
      QDBusVariant value;
      list >> value;
      args.append(value.variant().toString());
    }
    list.endArray();
    list.endStructure();
    calls.append(args);
  }
  list.endArray();
  return calls;
}

// logind's current inhibitors as (what, who, why, mode).
QList<QStringList> sleepLocks(const QDBusConnection &bus) {
  // Each inhibitor entry is (what, who, why, mode, uid, pid); uid and pid are read only to step
  // past them.
  const QDBusMessage reply = bus.call(QDBusMessage::createMethodCall(
      kLogindName, kLogindPath, "org.freedesktop.login1.Manager", "ListInhibitors"));
  QList<QStringList> locks;
  if (reply.type() != QDBusMessage::ReplyMessage) return locks;
  const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
  list.beginArray();
  while (!list.atEnd()) {
    QString what, who, why, mode;
    uint uid = 0, pid = 0;
    list.beginStructure();
    list >> what >> who >> why >> mode >> uid >> pid;
    list.endStructure();
    locks.append({what, who, why, mode});
  }
  list.endArray();
  return locks;
}

// Thin wrappers that pick the bus and object for each mocked service.
QList<QStringList> gnomeCalls(const FakeDesktop &d, const QString &method) {
  return callsOf(d.session(), kGnomeName, kGnomePath, method);
}
QList<QStringList> fdoCalls(const FakeDesktop &d, const QString &method) {
  return callsOf(d.session(), kFdoName, kFdoPath, method);
}
QList<QStringList> logindCalls(const FakeDesktop &d, const QString &method) {
  return callsOf(d.system(), kLogindName, kLogindPath, method);
}

// Two distinct reasons let the tests tell whether the first reason was kept or a later one was
// used.
const QString kServerReason = QStringLiteral("Keeping awake \u00B7 dev server running");
const QString kManualReason = QStringLiteral("Keeping awake \u00B7 manual");

}  // namespace

class TestPowerManager : public QObject {
  Q_OBJECT
 private slots:
  // Stops the whole run early when either tool the mocks need is missing.
  void initTestCase() {
    QVERIFY2(QFile::exists(kPython) && QFile::exists("/usr/bin/dbus-daemon"),
             "needs dbus-daemon and python3-dbusmock; run tools/install-deps");
  }

  // Applied on every refresh, the rule takes the locks once, keeps the first
  // reason, and releases once.
  void takenOnceKeptReleasedOnce() {
    FakeDesktop desktop;
    QVERIFY(desktop.isUp());
    // A slow grant keeps the first take pending, so the next apply() is certain to happen while
    // the answer is still on its way.
    QVERIFY(desktop.startGnome(kGrantsSlowly));
    QVERIFY(desktop.startLogind());
    PowerManager power(desktop.session(), desktop.system());
    QSignalSpy changes(&power, &PowerManager::activeChanged);

    power.apply(true, kServerReason);
    QVERIFY(power.isTaking());
    power.apply(true, kServerReason);  // the next refresh, before the answers
    // QTRY_VERIFY keeps the event loop running while it polls, which lets the pending answers
    // arrive.
    QTRY_VERIFY(!power.isTaking());
    QVERIFY(power.isActive());
    power.apply(true, kServerReason);
    power.apply(true, kManualReason);  // the user flips manual on: no renewal
    QVERIFY(!power.isTaking());

    // Expected Inhibit arguments as GetMethodCalls renders them: app id, window id 0, the first
    // reason, and flags 4.
    const QStringList gnomeInhibit{"orvane", "0", kServerReason, "4"};
    QCOMPARE(gnomeCalls(desktop, "Inhibit"), QList<QStringList>{gnomeInhibit});
    QCOMPARE(logindCalls(desktop, "Inhibit").size(), 1);
    const QStringList sleepLock{"sleep", "Orvane", kServerReason, "block"};
    // logind shows exactly one sleep lock, in block mode, carrying the first reason.
    QCOMPARE(sleepLocks(desktop.system()), QList<QStringList>{sleepLock});

    power.apply(false, QString());
    QVERIFY(!power.isActive());
    // A second switch-off must not release again; the Uninhibit list below holds exactly one call.
    power.apply(false, QString());
    QCOMPARE(gnomeCalls(desktop, "Uninhibit"), QList<QStringList>{{QString::number(kGnomeCookie)}});
    QTRY_VERIFY(sleepLocks(desktop.system()).isEmpty());
    // Repeated applies with the same state emit nothing, so only the two real changes, on and then
    // off, are seen.
    QCOMPARE(changes.size(), 2);
    QCOMPARE(changes.at(0).at(0).toBool(), true);
    QCOMPARE(changes.at(1).at(0).toBool(), false);

    // A later take is a fresh one with the reason of that moment.
    power.apply(true, kManualReason);
    // This second take must send a new Inhibit carrying kManualReason, rather than reuse the old
    // one.
    QTRY_VERIFY(power.isActive());
    QCOMPARE(gnomeCalls(desktop, "Inhibit").size(), 2);
    QCOMPARE(gnomeCalls(desktop, "Inhibit").last().at(2), kManualReason);
  }

  // The desktop's inhibitor comes from the GNOME session manager where it
  // runs, else from the freedesktop service; one granted lock is enough to
  // hold (logind is absent here).
  void sessionInhibitor_data() {
    QTest::addColumn<bool>("gnome");
    QTest::addColumn<bool>("gnomeRefuses");
    QTest::addColumn<bool>("freedesktop");
    QTest::addColumn<QString>("used");  // "gnome", "freedesktop" or "" for none
    QTest::newRow("gnome") << true << false << false << "gnome";
    QTest::newRow("freedesktop without gnome") << false << false << true << "freedesktop";
    QTest::newRow("gnome preferred over freedesktop") << true << false << true << "gnome";
    // A GNOME session that says no is an answer, not a missing service.
    QTest::newRow("gnome refuses: no fallback") << true << true << true << "";
  }
  void sessionInhibitor() {
    QFETCH(bool, gnome);
    QFETCH(bool, gnomeRefuses);
    QFETCH(bool, freedesktop);
    QFETCH(QString, used);
    FakeDesktop desktop;
    QVERIFY(desktop.isUp());
    if (gnome) {
      QVERIFY(desktop.startGnome(gnomeRefuses ? kRefuses : kGrants));
    }
    if (freedesktop) QVERIFY(desktop.startFreedesktop());
    PowerManager power(desktop.session(), desktop.system());

    // logind is never started here, so whether the manager holds depends on the session inhibitor
    // alone.
    power.apply(true, kServerReason);
    QTRY_VERIFY(!power.isTaking());
    QCOMPARE(power.isActive(), !used.isEmpty());
    if (freedesktop) {
      const QList<QStringList> expected =
          used == "freedesktop" ? QList<QStringList>{{"Orvane", kServerReason}} : QList<QStringList>{};
      QCOMPARE(fdoCalls(desktop, "Inhibit"), expected);
    }

    power.apply(false, QString());
    if (used == "gnome")
      QCOMPARE(gnomeCalls(desktop, "Uninhibit"), QList<QStringList>{{QString::number(kGnomeCookie)}});
    if (used == "freedesktop")
      QCOMPARE(fdoCalls(desktop, "UnInhibit"), QList<QStringList>{{QString::number(kFdoCookie)}});
    // A GNOME session that refused, or was passed over, must never be sent Uninhibit.
    if (gnome && used != "gnome") QVERIFY(gnomeCalls(desktop, "Uninhibit").isEmpty());
  }

  // Nothing granted leaves the manager not holding, and the next application
  // of the rule asks again.
  void failedTakeIsRetried() {
    FakeDesktop desktop;
    QVERIFY(desktop.isUp());
    PowerManager power(desktop.session(), desktop.system());
    QSignalSpy changes(&power, &PowerManager::activeChanged);

    // With no services at all, the take fails without emitting activeChanged.
    power.apply(true, kServerReason);
    QTRY_VERIFY(!power.isTaking());
    QVERIFY(!power.isActive());
    QVERIFY(changes.isEmpty());

    // Once logind appears, the next apply() asks again instead of remembering the earlier failure.
    QVERIFY(desktop.startLogind());
    power.apply(true, kServerReason);
    QTRY_VERIFY(power.isActive());
    QCOMPARE(sleepLocks(desktop.system()).size(), 1);
  }

  // What was applied last while the services were still answering decides;
  // a lock granted after the switch-off, or to a manager that is gone, is
  // given back instead of leaking.
  void changedWhileTaking_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("held");
    QTest::newRow("on, off") << QStringList{"on", "off"} << false;
    QTest::newRow("on, off, on") << QStringList{"on", "off", "on"} << true;
    QTest::newRow("on, manager destroyed") << QStringList{"on", "destroy"} << false;
  }
  void changedWhileTaking() {
    QFETCH(QStringList, steps);
    QFETCH(bool, held);
    FakeDesktop desktop;
    QVERIFY(desktop.isUp());
    QVERIFY(desktop.startGnome(kGrantsSlowly));
    QVERIFY(desktop.startLogind());
    auto power = std::make_unique<PowerManager>(desktop.session(), desktop.system());

    for (const QString &step : steps) {
      // Every step after the first must happen while the first take is still pending;
      // kGrantsSlowly is what makes this hold.
      if (power) QVERIFY(step == steps.first() || power->isTaking());
      // Destroying the manager mid-take leaves its replies to arrive after the manager is gone.
      if (step == "destroy")
        power.reset();
      else
        power->apply(step == "on", kServerReason);
    }
    if (power) {
      QTRY_VERIFY(!power->isTaking());
      QCOMPARE(power->isActive(), held);
    }
    // Both services were asked exactly once, whatever happened meanwhile.
    QTRY_COMPARE(logindCalls(desktop, "Inhibit").size(), 1);
    QCOMPARE(gnomeCalls(desktop, "Inhibit").size(), 1);
    if (held) {
      QCOMPARE(sleepLocks(desktop.system()).size(), 1);
      QVERIFY(gnomeCalls(desktop, "Uninhibit").isEmpty());
    } else {
      // In the cases that do not end holding, the late GNOME grant is returned with its own cookie
      // and logind's lock disappears.
      QTRY_COMPARE(gnomeCalls(desktop, "Uninhibit"), QList<QStringList>{{QString::number(kGnomeCookie)}});
      QTRY_VERIFY(sleepLocks(desktop.system()).isEmpty());
    }
  }
};

// Creates a QCoreApplication, with no GUI, and runs every private slot as a test.
QTEST_GUILESS_MAIN(TestPowerManager)
#include "tst_powermanager.moc"
