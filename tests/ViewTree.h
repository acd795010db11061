#pragma once

// Reading what a loaded QML view shows, for the view tests.
#include <QQuickItem>
#include <QStringList>

namespace ViewTree {
// The texts of the visible Text items under root, in tree order.
inline QStringList texts(QQuickItem *root) {
  QStringList out;
  for (QQuickItem *item : root->childItems()) {
    if (!item->isVisible()) continue;
    if (item->inherits("QQuickText")) {
      const QString t = item->property("text").toString();
      if (!t.isEmpty()) out << t;
    }
    out << texts(item);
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
}  // namespace ViewTree
