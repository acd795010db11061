/*
 * Fills twelve colour slots from packed hex values and looks colours up by name, a name's index in
 * fieldNames() being its slot.
 */
#include "core/Palette.h"

Palette::Palette(const Hex &colours) {
  // Forces full alpha: 0x3A7BD5 becomes 0xFF3A7BD5, opaque.
  for (size_t i = 0; i < colours.size(); ++i) m_colours[i] = QColor::fromRgb(colours[i] | 0xFF000000u);
}

const QStringList &Palette::fieldNames() {
  static const QStringList names{"fg",   "dim",  "comment", "blue",   "purple", "green",
                                 "cyan", "teal", "amber",   "orange", "red",    "accent"};
  return names;
}

QColor Palette::color(const QString &field) const {
  const qsizetype index = fieldNames().indexOf(field);
  return index < 0 ? QColor() : m_colours[size_t(index)];
}
