#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QString>
#include <QVariant>
#include <optional>

// The kind of a listening process, inferred from its command name.
namespace ServerKindNs {
Q_NAMESPACE
enum class ServerKind { vite, expo, next, node, python, docker, other };
Q_ENUM_NS(ServerKind)
}  // namespace ServerKindNs
using ServerKindNs::ServerKind;

namespace ServerKinds {
QString rawValue(ServerKind kind);                     // "vite" ... "other"
std::optional<ServerKind> fromRawValue(const QString &raw);
QString label(ServerKind kind);                        // "Vite" ... "Server"
QString tint(ServerKind kind);                         // palette field name: "purple" ...
QString logoId(ServerKind kind);                       // brand logo id; empty for other
QString symbol(ServerKind kind);                       // icon name drawn when no logo exists
ServerKind infer(const QString &command);              // first matching substring wins
}  // namespace ServerKinds

// One process listening on one TCP port. Plain value: equal when every field is equal.
struct DevServer {
  Q_GADGET
  QML_ANONYMOUS
  Q_PROPERTY(QString id READ id)
  Q_PROPERTY(int pid MEMBER pid)
  Q_PROPERTY(QString command MEMBER command)
  Q_PROPERTY(int port MEMBER port)
  Q_PROPERTY(QString address MEMBER address)
  Q_PROPERTY(QVariant cwd READ cwdValue)
  Q_PROPERTY(QString kind READ kindRaw)
  Q_PROPERTY(QVariant uptime READ uptimeValue)
  Q_PROPERTY(QVariant cpuPercent READ cpuValue)
  Q_PROPERTY(QVariant memMB READ memValue)
  Q_PROPERTY(QVariant projectFolder READ projectFolderValue)
  Q_PROPERTY(QVariant memLabel READ memLabelValue)

 public:
  qint32 pid = 0;
  QString command;
  int port = 0;
  QString address;
  std::optional<QString> cwd;
  ServerKind kind = ServerKind::other;
  std::optional<QString> uptime;
  std::optional<double> cpuPercent;
  std::optional<double> memMB;

  // "pid-port", e.g. "4312-5173": the identity of the record in lists.
  QString id() const;
  // Last path component of cwd (a trailing slash ignored); absent for no or empty cwd.
  std::optional<QString> projectFolder() const;
  // "1.5 GB" from 1024 MB up, else "87 MB"; absent when memMB is.
  std::optional<QString> memLabel() const;

  bool operator==(const DevServer &) const = default;

  // QML sees absent optionals as null.
  QString kindRaw() const { return ServerKinds::rawValue(kind); }
  QVariant cwdValue() const { return cwd ? QVariant(*cwd) : QVariant(); }
  QVariant uptimeValue() const { return uptime ? QVariant(*uptime) : QVariant(); }
  QVariant cpuValue() const { return cpuPercent ? QVariant(*cpuPercent) : QVariant(); }
  QVariant memValue() const { return memMB ? QVariant(*memMB) : QVariant(); }
  QVariant projectFolderValue() const;
  QVariant memLabelValue() const;
};
Q_DECLARE_METATYPE(DevServer)
