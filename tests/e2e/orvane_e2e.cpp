// A test build of Orvane: the same library and launch sequence, plus a small
// command channel on stdin so end-to-end tests can read what the island shows.
//   texts        -> TEXTS ["…", …]   visible texts of every notch window, in tree order
//   item NAME    -> ITEM x y w h     global rectangle of the first visible item named NAME
//                   (ITEM none when there is none)
//   item NAME PORT -> the same, inside the row of that port (a server row)
//   flips        -> FLIPS {"expand": [ms…], "collapse": [ms…]}  from each flip of the
//                   island to that window's next frame, since the last `flips`
//   stexts       -> STEXTS [...]  visible texts of the settings window (dialogs included);
//                   [] while it is not shown
//   sitem NAME   -> ITEM x y w h  the same as item, in the settings window
//   stextitem T  -> ITEM x y w h  the first visible item of the settings window whose text is T
//   stall        -> STALL own gap why the longest event delivery as the GUI thread's own
//                   time (CPU, or wall when it blocked), the longest wall-clock gap in
//                   its event loop, and that slowest event, since the last `stall` (or
//                   the start); resets them. The first `stall` starts the probe.
//   frames       -> FRAMES {"frames": n, "cut": [...], "emptyBox": [...], "undrawn": [...],
//                   "side": [...]}  what each frame of the notch windows showed since the
//                   last `frames` (see FrameProbe.h)
//   set KEY VALUE -> SET VALUE     writes a setting (a property of the settings store,
//                   e.g. `set secondEarStyle notch`), as the settings window would
//   keepawake    -> KEEPAWAKE 0|1  toggles keep-awake by hand, as the servers tab does
//   advance SECONDS -> ADVANCED TOTAL  moves the focus timer's wall clock SECONDS ahead
//                   (TOTAL: how far ahead it now is), as if that time had passed;
//                   the timer's next tick (within a second) sees it
#include "FlipTimer.h"
#include "FrameProbe.h"
#include "StallProbe.h"
#include "app/AppDelegate.h"
#include "app/QmlModules.h"
#include "core/Executors.h"
#include "core/SettingsStore.h"
#include "core/Shell.h"
#include "shell/NotchWindowController.h"
#include "shell/NotchWindowManager.h"
#include "servers/PortScanner.h"
#include "settings/SettingsWindowController.h"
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
#include <functional>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {
// Times every outermost event delivery for the stall probe.
class TimedApplication : public QGuiApplication {
 public:
  using QGuiApplication::QGuiApplication;
  StallProbe *probe = nullptr;
  bool notify(QObject *receiver, QEvent *event) override {
    if (!probe || m_depth > 0) return QGuiApplication::notify(receiver, event);
    // Both read now: the event, and the receiver too, may be gone afterwards.
    const QEvent::Type type = event->type();
    const char *receiverClass = receiver->metaObject()->className();
    const StallProbe::Mark before = StallProbe::mark();
    ++m_depth;
    const bool done = QGuiApplication::notify(receiver, event);
    --m_depth;
    probe->delivered(receiverClass, type, before);
    return done;
  }

 private:
  int m_depth = 0;
};
}  // namespace

