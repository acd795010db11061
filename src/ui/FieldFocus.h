#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;
// moc needs the whole type for the invokable's argument.
Q_MOC_INCLUDE(<QQuickItem>)

// The notch windows are not activated by a click, so a text field that takes
// the focus asks for its window's activation itself, or the keys would keep
// going to the window that had them.
class FieldFocus : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  // Queued, so the focus change in progress completes first; an item or window
  // gone by then is skipped.
  Q_INVOKABLE static void activateWindowLater(QQuickItem *item);
};
