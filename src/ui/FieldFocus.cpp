#include "ui/FieldFocus.h"

#include <QQuickItem>
#include <QQuickWindow>

void FieldFocus::activateWindowLater(QQuickItem *item) {
  if (!item) return;
  // The item is the call's context: Qt drops the call if it is destroyed first.
  QMetaObject::invokeMethod(
      item,
      [item] {
        if (QQuickWindow *window = item->window()) window->requestActivate();
      },
      Qt::QueuedConnection);
}
