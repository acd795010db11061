#pragma once

#include <QFontDatabase>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The two families the views use, the system font and its monospaced design,
// and the one rule from the design's sizes to Qt's.
class Fonts : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString family READ family CONSTANT)
  Q_PROPERTY(QString mono READ mono CONSTANT)
 public:
  static QString family() { return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(); }
  static QString mono() { return QFontDatabase::systemFont(QFontDatabase::FixedFont).family(); }
  // A size the design gives in (possibly fractional) pixels as a point size:
  // font.pixelSize takes whole pixels only, and text is laid out at 96 dpi,
  // where a point is 4/3 of a pixel. Fonts.points(9.5) draws 9.5 px text.
  Q_INVOKABLE static qreal points(qreal pixels) { return pixels * 0.75; }
};
