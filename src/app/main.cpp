#include "app/AppDelegate.h"

#include <QGuiApplication>

int main(int argc, char *argv[]) {
  QGuiApplication app(argc, argv);
  AppDelegate delegate;
  delegate.applicationDidFinishLaunching();
  int rc = app.exec();
  delegate.applicationWillTerminate();
  (void)rc;
  return 0;
}
