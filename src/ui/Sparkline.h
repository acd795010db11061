#pragma once

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// One sample list of a graph and its colour.
struct SparkSeries {
  Q_GADGET
  Q_PROPERTY(QList<double> values MEMBER values)
  Q_PROPERTY(QColor color MEMBER color)

 public:
  QList<double> values;  // oldest first
  QColor color;

  bool operator==(const SparkSeries &) const = default;
};
Q_DECLARE_METATYPE(SparkSeries)

// An area graph of one sample list that fills the item: a translucent area
// under a 1.5 wide line. Nothing is drawn below two samples.
class Sparkline : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QList<double> values READ values WRITE setValues NOTIFY valuesChanged)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
 public:
  explicit Sparkline(QQuickItem *parent = nullptr);

  // The value drawn at the top edge: the largest sample, but never below 1,
  // so a handful of small rates (0.2, 0.5) stays low instead of filling the
  // graph.
  static double scaleMax(const QList<double> &values);

  QList<double> values() const { return m_values; }
  void setValues(const QList<double> &values);
  QColor color() const { return m_color; }
  void setColor(const QColor &color);

  void paint(QPainter *painter) override;

 Q_SIGNALS:
  void valuesChanged();
  void colorChanged();

 private:
  QList<double> m_values;
  QColor m_color = Qt::green;
};

// Several sample lists on one shared scale (download and upload), later
// series on top. QML gives `series` as a list of {values, color} objects;
// C++ may use setSeriesList.
class DualSparkline : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantList series READ series WRITE setSeries NOTIFY seriesChanged)
 public:
  explicit DualSparkline(QQuickItem *parent = nullptr);

  // The largest sample over all series together (one with a single sample
  // counts too), never below 1.
  static double scaleMax(const QList<SparkSeries> &series);

  QVariantList series() const;
  void setSeries(const QVariantList &series);
  const QList<SparkSeries> &seriesList() const { return m_series; }
  void setSeriesList(const QList<SparkSeries> &series);

  void paint(QPainter *painter) override;

 Q_SIGNALS:
  void seriesChanged();

 private:
  QList<SparkSeries> m_series;
};
