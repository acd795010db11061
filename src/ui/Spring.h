#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// An under-damped spring given as a response (seconds) and a damping fraction,
// moving from 0 to 1: x(t) = 1 - e^(-z w0 t) (cos(wd t) + z w0 / wd sin(wd t)).
struct Spring {
  double response;
  double damping;

  double value(double seconds) const;
  // The time after which |1 - x| stays below 0.001: the animation's duration.
  double settleSeconds() const;
  // Peak of x above 1.
  double overshoot() const;
};

// The island's spring (response 0.42 s, damping fraction 0.86) as an easing
// curve over its settle duration, for QML animations.
class Motion : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QEasingCurve spring READ spring CONSTANT)
  Q_PROPERTY(int springDuration READ springDuration CONSTANT)
 public:
  static constexpr Spring kIsland{0.42, 0.86};
  static QEasingCurve spring();
  static int springDuration();  // milliseconds
};
