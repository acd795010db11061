/*
 * Keeps one NotchWindowController per chosen display, all of them sharing one QML engine. The
 * constructor builds the first set at once. Later display or settings changes only call
 * scheduleRebuild, which folds a burst of them into one queued rebuild. rebuild hides the current
 * windows, creates and shows a controller for each screen that screensToShow picks, swaps the new
 * list in and emits rebuilt. screensToShow measures each display's top inset and leaves the choice
 * itself to the free function of the same name.
 */
#include "shell/NotchWindowManager.h"

#include "core/SettingsStore.h"
#include "shell/NotchMetrics.h"
#include "shell/NotchWindowController.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QScreen>

NotchWindowManager::NotchWindowManager(PanelModel *model, QObject *parent)
    : QObject(parent), m_model(model), m_engine(std::make_unique<QQmlEngine>()) {
  // The QML modules are resources, each with its qmldir at qrc:/Orvane/<Module>/.
  m_engine->addImportPath(QStringLiteral("qrc:/"));
  rebuild();
  // A new screen gets its geometry watched before the rebuild runs; the only other screens watched
  // are those present at start, below.
  connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen *s) {
    watchScreen(s);
    scheduleRebuild();
  });
  connect(qGuiApp, &QGuiApplication::screenRemoved, this, &NotchWindowManager::scheduleRebuild);
  connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &NotchWindowManager::scheduleRebuild);
  for (QScreen *s : QGuiApplication::screens()) watchScreen(s);
  connect(&SettingsStore::shared(), &SettingsStore::displayModeChanged, this,
          &NotchWindowManager::scheduleRebuild);
}

NotchWindowManager::~NotchWindowManager() {
  // The windows go before the engine that their views were created in.
  m_controllers.clear();
}

void NotchWindowManager::watchScreen(QScreen *screen) {
  connect(screen, &QScreen::geometryChanged, this, &NotchWindowManager::scheduleRebuild);
}

// Display changes arrive in bursts (added + primary changed + geometry): one
// rebuild on the next event-loop turn covers them all.
void NotchWindowManager::scheduleRebuild() {
  // While a rebuild is queued, further requests are dropped. The flag is cleared before rebuild
  // runs, so a change that arrives during it queues another.
  if (m_rebuildPending) return;
  m_rebuildPending = true;
  QMetaObject::invokeMethod(this, [this] {
    m_rebuildPending = false;
    rebuild();
  }, Qt::QueuedConnection);
}

QList<QScreen *> NotchWindowManager::screensToShow() const {
  const QList<QScreen *> screens = QGuiApplication::screens();
  QList<ScreenInfo> infos;
  for (QScreen *s : screens) {
    // Only built-in connectors get a top inset, read with the display's pixel ratio; it stays 0
    // when none is found.
    ScreenInfo info{s->name(), 0};
    if (isBuiltinConnector(s->name()))
      info.topInset = asahiNotchHeight("/", s->devicePixelRatio()).value_or(0);
    infos.append(info);
  }
  const DisplayChoice mode = SettingsStore::shared().displayMode() == NotchDisplayMode::all
                                 ? DisplayChoice::all
                                 : DisplayChoice::builtin;
  QList<QScreen *> chosen;
  // The free function works on indices into screens, with the primary's index (-1 when indexOf
  // misses it); each index it returns maps back to a QScreen.
  for (int i : ::screensToShow(infos, int(screens.indexOf(QGuiApplication::primaryScreen())), mode))
    chosen.append(screens.at(i));
  return chosen;
}

void NotchWindowManager::rebuild() {
  // Hiding first keeps an old and a new window from showing on one display together; the old
  // controllers stay alive until m_controllers is reassigned.
  for (auto &c : m_controllers) c->window()->hide();
  std::vector<std::unique_ptr<NotchWindowController>> next;
  for (QScreen *screen : screensToShow()) {
    auto controller = std::make_unique<NotchWindowController>(m_model, screen, m_engine.get());
    connect(controller.get(), &NotchWindowController::settingsRequested, this,
            &NotchWindowManager::settingsRequested);
    controller->show();
    next.push_back(std::move(controller));
  }
  // Move-assigning destroys the old controllers here, after every new window is already shown.
  m_controllers = std::move(next);
  Q_EMIT rebuilt();
}
