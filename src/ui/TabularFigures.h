#pragma once

#include <QFont>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// Tabular figures for fonts drawn without OpenType features (Qt 6.4 has no
// QFont::setFeature): every digit sits centred in a cell as wide as the
// font's widest digit, so "11" and "88" take the same room and a changing
// figure never shifts what follows it. Runs of other characters keep their
// own advance (and their kerning within the run).
class TabularFigures : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  struct Cell {
    QString text;
    qreal x = 0;
    qreal width = 0;
    bool operator==(const Cell &) const = default;
  };
  struct Layout {
    QList<Cell> cells;
    qreal width = 0;
  };
  static qreal digitWidth(const QFont &font);
  static Layout layout(const QString &text, const QFont &font);
  // {cells: [{text, x, width}], width} for a view that places the cells.
  Q_INVOKABLE static QVariantMap cells(const QString &text, const QFont &font);
};
