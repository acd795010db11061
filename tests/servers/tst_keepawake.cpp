/*
 * Drives KeepAwake::evaluate through a data table. Each row sets the manual flag, the automatic
 * flag and a list of listeners, then checks the returned active flag and reason text against one
 * of three fixed strings.
 */
#include "servers/KeepAwake.h"

#include <QTest>

namespace {

// Builds a DevServer with only pid, port and kind set; pid is 1000 + port, so each listener gets
// its own pid (port 3000 gives pid 4000).
DevServer listener(ServerKind kind, int port) {
  DevServer s;
  s.pid = 1000 + port;
  s.port = port;
  s.kind = kind;
  return s;
}

// The reason texts put a middle dot (U+00B7) between the state and its cause.
const QString kManual = QStringLiteral("Keeping awake \u00B7 manual");
const QString kServer = QStringLiteral("Keeping awake \u00B7 dev server running");
const QString kSleep = QStringLiteral("Allow sleep \u00B7 click to keep awake");

}  // namespace

class TestKeepAwake : public QObject {
  Q_OBJECT
 private slots:
  void evaluate_data() {
    QTest::addColumn<bool>("manual");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<QList<DevServer>>("servers");
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("reason");

    const QList<DevServer> none;
    // A kind of other on port 631 stands for a listener that, per these rows, does not switch
    // automatic mode on.
    const QList<DevServer> daemonOnly{listener(ServerKind::other, 631)};
    const QList<DevServer> node{listener(ServerKind::node, 3000)};
    const QList<DevServer> mixed{listener(ServerKind::other, 631), listener(ServerKind::vite, 5173)};

    QTest::newRow("manual, automatic off, no servers") << true << false << none << true << kManual;
    QTest::newRow("manual wins over a dev server") << true << true << node << true << kManual;
    QTest::newRow("automatic off ignores a dev server") << false << false << node << false << kSleep;
    QTest::newRow("automatic, nothing listening") << false << true << none << false << kSleep;
    QTest::newRow("automatic, only an unrecognised daemon") << false << true << daemonOnly << false << kSleep;
    QTest::newRow("automatic, node listener") << false << true << node << true << kServer;
    // The unrecognised listener comes first, so the expected result needs evaluate to look past it
    // to the vite record.
    QTest::newRow("automatic, dev server after a daemon") << false << true << mixed << true << kServer;
  }
  void evaluate() {
    QFETCH(bool, manual);
    QFETCH(bool, automatic);
    QFETCH(QList<DevServer>, servers);
    QFETCH(bool, active);
    QFETCH(QString, reason);
    const KeepAwakeState state = KeepAwake::evaluate(manual, automatic, servers);
    QCOMPARE(state.active, active);
    QCOMPARE(state.reason, reason);
  }
};

QTEST_GUILESS_MAIN(TestKeepAwake)
#include "tst_keepawake.moc"
