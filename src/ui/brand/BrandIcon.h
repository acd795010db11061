#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A brand mark filled with one colour: path data in a 24 x 24 box, scaled
// uniformly to the item's smaller side and centred. Give it either `d` (path
// data) or `logo` (an id of BrandLogos); `d` wins when both are set.
// `available` is false while there is nothing to draw, so a view can show a
// fallback symbol instead.
class BrandIcon : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString d READ d WRITE setD NOTIFY dChanged)
  Q_PROPERTY(QString logo READ logo WRITE setLogo NOTIFY logoChanged)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
  Q_PROPERTY(bool available READ available NOTIFY availableChanged)
 public:
  explicit BrandIcon(QQuickItem *parent = nullptr);

  // The outline of `d` fitted into `rect`; empty for an empty or inverted rect.
  static QPainterPath path(const QString &d, const QRectF &rect);
  // The same for a path already built in the 24 x 24 box.
  static QPainterPath fit(const QPainterPath &path, const QRectF &rect);

  QString d() const { return m_d; }
  void setD(const QString &d);
  QString logo() const { return m_logo; }
  void setLogo(const QString &logo);
  QColor color() const { return m_color; }
  void setColor(const QColor &color);
  bool available() const { return !m_path.isEmpty(); }

  void paint(QPainter *painter) override;

 Q_SIGNALS:
  void dChanged();
  void logoChanged();
  void colorChanged();
  void availableChanged();

 private:
  void rebuild();

  QString m_d;
  QString m_logo;
  QColor m_color = Qt::black;
  QPainterPath m_path;  // in the 24 x 24 box
};
