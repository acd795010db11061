#include "app/AppDelegate.h"
#include "app/QmlModules.h"

#include <QGuiApplication>
#include <QQuickWindow>

int main(int argc, char *argv[]) {
  // The island is small and mostly still: the software renderer draws it
  // without a GPU context, which keeps the resident memory low.
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("orvane"));
  QGuiApplication::setOrganizationName(QStringLiteral("orvane"));
  // The menu entry's name, so the desktop matches the windows to its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("dev.orvane.Orvane"));
  // Windows are hidden and recreated when displays change; that is no reason to quit.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  QmlModules::registerAll();

  AppDelegate delegate;
  QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::applicationWillTerminate);
  delegate.applicationDidFinishLaunching();
  app.exec();
  return 0;
}
