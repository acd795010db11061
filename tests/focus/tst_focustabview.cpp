/*
 * Loads Focus/FocusTabView.qml in a ViewHarness over a fresh NotchViewModel for each test and
 * drives it by mouse clicks on named items. Helpers find the single visible item with a given
 * name, click its scene centre after forcing a frame, and tell whether a preset pill's label is
 * bold. init loads the view, and cleanup fails the test on any QML warning before tearing down the
 * view and then the model.
 */
#include "ViewHarness.h"
#include "ViewTree.h"
#include "app/NotchViewModel.h"
#include "app/QmlModules.h"
#include "core/ThemeStore.h"

#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QTest>

namespace {
using ViewTree::texts;
using ViewTree::visibleNamed;
}  // namespace

// The focus tab loads without QML warnings and follows the timer through a
// round: presets, start, skip, stop.
class TestFocusTabView : public QObject {
  Q_OBJECT
  std::unique_ptr<NotchViewModel> m_model;
  // Declared after m_model, so by default it is destroyed first; cleanup also resets it first,
  // since the view was handed a raw pointer to the model.
  std::unique_ptr<ViewHarness> m_view;

  QQuickItem *root() { return m_view->root(); }
  // Returns null when the name matches no visible item or more than one, so a duplicate counts as
  // absent.
  QQuickItem *only(const QString &name) {
    const auto items = visibleNamed(root(), name);
    return items.size() == 1 ? items[0] : nullptr;
  }
  void click(const QString &name) {
    m_view->view()->grabWindow();  // runs the polish pass: positions are current
    QQuickItem *item = only(name);
    QVERIFY2(item, qPrintable("no visible " + name));
    // The centre is mapped to scene coordinates, which for a QQuickView are the window coordinates
    // the click needs.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_view->view(), Qt::LeftButton, {}, centre.toPoint());
  }
  // Whether a preset pill is drawn as the chosen one (bold).
  bool isChosen(const QString &pill) {
    QQuickItem *item = only(pill);
    const auto labels = item ? visibleNamed(item, "presetLabel") : QList<QQuickItem *>{};
    // False when the pill is missing or has anything other than one visible label.
    return labels.size() == 1 && labels[0]->property("font").value<QFont>().bold();
  }

 private slots:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QmlModules::registerAll();
  }

  void init() {
    m_model = std::make_unique<NotchViewModel>(NotchViewModel::Deps{});
    m_view = std::make_unique<ViewHarness>();
    // The root is sized to the 510×400 view, so layouts sized from it get that space.
    m_view->view()->setResizeMode(QQuickView::SizeRootObjectToView);
    QVERIFY2(m_view->load("Focus/FocusTabView.qml", {{"model", QVariant::fromValue(m_model.get())}}, {510, 400}),
             qPrintable(m_view->problem()));
  }

  void cleanup() {
    // Any warning during a test fails it, and the first warning is shown.
    QVERIFY2(m_view->warnings().isEmpty(), qPrintable(m_view->firstWarning()));
    m_view.reset();
    m_model.reset();
  }

  void roundTrip() {
    // Idle, with the launch lengths chosen.
    QStringList t = texts(root());
    for (const char *shown : {"FOCUS", "work", "break", "25m", "50m", "90m", "5m", "10m", "15m",
                              "Start focus · 50/10"})
      QVERIFY2(t.contains(shown), qPrintable(QString(shown) + " not in " + t.join("|")));
    QVERIFY(t.last().startsWith("Gentle — no alarm."));
    QVERIFY(isChosen("workPreset50") && isChosen("breakPreset10"));
    QVERIFY(!isChosen("workPreset90") && !isChosen("breakPreset15"));
    QVERIFY(!only("focusRunningPage"));

    // Presets change the button and the next start.
    click("workPreset90");
    click("breakPreset15");
    // QTRY polls until the bindings have caught up with the two clicks.
    QTRY_VERIFY(texts(root()).contains("Start focus · 90/15"));
    QVERIFY(isChosen("workPreset90") && !isChosen("workPreset50"));
    click("startFocusButton");
    QTRY_VERIFY(only("focusRunningPage"));
    t = texts(root());
    for (const char *shown : {"// working", "90m session", "90:00", "stop", "skip to break"})
      QVERIFY2(t.contains(shown), qPrintable(QString(shown) + " not in " + t.join("|")));
    QVERIFY(!only("focusIdlePage"));
    const Palette palette = currentPalette();
    // While working, the clock is drawn in the accent colour; after the skip, header and clock
    // both turn green.
    QCOMPARE(only("focusClock")->property("color").value<QColor>(), palette.accent());

    // Skip: a break in green, and the way back.
    click("skipFocusButton");
    QTRY_VERIFY(texts(root()).contains("// break"));
    t = texts(root());
    for (const char *shown : {"15m break", "15:00", "back to work"})
      QVERIFY2(t.contains(shown), qPrintable(QString(shown) + " not in " + t.join("|")));
    QCOMPARE(only("focusPhaseHeader")->property("color").value<QColor>(), palette.green());
    QCOMPARE(only("focusClock")->property("color").value<QColor>(), palette.green());

    // Stop: the idle page with the lengths chosen before.
    click("stopFocusButton");
    QTRY_VERIFY(only("focusIdlePage"));
    QCOMPARE(m_model->focus()->focusPhase(), FocusPhase::idle);
    // Stopping keeps the lengths chosen before the start.
    QVERIFY(texts(root()).contains("Start focus · 90/15"));
    QVERIFY(isChosen("workPreset90") && isChosen("breakPreset15"));
  }
};

QTEST_MAIN(TestFocusTabView)
#include "tst_focustabview.moc"
