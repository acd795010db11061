#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class PanelModel;
// moc needs the whole type for the model property.
Q_MOC_INCLUDE("shell/PanelModel.h")

// The island's hover behaviour, one per notch window: expand the moment the
// pointer enters, collapse 0.22 s after it leaves unless it comes back; the
// side indicator hides on every entry and returns 0.43 s after a collapse.
// QML animates the flags it exposes; the model hears every real transition.
class NotchHover : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(PanelModel *model READ model WRITE setModel NOTIFY modelChanged)
  Q_PROPERTY(bool isExpanded READ isExpanded NOTIFY isExpandedChanged)
  Q_PROPERTY(bool secondEarVisible READ secondEarVisible NOTIFY secondEarVisibleChanged)
 public:
  static constexpr int kCollapseDelayMs = 220;
  static constexpr int kReappearDelayMs = 430;

  explicit NotchHover(QObject *parent = nullptr);

  PanelModel *model() const { return m_model; }
  void setModel(PanelModel *model);
  bool isExpanded() const { return m_expanded; }
  bool secondEarVisible() const { return m_secondEarVisible; }

  Q_INVOKABLE void handleHover(bool hovering);
  Q_INVOKABLE void scheduleSecondEarReappear();
  // The settings button: collapse at once; the settings window opens elsewhere.
  Q_INVOKABLE void openSettings();

 Q_SIGNALS:
  void modelChanged();
  void isExpandedChanged();
  void secondEarVisibleChanged();
  void settingsRequested();

 private:
  void setExpanded(bool expanded);
  void setSecondEarVisible(bool visible);

  PanelModel *m_model = nullptr;
  bool m_expanded = false;
  bool m_secondEarVisible = true;
  QTimer m_collapseTask;
  QTimer m_reappearTask;
};
