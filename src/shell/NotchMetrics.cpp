/*
 * Works out the camera housing and which displays get a panel. measure turns an inset and side
 * areas into metrics. asahiNotchHeight reads the notch height from the kernel command line and the
 * device tree under a given root. screensToShow picks display indices by mode.
 */
#include "shell/NotchMetrics.h"

#include <QDirIterator>
#include <QFile>
#include <QtEndian>

NotchMetrics NotchMetrics::measure(double topInset, double frameWidth, std::optional<double> leftArea,
                                   std::optional<double> rightArea) {
  NotchMetrics m;
  m.hasPhysicalNotch = topInset > 0;
  m.height = topInset > 0 ? topInset : 32;
  if (leftArea && rightArea) {
    double w = frameWidth - *leftArea - *rightArea;
    // A gap of 60 or less falls back to 200. For example, frame 1512 with areas 650 and 650 gives
    // 212, while areas 700 and 780 leave 32 and give 200.
    m.width = w > 60 ? w : 200;
  }
  return m;
}

std::optional<double> asahiNotchHeight(const QString &root, double devicePixelRatio) {
  QFile cmdline(root + "/proc/cmdline");
  if (!cmdline.open(QIODevice::ReadOnly)) return std::nullopt;
  const QList<QByteArray> args = cmdline.readAll().simplified().split(' ');
  if (!args.contains("appledrm.show_notch=1")) return std::nullopt;

  // The property sits on the display's framebuffer node under /chosen; search
  // the device tree rather than hard-coding the node name, which varies by model.
  QDirIterator it(root + "/proc/device-tree", {"apple,notch-height"}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile f(it.next());
    if (!f.open(QIODevice::ReadOnly)) continue;
    const QByteArray cell = f.read(4);
    if (cell.size() != 4) continue;
    const quint32 pixels = qFromBigEndian<quint32>(cell.constData());  // device-tree cells are big-endian
    // A zero cell is skipped, and the search goes on to other matching files.
    if (pixels == 0) continue;
    // Device pixels become logical ones: for example, 74 at ratio 2 gives 37. A ratio of 0 or
    // below counts as 1.
    return pixels / (devicePixelRatio > 0 ? devicePixelRatio : 1);
  }
  return std::nullopt;
}

bool isBuiltinConnector(const QString &name) {
  return name.startsWith("eDP") || name.startsWith("LVDS") || name.startsWith("DSI");
}

QList<int> screensToShow(const QList<ScreenInfo> &screens, int primaryIndex, DisplayChoice mode) {
  QList<int> chosen;
  if (screens.isEmpty()) return chosen;
  if (mode == DisplayChoice::all) {
    for (int i = 0; i < screens.size(); ++i) chosen.append(i);
    return chosen;
  }
  // Only the first display with an inset is returned, even when more have one.
  for (int i = 0; i < screens.size(); ++i)
    if (screens[i].topInset > 0) return {i};
  if (primaryIndex >= 0 && primaryIndex < screens.size()) return {primaryIndex};
  return {0};
}
