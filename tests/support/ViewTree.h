#pragma once

// Reading what a loaded QML view shows: the view tests and the end-to-end
// build's command channel walk the item tree the same way, in tree order.
#include <QQuickItem>
#include <QStringList>

namespace ViewTree {
// Which texts count as shown. The view tests go by `visible` alone; the
// end-to-end build also leaves out items faded to nothing, which the window
// draws no pixel of while their fade keeps them visible.
enum class Skip { hidden, hiddenOrTransparent };

// The texts of the visible Text items under root, in tree order.
inline QStringList texts(QQuickItem *root, Skip skip = Skip::hidden) {
  QStringList out;
  for (QQuickItem *item : root->childItems()) {
    if (!item->isVisible()) continue;
    if (skip == Skip::hiddenOrTransparent && item->opacity() <= 0) continue;
    // An item that draws one text in pieces (TabularText, a cell per digit)
    // gives the whole of it as `shownText`.
    if (const QVariant whole = item->property("shownText"); whole.isValid()) {
      if (!whole.toString().isEmpty()) out << whole.toString();
      continue;
    }
    if (item->inherits("QQuickText")) {
      const QString t = item->property("text").toString();
      if (!t.isEmpty()) out << t;
    }
    out << texts(item, skip);
  }
  return out;
}

// The visible items under root with this objectName, in tree order.
inline QList<QQuickItem *> visibleNamed(QQuickItem *root, const QString &name) {
  QList<QQuickItem *> out;
  for (QQuickItem *item : root->childItems()) {
    if (!item->isVisible()) continue;
    if (item->objectName() == name) out << item;
    out << visibleNamed(item, name);
  }
  return out;
}

namespace detail {
inline QQuickItem *firstVisibleNamed(QQuickItem *root, const QString &name, int port, bool inRow) {
  for (QQuickItem *item : root->childItems()) {
    if (!item->isVisible()) continue;
    const QVariant rowPort = item->property("port");
    const bool inside = inRow || (port && rowPort.isValid() && rowPort.toInt() == port);
    if (item->objectName() == name && (!port || inside)) return item;
    if (QQuickItem *found = firstVisibleNamed(item, name, port, inside)) return found;
  }
  return nullptr;
}
}  // namespace detail

// The first visible item under root with this objectName (as visibleNamed's
// first). With a port, only one inside a server row of that port: the item
// itself or an ancestor below root has a `port` property equal to it.
inline QQuickItem *firstVisibleNamed(QQuickItem *root, const QString &name, int port = 0) {
  return detail::firstVisibleNamed(root, name, port, false);
}
}  // namespace ViewTree
