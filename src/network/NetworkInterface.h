#pragma once

#include <QMetaType>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QString>

// One active interface with its first IPv4 address. Identified by its name in
// lists; equal when both fields are.
struct NetworkInterface {
  Q_GADGET
  QML_ANONYMOUS
  Q_PROPERTY(QString id READ id)
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString ip MEMBER ip)

 public:
  QString name;  // e.g. wlp2s0
  QString ip;    // dotted decimal

  QString id() const { return name; }
  bool operator==(const NetworkInterface &) const = default;
};
Q_DECLARE_METATYPE(NetworkInterface)
