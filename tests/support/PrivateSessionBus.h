/*
 * Runs a private dbus-daemon with its own configuration and socket in a temporary folder, connects
 * to it under a per-instance connection name, and starts python3-dbusmock templates pointed at
 * that address. The constructor does all the setup and leaves the connection unconnected on any
 * failure, so isUp must be checked before startTemplate or callsOf. Each child process is killed
 * if the test process dies, and the destructor kills the mocks, drops the connection, then kills
 * the daemon.
 */
#pragma once

// A D-Bus daemon of a test's own, standing in for the user's session bus, and
// python3-dbusmock services started on it. It activates nothing (no service
// folder), so a name nobody owns fails at once, as on a desktop without that
// service. Everything it starts dies with the test.
//
//   PrivateSessionBus bus;
//   QVERIFY(bus.isUp());
//   QVERIFY(bus.startTemplate("notification_daemon", "org.freedesktop.Notifications"));
//   ... bus.connection() ...
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <sys/prctl.h>
#include <vector>

class PrivateSessionBus {
 public:
  // QDBusConnection names are process-wide, so the counter keeps each bus's connection distinct
  // from earlier or concurrent instances.
  PrivateSessionBus() : m_name(QStringLiteral("private-session-%1").arg(++counter())) {
    const QString config = m_folder.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    // Returning here leaves m_address empty and m_connection unconnected, so isUp reports false.
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(QStringLiteral(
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
                   .arg(m_folder.path())
                   .toUtf8());
    file.close();
    // --nofork keeps the daemon as this child so kill reaches it, and --print-address=1 writes the
    // bus address to its standard output, read below.
    startTied(m_daemon, QStringLiteral("/usr/bin/dbus-daemon"),
              {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
               QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(5000)) return;
    QElapsedTimer timer;
    timer.start();
    while (!m_daemon.canReadLine() && timer.elapsed() < 10000) m_daemon.waitForReadyRead(100);
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    if (!m_address.isEmpty()) m_connection = QDBusConnection::connectToBus(m_address, m_name);
  }
  ~PrivateSessionBus() {
    // Mocks go first, while their bus still exists; the daemon goes last.
    for (auto &mock : m_mocks) stop(*mock);
    QDBusConnection::disconnectFromBus(m_name);
    stop(m_daemon);
  }
  PrivateSessionBus(const PrivateSessionBus &) = delete;
  PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

  bool isUp() const { return m_connection.isConnected(); }
  QString address() const { return m_address; }
  QDBusConnection connection() const { return m_connection; }

  // python3 -m dbusmock --template <name>, once it owns `busName`.
  bool startTemplate(const QString &templateName, const QString &busName) {
    auto mock = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The mock is started with --session, so this variable points it at the private bus instead of
    // the user's.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    mock->setProcessEnvironment(env);
    mock->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    startTied(*mock, QStringLiteral("/usr/bin/python3"),
              {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--session"),
               QStringLiteral("--template"), templateName});
    // The reference stays valid after the move because the vector holds the QProcess through a
    // unique_ptr.
    QProcess &started = *mock;
    m_mocks.push_back(std::move(mock));
    QElapsedTimer timer;
    timer.start();
    // Polls for up to 20 s: false as soon as the mock exits or time runs out, true once the name
    // is owned; qWait keeps events flowing meanwhile.
    while (timer.elapsed() < 20000) {
      if (started.state() == QProcess::NotRunning) return false;
      if (m_connection.interface()->isServiceRegistered(busName)) return true;
      QTest::qWait(50);
    }
    return false;
  }

  // The arguments of every call of `method` a mock received, in order.
  QList<QVariantList> callsOf(const QString &service, const QString &path, const QString &method) const {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Mock"),
                                                       QStringLiteral("GetMethodCalls"));
    call << method;
    const QDBusMessage reply = m_connection.call(call);
    QList<QVariantList> calls;
    // An error reply, such as from a service without the mock interface, gives an empty list.
    if (reply.type() != QDBusMessage::ReplyMessage) return calls;
    // The reply is an array of structures, each a timestamp followed by an array of variants; the
    // timestamp is read only to reach the arguments.
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
      list.beginStructure();
      qulonglong timestamp = 0;
      list >> timestamp;
      QVariantList args;
      list.beginArray();
      while (!list.atEnd()) {
        QDBusVariant value;
        list >> value;
        args.append(value.variant());
      }
      list.endArray();
      list.endStructure();
      calls.append(args);
    }
    list.endArray();
    return calls;
  }

 private:
  static int &counter() {
    static int n = 0;
    return n;
  }
  static void startTied(QProcess &process, const QString &program, const QStringList &args) {
    // Runs in the child before exec: the kernel sends SIGKILL to the child when its parent dies,
    // so a crashed test leaves no daemon or mock behind.
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process.start(program, args);
  }
  static void stop(QProcess &process) {
    if (process.state() == QProcess::NotRunning) return;
    process.kill();
    process.waitForFinished(5000);
  }

  QString m_name;
  QTemporaryDir m_folder;
  QProcess m_daemon;
  QString m_address;
  // Starts as an unconnected connection with an empty name until the constructor connects it.
  QDBusConnection m_connection{QString()};
  std::vector<std::unique_ptr<QProcess>> m_mocks;
};
