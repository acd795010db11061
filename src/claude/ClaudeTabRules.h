#pragma once

#include "claude/ClaudeRecords.h"
#include "claude/ClaudeStore.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>



// What the claude tab shows, decided from the model's usage fields. Colours
// are palette field names; "now" is a parameter wherever a text depends on it.
namespace ClaudeTabRules {

// Colour of a used percentage (gauge number and bar, local card percentage):
// red from 85, orange from 60, amber from 40, else green. The same table as
// the status bar's, so the island and the tab never disagree.
QString thresholdColor(double pct);
// "62%": the nearest whole number, halves away from zero.
QString percentText(double pct);

// One server-reported window drawn as a row of segments.
struct Gauge {
  QString title;
  double pct = 0;  // used percentage; may exceed 100
  std::optional<QDateTime> resetsAt;
  bool estimate = false;  // shows the "~est" mark
  int segments = 28;

  // Segments lit: pct of the bar, rounded, within 0 ... segments.
  int filled() const;
  QString color() const { return thresholdColor(pct); }
  // "↻ resets in 1h 30m"; empty when the window has no reset time.
  QString resetText(const QDateTime &now) const;
  bool operator==(const Gauge &) const = default;
};

// The gauges of a reading: one per present window, five hours first, then
// the week, then the Opus and Sonnet weeks. Empty unless the reading has the
// five-hour or the weekly window (the model-specific ones alone say too little).
QList<Gauge> gauges(const std::optional<ClaudeRealUsage> &reading);
bool showsGauges(const std::optional<ClaudeRealUsage> &reading);
// Age of the reading beside the header ("3m ago"); empty while no gauges show.
QString updatedText(const std::optional<ClaudeRealUsage> &reading, const QDateTime &now);

// The card shown in place of the gauges.
struct WaitingCard {
  bool busy = false;  // a spinner and "Reading your usage…" instead of the account symbol
  QString text;
  bool operator==(const WaitingCard &) const = default;
};
WaitingCard waitingCard(bool refreshing, const std::optional<QString> &error);

// The header's refresh button: the arrow and "refresh", or a spinner and "…"
// while a poll runs (and then it takes no clicks).
QString refreshLabel(bool refreshing);
QString refreshTooltip();

// One card of the local estimate.
struct LocalCard {
  QString title;
  QString accent;       // palette field of the number, fill and border
  QString percentText;  // "~20%"; empty until the estimate is calibrated
  QString percentColor;
  QString tokens;  // the tokens that count against the limits, short form
  QString detail;  // "42 msgs · 1.2M cache"
  bool operator==(const LocalCard &) const = default;
};
LocalCard localCard(const QString &title, const ClaudeUsageWindow &window, std::optional<double> pct,
                    const QString &accent);
// "last 5h" in orange and "last 7 days" in purple.
QList<LocalCard> localCards(const ClaudeLocalUsage &usage, std::optional<double> pct5h,
                            std::optional<double> pct7d);

}  // namespace ClaudeTabRules

// The claude tab's view of the model: every text, colour and visibility it
// shows, recomputed when one of the usage fields changes, each notified on
// its own and only when it changed. The age and the countdowns are read
// afresh on each change (each poll toggles the refreshing flag), not on a
// timer of their own.
class ClaudeTabModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(ClaudeStore *model READ model WRITE setModel NOTIFY modelChanged)
  Q_PROPERTY(QString updatedText READ updatedText NOTIFY updatedTextChanged)
  Q_PROPERTY(bool showsGauges READ showsGauges NOTIFY showsGaugesChanged)
  Q_PROPERTY(QVariantList gauges READ gauges NOTIFY gaugesChanged)
  Q_PROPERTY(bool waitingBusy READ waitingBusy NOTIFY waitingBusyChanged)
  Q_PROPERTY(QString waitingText READ waitingText NOTIFY waitingTextChanged)
  Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
  Q_PROPERTY(QString refreshLabel READ refreshLabel NOTIFY refreshLabelChanged)
  Q_PROPERTY(QString refreshTooltip READ refreshTooltip CONSTANT)
  Q_PROPERTY(bool hasLocal READ hasLocal NOTIFY hasLocalChanged)
  Q_PROPERTY(QVariantList localCards READ localCards NOTIFY localCardsChanged)
 public:
  explicit ClaudeTabModel(QObject *parent = nullptr);

  ClaudeStore *model() const { return m_model; }
  void setModel(ClaudeStore *model);

  QString updatedText() const { return m_updatedText; }
  bool showsGauges() const { return m_showsGauges; }
  // [{title, percentText, color, filled, segments, estimate, resetText}]
  QVariantList gauges() const { return m_gauges; }
  bool waitingBusy() const { return m_waitingBusy; }
  QString waitingText() const { return m_waitingText; }
  bool refreshing() const { return m_refreshing; }
  QString refreshLabel() const { return m_refreshLabel; }
  static QString refreshTooltip() { return ClaudeTabRules::refreshTooltip(); }
  bool hasLocal() const { return m_hasLocal; }
  // [{title, accent, percentText, percentColor, tokens, detail}]
  QVariantList localCards() const { return m_localCards; }

  // The refresh button: one poll of the account usage now (nothing when one
  // is already running).
  Q_INVOKABLE void refresh();

 Q_SIGNALS:
  void modelChanged();
  void updatedTextChanged();
  void showsGaugesChanged();
  void gaugesChanged();
  void waitingBusyChanged();
  void waitingTextChanged();
  void refreshingChanged();
  void refreshLabelChanged();
  void hasLocalChanged();
  void localCardsChanged();

 private:
  void update();

  QPointer<ClaudeStore> m_model;
  QString m_updatedText;
  bool m_showsGauges = false;
  QVariantList m_gauges;
  bool m_waitingBusy = false;
  QString m_waitingText;
  bool m_refreshing = false;
  QString m_refreshLabel;
  bool m_hasLocal = false;
  QVariantList m_localCards;
};
