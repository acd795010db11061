#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

// One name of a Host line of the SSH client configuration, with the host name
// and user of its block. Identified by its alias.
struct SSHHost {
  Q_GADGET
  QML_ANONYMOUS
  Q_PROPERTY(QString alias MEMBER alias)
  Q_PROPERTY(QVariant hostName READ hostNameValue)
  Q_PROPERTY(QVariant user READ userValue)
 public:
  QString alias;
  std::optional<QString> hostName;
  std::optional<QString> user;

  QVariant hostNameValue() const { return hostName ? QVariant(*hostName) : QVariant(); }
  QVariant userValue() const { return user ? QVariant(*user) : QVariant(); }
  bool operator==(const SSHHost &) const = default;
};
Q_DECLARE_METATYPE(SSHHost)
