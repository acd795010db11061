#include "ui/QRCode.h"

#include <QPainter>
#include <QQuickWindow>
#include <cmath>
#include <memory>
#include <qrencode.h>

std::optional<QRCode::Matrix> QRCode::encode(const QString &text) {
  const QByteArray bytes = text.toUtf8();
  if (bytes.isEmpty()) return std::nullopt;
  // Byte mode over the raw UTF-8, so any text (NUL included) round-trips.
  std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0,
                        QR_ECLEVEL_M),
      &QRcode_free);
  if (!code || code->width <= 0) return std::nullopt;
  Matrix m;
  m.width = code->width;
  m.dark.resize(std::size_t(m.width) * m.width);
  // Bit 0 of each byte is the module's colour; the others are encoder notes.
  for (std::size_t i = 0; i < m.dark.size(); ++i) m.dark[i] = code->data[i] & 1;
  return m;
}

QImage QRCode::image(const QString &text, int size, int quietModules) {
  const std::optional<Matrix> m = encode(text);
  if (!m) return {};
  const int span = m->width + 2 * std::max(0, quietModules);
  if (size < span) return {};
  QImage img(size, size, QImage::Format_RGB32);
  img.fill(Qt::white);
  // Edge i sits on pixel floor(i * size / span): whole pixels, no blending.
  auto edge = [&](int i) { return int(qint64(i) * size / span); };
  const int offset = std::max(0, quietModules);
  const QRgb black = qRgb(0, 0, 0);
  for (int y = 0; y < m->width; ++y) {
    const int y0 = edge(y + offset), y1 = edge(y + offset + 1);
    for (int x = 0; x < m->width; ++x) {
      if (!m->at(x, y)) continue;
      const int x0 = edge(x + offset), x1 = edge(x + offset + 1);
      for (int py = y0; py < y1; ++py) {
        QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(py));
        std::fill(line + x0, line + x1, black);
      }
    }
  }
  return img;
}

QRCodeItem::QRCodeItem(QQuickItem *parent) : QQuickPaintedItem(parent) {
  setAntialiasing(false);
  // Nearest texels when the item lands between pixels: module edges stay hard.
  setSmooth(false);
  setImplicitSize(60, 60);
}

void QRCodeItem::setQuietModules(int modules) {
  modules = std::max(0, modules);
  if (m_quietModules == modules) return;
  m_quietModules = modules;
  Q_EMIT quietModulesChanged();
  update();
}

void QRCodeItem::setText(const QString &text) {
  if (m_text == text) return;
  m_text = text;
  Q_EMIT textChanged();
  const bool available = QRCode::encode(m_text).has_value();
  if (available != m_available) {
    m_available = available;
    Q_EMIT availableChanged();
  }
  update();
}

void QRCodeItem::paint(QPainter *painter) {
  if (!m_available) return;
  const qreal side = std::min(width(), height());
  const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
  // Drawn at the device's pixel size and placed 1:1, so no scaling (and no
  // smoothing) happens between the modules and the screen.
  const QImage code = QRCode::image(m_text, int(std::floor(side * dpr)), m_quietModules);
  if (code.isNull()) return;
  painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter->drawImage(QRectF(0, 0, code.width() / dpr, code.height() / dpr), code);
}
