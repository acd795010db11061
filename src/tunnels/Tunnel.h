#pragma once

#include <QMetaType>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QString>
#include <QVariant>
#include <optional>

// One public tunnel as the local ngrok agent reports it. Plain value: equal
// when every field is equal; identified in lists by its public URL.
struct Tunnel {
  Q_GADGET
  QML_ANONYMOUS
  Q_PROPERTY(QString id READ id)
  Q_PROPERTY(QString publicURL MEMBER publicURL)
  Q_PROPERTY(QString localAddr MEMBER localAddr)
  Q_PROPERTY(QString provider MEMBER provider)
  Q_PROPERTY(QVariant localPort READ localPortValue)

 public:
  QString publicURL;  // https or http, as the agent has it
  QString localAddr;  // what the tunnel forwards to, usually "http://localhost:3000"
  QString provider = QStringLiteral("ngrok");

  QString id() const { return publicURL; }
  // The local port in decimal: the port of localAddr read as a URL, else the
  // digits after the first ":" followed by digits; absent for a bare "3000".
  std::optional<QString> localPort() const;
  QVariant localPortValue() const;

  bool operator==(const Tunnel &) const = default;
};
Q_DECLARE_METATYPE(Tunnel)
