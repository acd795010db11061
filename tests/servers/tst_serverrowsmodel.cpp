#include "ViewHarness.h"
#include "app/QmlModules.h"
#include "ViewTree.h"
#include "app/NotchViewModel.h"

#include <QAbstractItemModelTester>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>



namespace {
// With address "*" every row listens everywhere, so web rows get a LAN QR URL. The command is the
// kind's raw value, and each row's CPU defaults to 12.
DevServer server(qint32 pid, int port, ServerKind kind, double cpu = 12) {
  DevServer s;
  s.pid = pid;
  s.port = port;
  s.kind = kind;
  s.command = ServerKinds::rawValue(kind);
  s.address = "*";
  s.cwd = "/home/dev/shop";
  s.uptime = "5m";
  s.cpuPercent = cpu;
  s.memMB = 87;
  return s;
}

// Three rows: two web servers and a docker one, with a full CPU history so a
// pass with the same figures changes nothing.
const QList<DevServer> kScan{server(11, 3000, ServerKind::vite), server(12, 5173, ServerKind::next),
                             server(13, 8080, ServerKind::docker)};

// What one change of the inputs does to the rows.
enum class Change { sameScan, recompute, cpuFigure, cpuColour, lanAddress, tunnelUp, ngrokFound, launching };

// The roles each dataChanged named, by row key: "11-3000: cpuText,server".
QStringList changes(const QSignalSpy &spy, const KeyedRowsModel &rows) {
  // The dataChanged arguments are the top-left index, the bottom-right index and the role ids.
  // Each role id is mapped to its name and sorted, and one line is written per row in the range,
  // keyed by the row's display text, for example "12-5173: cpuSamples,cpuText,server".
  QStringList out;
  const QHash<int, QByteArray> names = rows.roleNames();
  for (const QList<QVariant> &args : spy) {
    const QModelIndex from = args.at(0).toModelIndex(), to = args.at(1).toModelIndex();
    QStringList roles;
    // An emission that names no roles gives a line ending in ": ", which matches no expectation in
    // this test.
    for (int role : args.at(2).value<QList<int>>()) roles << QString::fromLatin1(names.value(role));
    roles.sort();
    for (int r = from.row(); r <= to.row(); ++r)
      out << rows.data(rows.index(r), Qt::DisplayRole).toString() + ": " + roles.join(u',');
  }
  return out;
}

// Looks up the role id by name, so the tests refer to roles the way QML does.
QVariant role(const KeyedRowsModel &rows, int row, const QByteArray &name) {
  return rows.data(rows.index(row), rows.role(name));
}
}  // namespace

class TestServerRowsModel : public QObject {
  Q_OBJECT
  std::unique_ptr<NotchViewModel> m_model;
  // Goes through m_model on every call, since init replaces the view model before each test.
  KeyedRowsModel *rows() { return m_model->servers()->rows(); }
  void pass(const QList<DevServer> &scan) { m_model->servers()->applyScan(scan); }

 private slots:
  void initTestCase() { QmlModules::registerAll(); }
  void init() {
    // init runs before every test function and before every data row, so no change leaks from one
    // case into the next.
    m_model = std::make_unique<NotchViewModel>(NotchViewModel::Deps{});
    m_model->network()->setLocalIP(QString("192.168.1.9"));
    // After these passes, each row's cpuSamples holds kHistoryLength copies of 12.
    for (int i = 0; i < ServersStore::kHistoryLength; ++i) pass(kScan);
  }

