#include "app/NotchViewModel.h"
#include "app/QmlModules.h"
#include "core/SettingsStore.h"
#include "shell/NotchWindowController.h"
#include "shell/NotchWindowManager.h"

#include <QGuiApplication>
#include <QQuickView>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QtConcurrent>

// The notch windows follow the chosen displays: one per display shown, each
// at the top centre of its screen, rebuilt when the choice or a display
// changes. Runs on the offscreen platform with two screens side by side
// (two-screens.json): A, 1440 x 900 and primary, then B, 1280 x 800.
class TestNotchWindows : public QObject {
  Q_OBJECT

  static QList<QRect> windows(const NotchWindowManager &manager) {
    QList<QRect> out;
    for (const auto &c : manager.controllers())
      if (c->window()->isVisible()) out.append(c->window()->geometry());
    return out;
  }

 private slots:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QmlModules::registerAll();
    QCOMPARE(QGuiApplication::screens().size(), 2);
  }

  void followsDisplayModeAndDisplays() {
    NotchViewModel::Deps services;
    services.servers.scanPorts = [] { return QtFuture::makeReadyFuture(QList<DevServer>{}); };
    services.network.interfaces = [] { return QList<NetworkInterface>{}; };
    NotchViewModel model(services);
    SettingsStore::shared().setDisplayMode(NotchDisplayMode::builtin);
    NotchWindowManager manager(&model);
    QSignalSpy rebuilt(&manager, &NotchWindowManager::rebuilt);

    const QRect onA(360, 0, 720, 520), onB(1440 + 280, 0, 720, 520);
    QCOMPARE(windows(manager), QList<QRect>{onA});
    SettingsStore::shared().setDisplayMode(NotchDisplayMode::all);
    QTRY_COMPARE(windows(manager), (QList<QRect>{onA, onB}));
    SettingsStore::shared().setDisplayMode(NotchDisplayMode::builtin);
    QTRY_COMPARE(windows(manager), QList<QRect>{onA});
    QCOMPARE(rebuilt.count(), 2);

    // A display that changes size gets new windows (never moved ones), once
    // for a burst of changes.
    const NotchWindowController *before = manager.controllers().front().get();
    QScreen *screen = QGuiApplication::primaryScreen();
    Q_EMIT screen->geometryChanged(screen->geometry());
    Q_EMIT screen->geometryChanged(screen->geometry());
    QTRY_COMPARE(rebuilt.count(), 3);
    QTest::qWait(20);
    QCOMPARE(rebuilt.count(), 3);
    QVERIFY(manager.controllers().front().get() != before);
    QCOMPARE(windows(manager), QList<QRect>{onA});
  }
};

int main(int argc, char **argv) {
  // Two screens on the offscreen platform, whatever the environment says.
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" ORVANE_SOURCE_DIR "/tests/shell/two-screens.json");
  QGuiApplication app(argc, argv);
  TestNotchWindows test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_notchwindows.moc"