int main(int argc, char *argv[]) {
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  TimedApplication app(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("orvane"));
  QGuiApplication::setOrganizationName(QStringLiteral("orvane"));
  QGuiApplication::setQuitOnLastWindowClosed(false);
  QmlModules::registerAll();

  // The focus timer reads the wall clock this far ahead (the `advance`
  // command), so a test reaches a period's end without waiting for it.
  qint64 focusClockAheadMs = 0;

  // Tests never reach beyond loopback: the public-address and speed-test
  // endpoints stay empty unless a test points them at a local server.
  AppDelegate delegate([&focusClockAheadMs](NotchViewModel::Deps &s) {
    s.focus.wallClock = [&focusClockAheadMs] { return QDateTime::currentDateTimeUtc().addMSecs(focusClockAheadMs); };
    s.network.publicIPURL = QUrl::fromUserInput(qEnvironmentVariable("ORVANE_E2E_PUBLICIP_URL"));
    s.network.speedTestConfig.baseURL = QUrl::fromUserInput(qEnvironmentVariable("ORVANE_E2E_SPEEDTEST_URL"));
    // The Claude usage endpoint. Unset, the login is not read at all, so no
    // token (not even one from the desktop's keyring) is ever sent anywhere.
    if (const QString claudeApi = qEnvironmentVariable("ORVANE_E2E_CLAUDE_API"); !claudeApi.isEmpty())
      s.claude.claudeApi.baseUrl = QUrl(claudeApi);
    else
      s.claude.claudeCredentials = {};
    // GitHub: the API on loopback and the token from the test, never from
    // the desktop's keyring. Unset, no token is read and nothing is sent.
    s.git.github.baseUrl = QUrl::fromUserInput(qEnvironmentVariable("ORVANE_E2E_GITHUB_API"));
    if (const QString token = qEnvironmentVariable("ORVANE_E2E_GITHUB_TOKEN"); !token.isEmpty())
      s.git.readToken = [token] { return std::optional<QString>(token); };
    else
      s.git.readToken = {};
    // The update feed; unset, update checks are off as in any test build.
    s.settings.updates.feed = QUrl(qEnvironmentVariable("ORVANE_E2E_UPDATE_FEED"));
    // The settings window's token section reaches the keyring only when the
    // test runs a private one (tests/claude/with-keyring), never the desktop's.
    if (qEnvironmentVariable("ORVANE_E2E_KEYRING").isEmpty()) {
      s.settings.readToken = {};
      s.settings.saveToken = {};
    }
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
  FrameProbe frames(delegate.windowManager());

  // The stall probe starts with the first `stall` command (the e2e flows
  // send one once the island shows): its 2 ms timer and per-event timing
  // would otherwise weigh on the idle benchmarks, which run this build too.
  std::unique_ptr<StallProbe> stalls;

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
      // The settings window: its content item holds the page and the
      // overlay of its dialogs.
      QQuickView *settings = delegate.settingsWindow()->window();
      QQuickItem *settingsRoot = settings && settings->isVisible() ? settings->contentItem() : nullptr;
      const auto itemReply = [](QQuickItem *item) {
        if (!item) return QByteArray("ITEM none");
        const QPointF topLeft = item->mapToGlobal(QPointF(0, 0));
        return QStringLiteral("ITEM %1 %2 %3 %4")
            .arg(qRound(topLeft.x())).arg(qRound(topLeft.y()))
            .arg(qRound(item->width())).arg(qRound(item->height())).toUtf8();
      };
      if (line == u"stexts") {
        const QStringList texts =
            settingsRoot ? ViewTree::texts(settingsRoot, ViewTree::Skip::hiddenOrTransparent) : QStringList();
        reply = "STEXTS " + QJsonDocument(QJsonArray::fromStringList(texts)).toJson(QJsonDocument::Compact);
      } else if (line.startsWith(u"sitem ")) {
        reply = itemReply(settingsRoot ? ViewTree::firstVisibleNamed(settingsRoot, line.mid(6)) : nullptr);
      } else if (line.startsWith(u"stextitem ")) {
        const QString wanted = line.mid(10);
        std::function<QQuickItem *(QQuickItem *)> find = [&](QQuickItem *root) -> QQuickItem * {
          for (QQuickItem *item : root->childItems()) {
            if (!item->isVisible() || item->opacity() <= 0) continue;
            if (item->property("text").toString() == wanted) return item;
            if (QQuickItem *found = find(item)) return found;
          }
          return nullptr;
        };
        reply = itemReply(settingsRoot ? find(settingsRoot) : nullptr);
      } else if (line.startsWith(u"advance ")) {
        focusClockAheadMs += qRound64(line.mid(8).toDouble() * 1000);
        reply = "ADVANCED " + QByteArray::number(double(focusClockAheadMs) / 1000);
      }
      if (line == u"frames")
        reply = "FRAMES " + QJsonDocument(frames.takeReport()).toJson(QJsonDocument::Compact);
      if (line.startsWith(u"set ")) {
        const QStringList words = line.mid(4).split(u' ', Qt::SkipEmptyParts);
        SettingsStore::shared().setProperty(words.value(0).toUtf8().constData(), words.value(1));
        reply = "SET " + SettingsStore::shared().property(words.value(0).toUtf8().constData()).toString().toUtf8();
      }
      if (line == u"keepawake") {
        delegate.model()->toggleKeepAwake();
        reply = "KEEPAWAKE " + QByteArray::number(delegate.model()->keepAwakeManual());
      }
      if (line == u"flips")
        reply = "FLIPS " + QJsonDocument(flips.takeReport()).toJson(QJsonDocument::Compact);
      if (line == u"stall") {
        if (!stalls) {
          stalls = std::make_unique<StallProbe>();
          app.probe = stalls.get();
        }
        reply = "STALL " + stalls->takeReport();
      }
      std::printf("%s\n", reply.constData());
      std::fflush(stdout);
    }
  });

  app.exec();
  return 0;
}
