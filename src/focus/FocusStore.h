#pragma once

#include "core/ObservableField.h"
#include "focus/FocusPhase.h"

#include <QDateTime>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The focus timer's state as the island reads it (the second ear's clock).
// The timer that drives it comes with the focus tab; until then it stays idle.
class FocusStore : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by the panel model")

  ORV_FIELD(FocusPhase, focusPhase, setFocusPhase) = FocusPhase::idle;
  ORV_FIELD(double, focusRemaining, setFocusRemaining) = 0;
  ORV_FIELD(int, focusWorkMinutes, setFocusWorkMinutes) = 50;
  ORV_FIELD(int, focusBreakMinutes, setFocusBreakMinutes) = 10;
  ORV_OPTIONAL(QDateTime, focusEndsAt, setFocusEndsAt);

 public:
  using QObject::QObject;
};
