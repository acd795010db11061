#pragma once

#include <QFontDatabase>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The two families the views use, the UI font and its monospaced partner,
// and the one rule from the design's sizes to Qt's. The layout's fixed widths
// (100-point ears, 50-point key columns) are measured for Inter and JetBrains
// Mono; without them the desktop's own fonts stand in.
class Fonts : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString family READ family CONSTANT)
  Q_PROPERTY(QString mono READ mono CONSTANT)
 public:
  static constexpr const char *kUi = "Inter";
  static constexpr const char *kMono = "JetBrains Mono";

  // `wanted` when it is one of the installed families (fontconfig may list it
  // as "Inter [foundry]"), else `fallback`.
  static QString pick(const QStringList &installed, const QString &wanted, const QString &fallback);

  static QString family();
  static QString mono();
  // A size the design gives in (possibly fractional) pixels as a point size:
  // font.pixelSize takes whole pixels only, and text is laid out at 96 dpi,
  // where a point is 4/3 of a pixel. Fonts.points(9.5) draws 9.5 px text.
  Q_INVOKABLE static qreal points(qreal pixels) { return pixels * 0.75; }
};