  // Each row carries what the row shows; the tunnel button has its two looks.
  void rowsCarryTheirValues() {
    // The tester checks the model's consistency on every signal while it is alive and reports
    // problems as test failures.
    QAbstractItemModelTester tester(rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(rows()->count(), 3);
    QCOMPARE(role(*rows(), 0, "portText").toString(), QStringLiteral(":3000"));
    QCOMPARE(role(*rows(), 0, "kindLabel").toString(), QStringLiteral("[vite]"));
    QCOMPARE(role(*rows(), 0, "cpuText").toString(), QStringLiteral("12%"));
    QCOMPARE(role(*rows(), 0, "addressLine").toString(), QStringLiteral("0.0.0.0:3000"));
    // The LAN IP set in init is combined with the row's port.
    QCOMPARE(role(*rows(), 0, "qrUrl").toString(), QStringLiteral("http://192.168.1.9:3000"));
    QCOMPARE(role(*rows(), 0, "cpuSamples").value<QList<double>>(),
             QList<double>(ServersStore::kHistoryLength, 12.0));
    QCOMPARE(role(*rows(), 2, "qrUrl").toString(), QString());  // docker: no LAN QR
    QCOMPARE(role(*rows(), 2, "openTooltip").toString(), QStringLiteral("Not a web server"));
    // Once ngrok counts as installed, the tunnelButton role is a map of the button's look;
    // copiedTunnelButton holds the look shown after copying.
    m_model->tunnels()->setNgrokInstalled(true);
    QCOMPARE(role(*rows(), 0, "tunnelButton").toMap().value("tooltip").toString(), QStringLiteral("Expose via ngrok"));
    QCOMPARE(role(*rows(), 0, "copiedTunnelButton").toMap().value("symbol").toString(), QStringLiteral("checkmark"));
  }

  // Only the rows and roles a change touches are reported, and nothing for a
  // change that shows nowhere.
  void changeReportsOnlyWhatMoved_data() {
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("same scan again") << Change::sameScan << QStringList{};
    QTest::newRow("recompute without news") << Change::recompute << QStringList{};
    // 13 stays under the orange threshold of 40, so only the figure, the samples and the server
    // roles change.
    QTest::newRow("one CPU figure") << Change::cpuFigure
                                    << QStringList{"12-5173: cpuSamples,cpuText,server"};
    // 41 crosses the threshold of 40, so both colour roles change as well.
    QTest::newRow("a CPU figure past 40") << Change::cpuColour
                                          << QStringList{"12-5173: cpuColor,cpuSamples,cpuText,graphColor,server"};
    // The docker row is not listed because it never has a LAN QR.
    QTest::newRow("LAN address: web rows' QR") << Change::lanAddress
                                               << QStringList{"11-3000: qrUrl", "12-5173: qrUrl"};
    // The tunnel's local address is on port 5173, so only row 12-5173 changes.
    QTest::newRow("a tunnel for one port")
        << Change::tunnelUp << QStringList{"12-5173: installLink,qrCaption,qrUrl,tunnelChip,tunnelURL"};
    QTest::newRow("ngrok found: web rows' button")
        << Change::ngrokFound
        << QStringList{"11-3000: copiedTunnelButton,installLink,tunnelButton,tunnelShown",
                       "12-5173: copiedTunnelButton,installLink,tunnelButton,tunnelShown"};
    // The exposed port 3000 picks row 11-3000, and only its launching role changes.
    QTest::newRow("a tunnel starting for one port") << Change::launching << QStringList{"11-3000: launching"};
  }
  void changeReportsOnlyWhatMoved() {
    QFETCH(Change, change);
    QFETCH(QStringList, expected);
    QAbstractItemModelTester tester(rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changed(rows(), &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(rows(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(rows(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(rows(), &QAbstractItemModel::rowsMoved);
    QSignalSpy reset(rows(), &QAbstractItemModel::modelReset);
    QSignalSpy count(rows(), &KeyedRowsModel::countChanged);
    // A copy is edited, so kScan stays the baseline for the other cases.
    QList<DevServer> scan = kScan;
    switch (change) {
      case Change::sameScan: pass(scan); break;
      case Change::recompute: m_model->servers()->recompute(); break;
      case Change::cpuFigure: scan[1].cpuPercent = 13; pass(scan); break;
      case Change::cpuColour: scan[1].cpuPercent = 41; pass(scan); break;
      case Change::lanAddress: m_model->network()->setLocalIP(QString("10.0.0.5")); break;
      case Change::tunnelUp: {
        Tunnel t;
        t.publicURL = "https://a.ngrok.test";
        t.localAddr = "http://localhost:5173";
        m_model->tunnels()->setTunnels({t});
        break;
      }
      case Change::ngrokFound: m_model->tunnels()->setNgrokInstalled(true); break;
      case Change::launching:
        m_model->tunnels()->setExposedPort(3000);
        m_model->tunnels()->setIsLaunchingTunnel(true);
        break;
    }
    QCOMPARE(changes(changed, *rows()), expected);
    // Every change must arrive as dataChanged alone: no insert, removal, move, reset or count
    // change.
    QCOMPARE(inserted.count() + removed.count() + moved.count() + reset.count() + count.count(), 0);
  }

  // A new server is one insert at its place, a gone one one removal; the
  // other rows are not touched, and a conflict marks only the rows sharing
  // the port.
  void insertAndRemoveLeaveOtherRows() {
    QAbstractItemModelTester tester(rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changed(rows(), &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(rows(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(rows(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(rows(), &QAbstractItemModel::modelReset);
    // The persistent index follows the docker row, showing it is shifted rather than rebuilt.
    const QPersistentModelIndex docker = rows()->index(2);

    QList<DevServer> scan = kScan;
    // Inserted at 1, right after 11-3000; the new node server shares port 3000 with it.
    scan.insert(1, server(21, 3000, ServerKind::node));  // a second process on 3000
    pass(scan);
    QCOMPARE(inserted.count(), 1);
    // The rowsInserted arguments are the parent, the first row and the last row, so at(1) is the
    // first inserted row.
    QCOMPARE(inserted.first().at(1).toInt(), 1);
    QCOMPARE(role(*rows(), 1, "conflicting").toBool(), true);
    // The new row arrives already marked as conflicting; only the existing row on port 3000 needs
    // a dataChanged.
    QCOMPARE(changes(changed, *rows()), QStringList{"11-3000: conflicting"});
    QCOMPARE(docker.row(), 3);

    changed.clear();
    // Going back to kScan removes row 1 and clears the conflict on 11-3000.
    pass(kScan);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().at(1).toInt(), 1);
    QCOMPARE(changes(changed, *rows()), QStringList{"11-3000: conflicting"});
    QCOMPARE(docker.row(), 2);
    QCOMPARE(reset.count(), 0);
  }

  // In the tab, a refresh keeps every delegate of a row that stays (and
  // with it the unfolded state); a new row gets a fresh one.
  void delegatesSurviveRefreshes() {
    ViewHarness view;
    // The tab view is loaded with this view model as its model, at 510 by 420.
    QVERIFY2(view.load("Servers/ServersTabView.qml", {{"model", QVariant::fromValue<PanelModel *>(m_model.get())}},
                       {510, 420}),
             qPrintable(view.problem()));
    // Finds the visible delegate named serverRow whose port property matches, or returns null.
    const auto rowFor = [&](int port) -> QQuickItem * {
      for (QQuickItem *item : ViewTree::visibleNamed(view.root(), "serverRow"))
        if (item->property("port").toInt() == port) return item;
      return nullptr;
    };
    QTRY_VERIFY(rowFor(5173));
    QQuickItem *next = rowFor(5173);
    QQuickItem *docker = rowFor(8080);
    // Unfolding the detail gives the delegate state that would be lost if it were recreated.
    next->setProperty("showDetail", true);

    QList<DevServer> scan = kScan;
    scan[1].cpuPercent = 50;
    scan.insert(0, server(31, 2000, ServerKind::python));
    pass(scan);
    QTRY_VERIFY(rowFor(2000));
    // The same item pointer means the delegate was kept, while its cpuText still picks up the new
    // 50%.
    QCOMPARE(rowFor(5173), next);
    QCOMPARE(rowFor(8080), docker);
    QVERIFY(next->property("showDetail").toBool());
    QCOMPARE(next->property("cpuText").toString(), QStringLiteral("50%"));
    // The new row's delegate starts folded.
    QVERIFY(!rowFor(2000)->property("showDetail").toBool());
    QVERIFY2(view.warnings().isEmpty(), qPrintable(view.firstWarning()));
  }
};

// QTEST_MAIN rather than the GUI-less form, because delegatesSurviveRefreshes loads a QML view.
QTEST_MAIN(TestServerRowsModel)
#include "tst_serverrowsmodel.moc"
