#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The icons of the views are named by platform symbol names ("server.rack",
// "bolt.fill"); each maps to a Material Icons glyph of the same meaning, drawn
// by its ligature name in the Material Icons font.
class Symbols : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
 public:
  // symbol name -> Material ligature name
  static const QHash<QString, QString> &table();
  // The ligature for a symbol name; an unknown name yields "help_outline" so a
  // missing entry shows as a question mark rather than as the name's letters.
  Q_INVOKABLE static QString glyph(const QString &symbol);
  // Loads the Material Icons font once; empty when it is not installed.
  static QString fontFamily();
  static constexpr const char *kFontPath =
      "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
};
