#pragma once

#include <QObject>

class AppDelegate : public QObject {
  Q_OBJECT
 public:
  AppDelegate();
  ~AppDelegate() override;
  void applicationDidFinishLaunching();
  void applicationWillTerminate();
};
