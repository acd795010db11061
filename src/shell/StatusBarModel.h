#pragma once

#include "shell/EarSlot.h"
#include "shell/StatusBarRules.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class PanelModel;
// moc needs the whole type for the model property.
Q_MOC_INCLUDE("shell/PanelModel.h")
class SettingsStore;

// The status bar's and side indicator's view of the model and the settings:
// recomputed whenever one of the figures they read changes.
class StatusBarModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(PanelModel *model READ model WRITE setModel NOTIFY modelChanged)
  Q_PROPERTY(EarSlot leftSlot READ leftSlot NOTIFY leftSlotChanged)
  Q_PROPERTY(EarSlot rightSlot READ rightSlot NOTIFY rightSlotChanged)
  Q_PROPERTY(QVariantList indicators READ indicators NOTIFY indicatorsChanged)
  Q_PROPERTY(bool hasIndicators READ hasIndicators NOTIFY hasIndicatorsChanged)
  Q_PROPERTY(QString dominantColor READ dominantColor NOTIFY dominantColorChanged)
  Q_PROPERTY(QString style READ style NOTIFY styleChanged)
  Q_PROPERTY(QString side READ side NOTIFY sideChanged)
  // The running focus period's clock. Kept apart from the indicators, so the
  // second that ticks redraws this one text and leaves the list alone.
  Q_PROPERTY(QString focusClock READ focusClock NOTIFY focusClockChanged)
 public:
  explicit StatusBarModel(QObject *parent = nullptr);

  PanelModel *model() const { return m_model; }
  void setModel(PanelModel *model);
  void setSettings(SettingsStore *settings);

  StatusBarRules::Inputs inputs() const;
  // Each value is kept and notified on its own, only when it changed.
  EarSlot leftSlot() const { return m_leftSlot; }
  EarSlot rightSlot() const { return m_rightSlot; }
  // [{kind, symbol, text, color}]
  QVariantList indicators() const { return m_indicators; }
  bool hasIndicators() const { return m_hasIndicators; }
  QString dominantColor() const { return m_dominantColor; }
  QString style() const { return m_style; }
  QString side() const { return m_side; }
  QString focusClock() const;
  // The side indicator's look, placement and motion for a style and a side
  // (the raw values of `style` and `side`, passed in so that a binding that
  // calls these follows them).
  Q_INVOKABLE static QVariantMap pill(const QString &style, const QString &side, double notchHeight);
  // Horizontal shift of the side indicator for its measured width.
  Q_INVOKABLE static double secondEarOffset(const QString &style, const QString &side, double measuredWidth);
  // How far it slides out of the island's side while appearing.
  Q_INVOKABLE static double secondEarSlide(const QString &style, double measuredWidth);
  // Points of an ear's outer side that a shown badge covers.
  Q_INVOKABLE static double earCovered(const QString &style, const QString &side, bool leftEar);

 Q_SIGNALS:
  void modelChanged();
  void leftSlotChanged();
  void rightSlotChanged();
  void indicatorsChanged();
  void hasIndicatorsChanged();
  void dominantColorChanged();
  void styleChanged();
  void sideChanged();
  void focusClockChanged();

 private:
  // Recomputes every value from the model, the settings and the clock.
  void update();

  EarSlot m_leftSlot, m_rightSlot;
  QVariantList m_indicators;
  bool m_hasIndicators = false;
  QString m_dominantColor, m_style, m_side;
  QPointer<PanelModel> m_model;
  SettingsStore *m_settings = nullptr;
};
