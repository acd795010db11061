#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

// QR codes of strings (error correction level M), for addresses that a phone
// should open. No state: every call encodes anew.
namespace QRCode {

// The symbol's modules, row by row, true for dark; `width` modules a side.
struct Matrix {
  int width = 0;
  std::vector<bool> dark;

  bool at(int x, int y) const { return dark[std::size_t(y) * width + x]; }
};

// The UTF-8 bytes of text as a QR symbol, or nothing when no symbol can hold
// them (empty or too long).
std::optional<Matrix> encode(const QString &text);

// The symbol drawn black on white into size x size pixels, with a quiet zone
// of `quietModules` white modules around it. Module edges fall on whole
// pixels (modules may differ by one pixel) and nothing is smoothed, so the
// image holds only pure black and white. A null image when the text cannot be
// encoded or the size leaves less than one pixel per module.
QImage image(const QString &text, int size, int quietModules = 1);

}  // namespace QRCode

// The QR code of `text`, filling the item's square (the smaller side), crisp
// at any scale factor, with `quietModules` white modules around the symbol
// (the card around it adds its own white margin). `available` is false when
// no code can be made, so the view can leave the element out.
class QRCodeItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
  Q_PROPERTY(int quietModules READ quietModules WRITE setQuietModules NOTIFY quietModulesChanged)
  Q_PROPERTY(bool available READ available NOTIFY availableChanged)
 public:
  explicit QRCodeItem(QQuickItem *parent = nullptr);

  QString text() const { return m_text; }
  void setText(const QString &text);
  int quietModules() const { return m_quietModules; }
  void setQuietModules(int modules);
  bool available() const { return m_available; }

  void paint(QPainter *painter) override;

 Q_SIGNALS:
  void textChanged();
  void quietModulesChanged();
  void availableChanged();

 private:
  QString m_text;
  int m_quietModules = 1;
  bool m_available = false;
};
