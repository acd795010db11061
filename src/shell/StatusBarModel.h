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
  Q_PROPERTY(EarSlot leftSlot READ leftSlot NOTIFY changed)
  Q_PROPERTY(EarSlot rightSlot READ rightSlot NOTIFY changed)
  Q_PROPERTY(QVariantList indicators READ indicators NOTIFY changed)
  Q_PROPERTY(bool hasIndicators READ hasIndicators NOTIFY changed)
  Q_PROPERTY(QString dominantColor READ dominantColor NOTIFY changed)
  Q_PROPERTY(QString style READ style NOTIFY changed)
  Q_PROPERTY(QString side READ side NOTIFY changed)
 public:
  explicit StatusBarModel(QObject *parent = nullptr);

  PanelModel *model() const { return m_model; }
  void setModel(PanelModel *model);
  void setSettings(SettingsStore *settings);

  StatusBarRules::Inputs inputs() const;
  EarSlot leftSlot() const { return StatusBarRules::leftSlot(inputs()); }
  EarSlot rightSlot() const { return StatusBarRules::rightSlot(inputs()); }
  QVariantList indicators() const;
  bool hasIndicators() const { return StatusBarRules::hasIndicators(inputs()); }
  QString dominantColor() const { return StatusBarRules::dominantColor(inputs()); }
  QString style() const;
  QString side() const;
  Q_INVOKABLE QVariantMap pill(double notchHeight) const;
  // Horizontal shift of the side indicator for its measured width.
  Q_INVOKABLE double secondEarOffset(double measuredWidth) const;

 Q_SIGNALS:
  void modelChanged();
  void changed();

 private:
  QPointer<PanelModel> m_model;
  SettingsStore *m_settings = nullptr;
};
