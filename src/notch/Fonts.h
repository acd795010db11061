#pragma once

#include <QFontDatabase>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The two families the views use: the system font and its monospaced design.
class Fonts : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString family READ family CONSTANT)
  Q_PROPERTY(QString mono READ mono CONSTANT)
 public:
  static QString family() { return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(); }
  static QString mono() { return QFontDatabase::systemFont(QFontDatabase::FixedFont).family(); }
};
