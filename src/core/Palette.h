#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <array>

// The twelve named colours every view draws with. QML reads them as properties
// (ThemeStore.palette.accent) or by name through color("accent"), for rows whose
// tint is data (a server kind's tint names a field).
class Palette {
  Q_GADGET
  QML_ANONYMOUS
  Q_PROPERTY(QColor fg READ fg CONSTANT)
  Q_PROPERTY(QColor dim READ dim CONSTANT)
  Q_PROPERTY(QColor comment READ comment CONSTANT)
  Q_PROPERTY(QColor blue READ blue CONSTANT)
  Q_PROPERTY(QColor purple READ purple CONSTANT)
  Q_PROPERTY(QColor green READ green CONSTANT)
  Q_PROPERTY(QColor cyan READ cyan CONSTANT)
  Q_PROPERTY(QColor teal READ teal CONSTANT)
  Q_PROPERTY(QColor amber READ amber CONSTANT)
  Q_PROPERTY(QColor orange READ orange CONSTANT)
  Q_PROPERTY(QColor red READ red CONSTANT)
  Q_PROPERTY(QColor accent READ accent CONSTANT)

 public:
  // Opaque sRGB colours as 0xRRGGBB, in field order (fg first, accent last).
  using Hex = std::array<quint32, 12>;

  Palette() = default;  // all colours invalid; only for the meta-type system
  explicit Palette(const Hex &colours);

  QColor fg() const { return m_colours[0]; }
  QColor dim() const { return m_colours[1]; }
  QColor comment() const { return m_colours[2]; }
  QColor blue() const { return m_colours[3]; }
  QColor purple() const { return m_colours[4]; }
  QColor green() const { return m_colours[5]; }
  QColor cyan() const { return m_colours[6]; }
  QColor teal() const { return m_colours[7]; }
  QColor amber() const { return m_colours[8]; }
  QColor orange() const { return m_colours[9]; }
  QColor red() const { return m_colours[10]; }
  QColor accent() const { return m_colours[11]; }

  // The colour of the field with that exact name; an invalid colour for any
  // other name, so a typo shows as missing instead of as a wrong colour.
  Q_INVOKABLE QColor color(const QString &field) const;
  static const QStringList &fieldNames();

  bool operator==(const Palette &other) const { return m_colours == other.m_colours; }
  bool operator!=(const Palette &other) const { return !(*this == other); }

 private:
  std::array<QColor, 12> m_colours;
};

Q_DECLARE_METATYPE(Palette)
