/*
 * Owns the settings window. The constructor builds the page's view model, and with it the update
 * checker. The QML engine and the QQuickView are built only on the first show() and are kept
 * afterwards. Each show() reloads the page, centres the window on its screen's available area, and
 * brings it to the front.
 */
#include "settings/SettingsWindowController.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <cmath>

SettingsWindowController::SettingsWindowController(SettingsViewModel::Deps deps, SettingsStore *settings,
                                                   QObject *parent)
    : QObject(parent), m_page(new SettingsViewModel(std::move(deps), settings, this)) {}

// The view's content belongs to m_engine, so the view is reset first and the engine after it.
SettingsWindowController::~SettingsWindowController() {
  // The window before the engine its view was made in.
  m_view.reset();
  m_engine.reset();
}

void SettingsWindowController::start() { m_page->updates()->start(); }

void SettingsWindowController::stop() { m_page->updates()->stop(); }

// For an area at (0,25) of 1440x875 and a 700x580 window, x is 0+740/2=370 and y is
// 25+295/2=172.5. std::lround rounds 172.5 to 173.
QPoint SettingsWindowController::centredIn(const QRect &area, const QSize &size) {
  return {int(std::lround(area.x() + (area.width() - size.width()) / 2.0)),
          int(std::lround(area.y() + (area.height() - size.height()) / 2.0))};
}

void SettingsWindowController::create() {
  m_engine = std::make_unique<QQmlEngine>();
  m_engine->addImportPath(QStringLiteral("qrc:/"));
  m_view = std::make_unique<QQuickView>(m_engine.get(), nullptr);
  // An ordinary managed window (unlike the island's): it takes the keyboard
  // for the token field, and has a title bar with close and minimise.
  m_view->setFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
  m_view->setTitle(QStringLiteral("Orvane — Settings"));
  m_view->setColor(QColor(14, 14, 20));
  // Equal minimum and maximum sizes keep the window at kWidth by kHeight.
  m_view->setMinimumSize(QSize(kWidth, kHeight));
  m_view->setMaximumSize(QSize(kWidth, kHeight));
  m_view->resize(kWidth, kHeight);
  m_view->setResizeMode(QQuickView::SizeRootObjectToView);
  // The page is set before setSource, so the root object already has it when it is created.
  m_view->setInitialProperties({{"page", QVariant::fromValue(m_page)}});
  m_view->setSource(QUrl(QStringLiteral("qrc:/Orvane/Settings/SettingsView.qml")));
  if (m_view->status() == QQuickView::Error)
    for (const auto &e : m_view->errors()) qWarning("[Orvane] %s", qPrintable(e.toString()));
}

// The window is built lazily. reload runs on every show, so installed terminals, the login item
// and the token state are re-read each time.
void SettingsWindowController::show() {
  if (!m_view) create();
  m_page->reload();
  // Falls back to the primary screen. With no screen at all, the window keeps its previous
  // position.
  QScreen *screen = m_view->screen() ? m_view->screen() : QGuiApplication::primaryScreen();
  if (screen) m_view->setPosition(centredIn(screen->availableGeometry(), m_view->size()));
  m_view->show();
  m_view->raise();
  m_view->requestActivate();
}
