#pragma once

#include "settings/SettingsViewModel.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <memory>

class QQmlEngine;
class QQuickView;
class SettingsStore;

// The settings window: one ordinary, window-managed window of 700 x 580,
// made on first use and kept for the life of the process. Closing only hides
// it; show() brings back the same window, centred and in front. The page's
// state (the update checks included) lives from the start, window or not.
class SettingsWindowController : public QObject {
  Q_OBJECT
 public:
  static constexpr int kWidth = 700;
  static constexpr int kHeight = 580;

  SettingsWindowController(SettingsViewModel::Deps deps, SettingsStore *settings, QObject *parent = nullptr);
  ~SettingsWindowController() override;

  // The automatic update checks.
  void start();
  void stop();

  void show();
  // The window once made; null before the first show().
  QQuickView *window() const { return m_view.get(); }
  SettingsViewModel *page() const { return m_page; }

  // The top-left corner that centres a window of that size in the area,
  // rounded to whole pixels.
  static QPoint centredIn(const QRect &area, const QSize &size);

 private:
  void create();

  SettingsViewModel *m_page;
  std::unique_ptr<QQmlEngine> m_engine;
  std::unique_ptr<QQuickView> m_view;
};
