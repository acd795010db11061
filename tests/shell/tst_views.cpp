#include "ViewHarness.h"
#include "ViewTree.h"
#include "app/NotchViewModel.h"
#include "app/QmlModules.h"
#include "core/SettingsStore.h"
#include "ui/FieldFocus.h"
#include "shell/NotchHover.h"

#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

namespace {
using ViewTree::texts;
using ViewTree::visibleNamed;
DevServer server(qint32 pid, int port, ServerKind kind, const QString &address = "127.0.0.1") {
  DevServer s;
  s.pid = pid;
  s.port = port;
  s.kind = kind;
  s.command = ServerKinds::rawValue(kind);
  s.address = address;
  s.cwd = "/home/dev/projects/shop";
  s.uptime = "5m";
  s.cpuPercent = 12;
  s.memMB = 87;
  return s;
}

}  // namespace

// The views load without QML errors and show what the model holds.
class TestViews : public QObject {
  Q_OBJECT
  QList<DevServer> m_scan;
  std::unique_ptr<NotchViewModel> m_model;

  // The island as the notch window loads it, on a 200 x 32 notch.
  QVariantMap rootProperties() const {
    return {{"model", QVariant::fromValue(m_model.get())}, {"notchWidth", 200.0}, {"notchHeight", 32.0}};
  }

 private slots:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QmlModules::registerAll();
  }
  void init() {
    NotchViewModel::Deps s;
    s.servers.scanPorts = [this] { return QtFuture::makeReadyFuture(m_scan); };
    s.network.interfaces = [] { return QList<NetworkInterface>{{"eth0", "192.168.1.9"}}; };
    m_model = std::make_unique<NotchViewModel>(s);
  }

  void rootViewExpandsIntoServersTab() {
    m_scan = {server(11, 5173, ServerKind::vite, "*"), server(12, 8080, ServerKind::other)};
    ViewHarness view;
    QVERIFY2(view.load("Shell/NotchRootView.qml", rootProperties(), {720, 520}), qPrintable(view.problem()));

    bool done = false;
    QCoro::connect(m_model->refresh(), this, [&] { done = true; });
    QTRY_VERIFY(done);

    auto *root = view.root();
    QTRY_VERIFY2(texts(root).contains(QStringLiteral("1")), qPrintable(texts(root).join("|")));  // one dev server: docker is not one
    auto *hover = root->findChild<NotchHover *>();
    QVERIFY(hover);
    hover->handleHover(true);
    QTRY_VERIFY(texts(root).contains(QStringLiteral(":5173")));
    // The label joins its figure once the growing island has room for it.
    QTRY_VERIFY2(texts(root).contains("dev servers"), qPrintable(texts(root).join("|")));
    const QStringList shown = texts(root);
    QVERIFY(shown.contains("[vite]"));
    QVERIFY(shown.contains("shop"));
    QVERIFY(shown.contains("servers"));  // the selected tab's title
    QVERIFY(shown.contains("lan"));
    QVERIFY(!shown.contains(":8080"));
    // Show all: the other listener joins the list, the header says ports.
    m_model->servers()->toggleShowAll();
    QTRY_VERIFY(texts(root).contains(QStringLiteral(":8080")));
    QVERIFY(texts(root).contains("PORTS"));
    QVERIFY2(view.warnings().isEmpty(), qPrintable(view.firstWarning()));
  }

  // The tab chosen in the panel is the one shown when the panel opens again.
  void chosenTabSurvivesClosing() {
    ViewHarness view;
    QVERIFY2(view.load("Shell/NotchRootView.qml", rootProperties(), {720, 520}), qPrintable(view.problem()));
    auto *root = view.root();
    auto *hover = root->findChild<NotchHover *>();
    QVERIFY(hover);

    const auto selected = [&]() -> QString {
      for (const QString tab : {"servers", "network", "claude"}) {
        const QList<QQuickItem *> buttons = visibleNamed(root, tab + "TabButton");
        if (!buttons.isEmpty() && buttons.first()->property("isSelected").toBool()) return tab;
      }
      return {};
    };
    hover->handleHover(true);
    QTRY_COMPARE(selected(), QStringLiteral("servers"));
    QTRY_VERIFY(!visibleNamed(root, "networkTabButton").isEmpty());
    // What a tap on the button does (a synthetic click here would also move
    // the offscreen pointer out of the island).
    QVERIFY(QMetaObject::invokeMethod(visibleNamed(root, "networkTabButton").first(), "activated"));
    QTRY_COMPARE(selected(), QStringLiteral("network"));

    hover->handleHover(false);
    QTRY_VERIFY_WITH_TIMEOUT(visibleNamed(root, "networkTabButton").isEmpty(), 3000);
    hover->handleHover(true);
    QTRY_COMPARE(selected(), QStringLiteral("network"));
    QTRY_VERIFY(!visibleNamed(root, "localCard").isEmpty());  // the network tab's own view
    QVERIFY2(view.warnings().isEmpty(), qPrintable(view.firstWarning()));
  }

  // The notch windows are not activated by a click: a search field that takes
  // the focus asks for its window's activation (FieldFocus), queued, so the
  // keys leave the window that had them.
  void searchFieldAsksForItsWindow() {
    ViewHarness view;
    QVERIFY2(view.load("Ui/SearchField.qml", {{"placeholder", "filter"}}, {200, 30}), qPrintable(view.problem()));
    QWindow other;
    other.resize(100, 100);
    other.show();
    other.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&other));

    QQuickItem *input = nullptr;
    for (QQuickItem *item : view.root()->findChildren<QQuickItem *>())
      if (item->inherits("QQuickTextInput")) input = item;
    QVERIFY(input);
    FieldFocus::activateWindowLater(input);
    QVERIFY(!view.view()->isActive());  // not before the focus change in progress is done
    QTRY_VERIFY(view.view()->isActive());

    // An item gone before the queued call runs is skipped.
    other.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    auto *doomed = new QQuickItem(view.root());
    FieldFocus::activateWindowLater(doomed);
    delete doomed;
    QTest::qWait(50);
    QVERIFY(!view.view()->isActive());
    QVERIFY2(view.warnings().isEmpty(), qPrintable(view.firstWarning()));
  }
};

QTEST_MAIN(TestViews)
#include "tst_views.moc"
