/*
 * Exercises KeyedListModel by feeding it lists of DevServer records through setItems, then
 * checking the signals it emits and the rows it holds. The tests expect each row's id to be
 * "pid-port", for example pid 100 and port 3000 give "100-3000". A record with the same pid and
 * port therefore counts as the same row even if other fields differ. The checks cover four things:
 * moving from one list to another uses row-level signals rather than a reset, an identical list
 * emits nothing, a changed record is updated in place, and roles read record properties by name.
 */
#include "core/KeyedListModel.h"
#include "servers/DevServer.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {
// Only pid and port appear in the ids the tests expect, so cpu is the field a test changes to make
// a record differ without changing its key.
DevServer server(int pid, int port, std::optional<double> cpu = std::nullopt) {
  DevServer s;
  s.pid = pid;
  s.port = port;
  s.command = "node";
  s.cpuPercent = cpu;
  return s;
}
// Reads row keys in row order through the typed at<DevServer>() accessor, so a test can QCOMPARE
// them against an expected list.
QStringList ids(const KeyedListModel &m) {
  QStringList out;
  for (int i = 0; i < m.rowCount(); ++i) out << m.at<DevServer>(i).id();
  return out;
}
}  // namespace

class TestKeyedListModel : public QObject {
  Q_OBJECT
 private slots:
  void applyDiffsToTarget_data() {
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<QList<int>>("after");
    QTest::newRow("insert into empty") << QList<int>{} << QList<int>{1, 2, 3};
    QTest::newRow("remove all") << QList<int>{1, 2, 3} << QList<int>{};
    QTest::newRow("remove middle") << QList<int>{1, 2, 3} << QList<int>{1, 3};
    QTest::newRow("insert middle") << QList<int>{1, 3} << QList<int>{1, 2, 3};
    QTest::newRow("reverse") << QList<int>{1, 2, 3, 4} << QList<int>{4, 3, 2, 1};
    QTest::newRow("mixed") << QList<int>{5, 1, 9, 2} << QList<int>{2, 7, 5, 8};
  }
  // Whatever the change, the rows end up as the new list and the model stays
  // consistent for the views (the tester checks every signal).
  void applyDiffsToTarget() {
    QFETCH(QList<int>, before);
    QFETCH(QList<int>, after);
    KeyedListModel model;
    // In QtTest mode the tester turns any inconsistent signal sequence or index produced by
    // setItems into a test failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Every record shares pid 100, so keys differ only by port. For "mixed", going from 5,1,9,2 to
    // 2,7,5,8 removes 1 and 9, inserts 7 and 8, and swaps the order of 2 and 5.
    auto toServers = [](const QList<int> &ports) {
      QList<DevServer> list;
      for (int p : ports) list << server(100, p);
      return list;
    };
    model.setItems(toServers(before));
    // The spy is attached after the first setItems, so only the step from before to after is
    // checked for a reset.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.setItems(toServers(after));
    QStringList expected;
    for (int p : after) expected << QStringLiteral("100-%1").arg(p);
    QCOMPARE(ids(model), expected);
    QCOMPARE(resets.count(), 0);
  }

  void equalListEmitsNothing() {
    KeyedListModel model;
    model.setItems(QList<DevServer>{server(1, 3000), server(2, 5173)});
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy count(&model, &KeyedListModel::countChanged);
    model.setItems(QList<DevServer>{server(1, 3000), server(2, 5173)});
    // Summing all five spies checks that no signal of any kind fires when the list is equal.
    QCOMPARE(inserted.count() + removed.count() + moved.count() + changed.count() + count.count(), 0);
  }

  // A row whose record changed is updated in place: same row, dataChanged, no
  // remove/insert, so its delegate (hover, unfolded state) survives.
  void changedRowUpdatesInPlace() {
    KeyedListModel model;
    model.setItems(QList<DevServer>{server(1, 3000, 1.0), server(2, 5173, 2.0)});
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Only row 1's cpu changes (2.0 to 9.5), so exactly one dataChanged is expected, and its first
    // argument, the top-left index, must be row 1.
    model.setItems(QList<DevServer>{server(1, 3000, 1.0), server(2, 5173, 9.5)});
    QCOMPARE(removed.count(), 0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), 1);
    QCOMPARE(*model.at<DevServer>(1).cpuPercent, 9.5);
  }

  void rolesFollowRecordProperties() {
    KeyedListModel model;
    model.setItems(QList<DevServer>{server(42, 8080)});
    const auto roles = model.roleNames();
    // Roles are looked up by name in roleNames(), so the test does not depend on the numbers the
    // model assigns to them.
    const int portRole = roles.key("port");
    const int idRole = roles.key("id");
    QCOMPARE(model.data(model.index(0), portRole).toInt(), 8080);
    QCOMPARE(model.data(model.index(0), idRole).toString(), QStringLiteral("42-8080"));
    // server() never sets cwd, so data() must return a null QVariant rather than an empty string.
    QVERIFY(model.data(model.index(0), roles.key("cwd")).isNull());  // absent stays null
  }
};

QTEST_GUILESS_MAIN(TestKeyedListModel)
#include "tst_keyedlistmodel.moc"
