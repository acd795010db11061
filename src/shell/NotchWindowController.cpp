#include "shell/NotchWindowController.h"

#include "shell/PanelModel.h"
#include "shell/NotchShape.h"
#include "platform/X11Shape.h"

#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <cmath>

namespace {
NotchMetrics metricsFor(QScreen *screen) {
  std::optional<double> inset;
  if (isBuiltinConnector(screen->name())) inset = asahiNotchHeight("/", screen->devicePixelRatio());
  // The widths of the menu-bar areas beside the camera are unknown on Linux.
  return NotchMetrics::measure(inset.value_or(0), screen->geometry().width(), std::nullopt, std::nullopt);
}
}  // namespace

NotchWindowController::NotchWindowController(PanelModel *model, QScreen *screen, QQmlEngine *engine,
                                             QObject *parent)
    : QObject(parent), m_screen(screen), m_metrics(metricsFor(screen)) {
  m_view = std::make_unique<QQuickView>(engine, nullptr);
  m_view->setScreen(screen);
  // Tool + bypass: no taskbar entry, above panels, on every workspace. Focus is
  // still accepted, so a click in a text field can take the keyboard.
  m_view->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint);
  QSurfaceFormat format = m_view->format();
  format.setAlphaBufferSize(8);
  m_view->setFormat(format);
  m_view->setColor(Qt::transparent);
  m_view->setTitle(QStringLiteral("Orvane"));
  m_view->setResizeMode(QQuickView::SizeRootObjectToView);

  const QRect geo = screen->geometry();
  m_view->setGeometry(int(std::lround(geo.center().x() + 0.5 - kWidth / 2.0)), geo.top(), kWidth, kHeight);

  m_view->setInitialProperties({{"model", QVariant::fromValue(model)},
                                {"notchWidth", m_metrics.width},
                                {"notchHeight", m_metrics.height},
                                {"controller", QVariant::fromValue(this)}});
  m_view->setSource(QUrl(QStringLiteral("qrc:/Orvane/Shell/NotchRootView.qml")));
  if (m_view->status() == QQuickView::Error)
    for (const auto &e : m_view->errors()) qWarning("[Orvane] %s", qPrintable(e.toString()));
}

NotchWindowController::~NotchWindowController() = default;

void NotchWindowController::show() {
  m_view->create();
  m_clipDrawing = !X11Shape::hasCompositor(m_view.get());
  applyShape();
  m_view->show();
}

QRectF NotchWindowController::islandRect(const QSizeF &windowSize, const QSizeF &island) {
  if (island.width() <= 1 || island.height() <= 1) return {};
  return QRectF((windowSize.width() - island.width()) / 2, 0, island.width(), island.height());
}

void NotchWindowController::setIslandSize(const QSizeF &size) {
  if (m_islandSize == size) return;
  m_islandSize = size;
  applyShape();
  Q_EMIT islandSizeChanged();
}

void NotchWindowController::setSideRect(const QRectF &rect) {
  if (m_sideRect == rect) return;
  m_sideRect = rect;
  applyShape();
  Q_EMIT sideRectChanged();
}

void NotchWindowController::applyShape() {
  if (!m_view->handle()) return;
  const QRectF logical = islandRect(QSizeF(kWidth, kHeight), m_islandSize);
  const qreal dpr = m_view->devicePixelRatio();
  QList<QRect> device;
  auto toDevice = [dpr](const QRectF &r) { return QRectF(r.topLeft() * dpr, r.size() * dpr).toAlignedRect(); };
  if (!logical.isEmpty()) device.append(toDevice(logical));
  if (!logical.isEmpty() && !m_sideRect.isEmpty()) device.append(toDevice(m_sideRect));
  // Without a compositor the transparent area would draw black: clip the drawn
  // shape to the island's outline too. An empty mask means "no mask" to Qt, so
  // keep a 1 x 1 corner while nothing is reported.
  if (m_clipDrawing) {
    const QPolygon outline = NotchShape::path(logical, kTopRadius, kBottomRadius).toFillPolygon().toPolygon();
    QRegion drawn = logical.isEmpty() ? QRegion(0, 0, 1, 1) : QRegion(outline);
    if (!logical.isEmpty() && !m_sideRect.isEmpty()) drawn += QRegion(m_sideRect.toAlignedRect());
    m_view->setMask(drawn);
  }
  // Set after the mask, which may reset the input shape along with the drawn one.
  X11Shape::setInputRegion(m_view.get(), device);
}
