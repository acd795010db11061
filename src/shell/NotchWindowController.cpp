#include "shell/NotchWindowController.h"

#include "shell/PanelModel.h"
#include "shell/NotchShape.h"
#include "platform/X11Shape.h"

#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QTimer>
#include <QPainterPath>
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
  m_growFallback.setSingleShot(true);
  m_growFallback.setInterval(100);
  connect(&m_growFallback, &QTimer::timeout, this, &NotchWindowController::applyWanted);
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
  checkCompositor();
  // Queued: the frame's own observers (and the X server) see it first.
  connect(m_view.get(), &QQuickWindow::frameSwapped, this, &NotchWindowController::applyWanted,
          Qt::QueuedConnection);
  applyShape();
  m_view->show();
}

void NotchWindowController::checkCompositor() {
  if (!m_view->handle()) return;
  const bool clip = !X11Shape::hasCompositor(m_view.get());
  if (clip == m_clipDrawing) return;
  m_clipDrawing = clip;
  applyShape();
  Q_EMIT compositedChanged();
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

void NotchWindowController::setSideShape(const QRectF &rect, qreal topRadius, qreal bottomRadius, bool capsule) {
  const SideShape side{rect.isEmpty() ? QRectF() : rect, topRadius, bottomRadius, capsule};
  if (m_side == side) return;
  const bool rectChanged = side.rect != m_side.rect;
  m_side = side;
  applyShape();
  if (rectChanged) Q_EMIT sideRectChanged();
}

void NotchWindowController::applyShape() {
  if (!m_view->handle()) return;
  const QRectF logical = islandRect(QSizeF(kWidth, kHeight), m_islandSize);
  const QRectF side = logical.isEmpty() ? QRectF() : m_side.rect;
  const qreal dpr = m_view->devicePixelRatio();
  auto toDevice = [dpr](const QRectF &r) { return QRectF(r.topLeft() * dpr, r.size() * dpr).toAlignedRect(); };
  QRegion input;
  if (!logical.isEmpty()) input += toDevice(logical);
  if (!side.isEmpty()) input += toDevice(side);
  // Without a compositor the transparent area would draw black: clip what the
  // X server draws to the island's outline and the side indicator's.
  QRegion drawn;
  if (m_clipDrawing && !logical.isEmpty()) {
    drawn = QRegion(NotchShape::path(logical, kTopRadius, kBottomRadius).toFillPolygon().toPolygon());
    if (!side.isEmpty()) {
      QPainterPath outline;
      if (m_side.capsule)
        outline.addRoundedRect(side, side.height() / 2, side.height() / 2);
      else
        outline = NotchShape::path(side, m_side.topRadius, m_side.bottomRadius);
      drawn += QRegion(outline.toFillPolygon().toPolygon());
    }
  }
  m_wantedInput = input;
  m_wantedDrawn = drawn;
  // Shrink now; grow after the next frame.
  applyRegions(m_appliedInput & input, m_clipDrawing ? (m_appliedDrawn & drawn) : QRegion());
  m_growPending = m_appliedInput != input || m_appliedDrawn != drawn;
  if (m_growPending) m_growFallback.start();
}

void NotchWindowController::applyWanted() {
  if (!m_growPending) return;
  m_growPending = false;
  applyRegions(m_wantedInput, m_wantedDrawn);
}

void NotchWindowController::applyRegions(const QRegion &input, const QRegion &drawn) {
  if (drawn != m_appliedDrawn || (m_clipDrawing && drawn.isEmpty())) {
    // An empty mask means "no mask" to Qt: while nothing is drawn, a 1 x 1
    // corner stays.
    m_view->setMask(m_clipDrawing ? (drawn.isEmpty() ? QRegion(0, 0, 1, 1) : drawn) : QRegion());
    m_appliedDrawn = drawn;
  } else if (input == m_appliedInput) {
    return;
  }
  // Set after the mask, which may reset the input shape along with the drawn one.
  X11Shape::setInputRegion(m_view.get(), QList<QRect>(input.begin(), input.end()));
  m_appliedInput = input;
}
