#pragma once

#include "ssh/SSHHost.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// What the SSH tab shows and runs.
namespace SSHRules {
// "user@host", or the host name alone without a user; empty without a host name.
QString target(const SSHHost &host);
// The hosts whose alias, or target when there is a host name, contains the
// filter case-insensitively; all of them for an empty filter.
QList<SSHHost> filtered(const QList<SSHHost> &hosts, const QString &filter);
bool searchVisible(int hostCount, const QString &filter);
QString emptyText();
QString noMatchText(const QString &filter);
QString rowTooltip(const SSHHost &host);  // "ssh web"
// "ssh <alias>" as words; an alias that begins with "-" comes after "--", so
// ssh never reads it as an option.
QStringList command(const QString &alias);
// <home>/.ssh/config
QString configPath(const QString &home);

QList<QByteArray> roleNames();
QList<QVariant> rowValues(const SSHHost &host);
}  // namespace SSHRules

// The tab's texts for QML.
class SSHTabFormat : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
  Q_PROPERTY(QString configTooltip READ configTooltip CONSTANT)
 public:
  static QString emptyText() { return SSHRules::emptyText(); }
  static QString configTooltip() { return QStringLiteral("Open ~/.ssh/config in your editor"); }
  Q_INVOKABLE static QString noMatchText(const QString &filter) { return SSHRules::noMatchText(filter); }
};
