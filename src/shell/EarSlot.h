#pragma once

#include <QMetaType>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QString>

// What one ear of the status bar shows. Colours are palette field names, so a
// theme change recolours the ear without recomputing it.
struct EarSlot {
  Q_GADGET
  QML_ANONYMOUS
  Q_PROPERTY(bool isEmpty MEMBER isEmpty)
  Q_PROPERTY(QString logoPath MEMBER logoPath)
  Q_PROPERTY(double logoSize MEMBER logoSize)
  Q_PROPERTY(QString symbol MEMBER symbol)
  Q_PROPERTY(QString prefix MEMBER prefix)
  Q_PROPERTY(QString value MEMBER value)
  Q_PROPERTY(QString color MEMBER color)
  Q_PROPERTY(QString valueColor MEMBER valueColor)
  Q_PROPERTY(QString suffix MEMBER suffix)
  Q_PROPERTY(QString label MEMBER label)
 public:
  bool isEmpty = false;   // a clear 1 x 1 placeholder
  QString logoPath;       // brand logo path data; empty: none
  double logoSize = 13;
  QString symbol;         // icon name when there is no logo
  QString prefix;         // a glyph when there is neither logo nor symbol
  QString value;
  QString color;          // of logo, symbol or prefix
  QString valueColor = QStringLiteral("fg");
  QString suffix;
  QString label;          // shown only while expanded

  bool operator==(const EarSlot &) const = default;
};
Q_DECLARE_METATYPE(EarSlot)
