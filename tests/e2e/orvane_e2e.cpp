// A test build of Orvane: the same library and launch sequence, plus a small
// command channel on stdin so end-to-end tests can read what the island shows.
//   texts        -> TEXTS ["…", …]   visible texts of every notch window, in tree order
//   item NAME    -> ITEM x y w h     global rectangle of the first visible item named NAME
//                   (ITEM none when there is none)
//   item NAME PORT -> the same, inside the row of that port (a server row)
//   flips        -> FLIPS {"expand": [ms…], "collapse": [ms…]}  from each flip of the
//                   island to that window's next frame, since the last `flips`
//   stall        -> STALL ms          the longest time the GUI thread stayed away from
//                   its event loop since the last `stall` (or the start), and resets it
#include "FlipTimer.h"
#include "app/AppDelegate.h"
#include "app/QmlModules.h"
#include "core/Executors.h"
#include "core/Shell.h"
#include "shell/NotchWindowController.h"
#include "shell/NotchWindowManager.h"
#include "servers/PortScanner.h"
#include "ViewTree.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[]) {
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("orvane"));
  QGuiApplication::setOrganizationName(QStringLiteral("orvane"));
  QGuiApplication::setQuitOnLastWindowClosed(false);
  QmlModules::registerAll();

  // Tests never reach beyond loopback: the public-address and speed-test
  // endpoints stay empty unless a test points them at a local server.
  AppDelegate delegate([](NotchViewModel::Deps &s) {
    s.network.publicIPURL = QUrl::fromUserInput(qEnvironmentVariable("ORVANE_E2E_PUBLICIP_URL"));
    s.network.speedTestConfig.baseURL = QUrl::fromUserInput(qEnvironmentVariable("ORVANE_E2E_SPEEDTEST_URL"));
    // The Claude usage endpoint. Unset, the login is not read at all, so no
    // token (not even one from the desktop's keyring) is ever sent anywhere.
    if (const QString claudeApi = qEnvironmentVariable("ORVANE_E2E_CLAUDE_API"); !claudeApi.isEmpty())
      s.claude.claudeApi.baseUrl = QUrl(claudeApi);
    else
      s.claude.claudeCredentials = {};
    // The lsof way of finding ports, with lsof replaced by the given stand-in
    // (a fault test makes it hang).
    if (const QString lsof = qEnvironmentVariable("ORVANE_E2E_LSOF"); !lsof.isEmpty()) {
      s.servers.scanPorts = [lsof] {
        return QtConcurrent::run(&Executors::scans(), [lsof] {
          return PortScanner::scanSync([lsof](const QString &exe, const QStringList &args) {
            return Shell::run(exe == PortScanner::lsofPath() ? lsof : exe, args);
          });
        });
      };
    }
  });
  QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::applicationWillTerminate);
  delegate.applicationDidFinishLaunching();
  FlipTimer flips(delegate.windowManager());

  // The stall probe: a precise 2 ms timer on the GUI thread. The longest gap
  // between two of its ticks, less the interval, is the longest time the
  // thread did not return to its event loop.
  QElapsedTimer sinceTick;
  qint64 longestStallNs = 0;
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  probe.setInterval(2);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const qint64 gap = sinceTick.nsecsElapsed() - 2'000'000;
    longestStallNs = std::max(longestStallNs, gap);
    sinceTick.restart();
  });
  sinceTick.start();
  probe.start();

  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QByteArray pending;
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buf[512];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) {
      input.setEnabled(false);
      return;
    }
    pending.append(buf, n);
    int eol;
    while ((eol = pending.indexOf('\n')) >= 0) {
      const QString line = QString::fromUtf8(pending.left(eol)).trimmed();
      pending.remove(0, eol + 1);
      QByteArray reply;
      if (line == u"texts") {
        QStringList texts;
        for (const auto &c : delegate.windowManager()->controllers())
          if (c->window()->rootObject())
            texts << ViewTree::texts(c->window()->rootObject(), ViewTree::Skip::hiddenOrTransparent);
        reply = "TEXTS " + QJsonDocument(QJsonArray::fromStringList(texts)).toJson(QJsonDocument::Compact);
      } else if (line.startsWith(u"item ")) {
        reply = "ITEM none";
        const QStringList words = line.mid(5).split(u' ', Qt::SkipEmptyParts);
        for (const auto &c : delegate.windowManager()->controllers()) {
          QQuickItem *root = c->window()->rootObject();
          QQuickItem *item = root ? ViewTree::firstVisibleNamed(root, words.value(0), words.value(1).toInt()) : nullptr;
          if (!item) continue;
          const QPointF topLeft = item->mapToGlobal(QPointF(0, 0));
          reply = QStringLiteral("ITEM %1 %2 %3 %4")
                      .arg(qRound(topLeft.x())).arg(qRound(topLeft.y()))
                      .arg(qRound(item->width())).arg(qRound(item->height())).toUtf8();
          break;
        }
      }
      if (line == u"flips")
        reply = "FLIPS " + QJsonDocument(flips.takeReport()).toJson(QJsonDocument::Compact);
      if (line == u"stall") {
        // The command's own turn counts up to now.
        longestStallNs = std::max(longestStallNs, sinceTick.nsecsElapsed() - 2'000'000);
        reply = "STALL " + QByteArray::number(double(longestStallNs) / 1e6, 'f', 1);
        longestStallNs = 0;
      }
      std::printf("%s\n", reply.constData());
      std::fflush(stdout);
    }
  });

  app.exec();
  return 0;
}
