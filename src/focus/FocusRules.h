#pragma once

#include "core/Palette.h"
#include "focus/FocusPhase.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// What the focus timer and its tab say: the clock text, the notifications of
// a change, and every text and colour of the tab. Colours are palette field
// names unless a rule takes the palette.
namespace FocusRules {

// The remaining time as m:ss from the nearest whole second; below zero reads
// 0:00. Minutes are not folded into hours (90 minutes read 90:00).
QString focusClock(double remainingSeconds);

// A period shorter than one minute runs one minute.
int periodMinutes(int minutes);

// The notification posted when a period ends by itself: the one after work
// names the break's length, the one after a break the session's.
struct Notice {
  QString title;
  QString body;
  bool operator==(const Notice &) const = default;
};
Notice workDone(int breakMinutes);
Notice breakOver(int workMinutes);

// The tab's duration presets, in minutes.
QList<int> workPresets();   // 25, 50, 90
QList<int> breakPresets();  // 5, 10, 15

// A preset pill: "50m", bold and black on the accent when it is the chosen
// length, else regular and dim on white at 6 %.
struct PresetPill {
  QString text;
  bool selected = false;
  QColor textColor;
  QColor fillColor;
  bool operator==(const PresetPill &) const = default;
};
PresetPill presetPill(const Palette &palette, int minutes, int chosen);

// "Start focus · 50/10"
QString startTitle(int workMinutes, int breakMinutes);
QString idleNote();

// The running page: "// working" in the accent, "// break" in green; the
// period's length ("50m session", "10m break"); the second pill's title.
QString phaseHeader(FocusPhase phase);
QString phaseColor(FocusPhase phase);
QString periodLength(FocusPhase phase, int workMinutes, int breakMinutes);
QString skipTitle(FocusPhase phase);

}  // namespace FocusRules

// The same rules for the focus tab's QML. Colours come as palette field
// names, except the preset pills' (read with ThemeStore.palette to follow a
// theme change).
class FocusTabFormat : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QList<int> workPresets READ workPresets CONSTANT)
  Q_PROPERTY(QList<int> breakPresets READ breakPresets CONSTANT)
  Q_PROPERTY(QString idleNote READ idleNote CONSTANT)
 public:
  static QList<int> workPresets() { return FocusRules::workPresets(); }
  static QList<int> breakPresets() { return FocusRules::breakPresets(); }
  static QString idleNote() { return FocusRules::idleNote(); }

  // {text, selected, textColor, fillColor}
  Q_INVOKABLE static QVariantMap presetPill(int minutes, int chosen);
  Q_INVOKABLE static QString startTitle(int workMinutes, int breakMinutes) {
    return FocusRules::startTitle(workMinutes, breakMinutes);
  }
  // {header, color, length, skip} of a work period, or of a break.
  Q_INVOKABLE static QVariantMap runningPage(bool onBreak, int workMinutes, int breakMinutes);
};
