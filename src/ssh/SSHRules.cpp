/*
 * Pure helpers behind the SSH tab: they turn a host into its shown target, filter the host list,
 * pick the tab's texts and build the ssh command words. roleNames and rowValues must keep the same
 * order, because each row's values line up with the role names by position.
 */
#include "ssh/SSHRules.h"

QString SSHRules::target(const SSHHost &host) {
  if (!host.hostName) return {};
  return host.user ? *host.user + u'@' + *host.hostName : *host.hostName;
}

QList<SSHHost> SSHRules::filtered(const QList<SSHHost> &hosts, const QString &filter) {
  if (filter.isEmpty()) return hosts;
  QList<SSHHost> kept;
  // A host without a host name can match only by its alias; with one, the filter is tested against
  // the full user@host text.
  for (const SSHHost &h : hosts)
    if (h.alias.contains(filter, Qt::CaseInsensitive) || (h.hostName && target(h).contains(filter, Qt::CaseInsensitive)))
      kept.append(h);
  return kept;
}

// For example, 4 hosts with an empty filter hide the search field, while 4 hosts with the filter
// "w" show it.
bool SSHRules::searchVisible(int hostCount, const QString &filter) { return hostCount >= 5 || !filter.isEmpty(); }

QString SSHRules::emptyText() { return QStringLiteral("No SSH hosts \u2014 add them to ~/.ssh/config"); }

QString SSHRules::noMatchText(const QString &filter) {
  return QStringLiteral("No hosts match \u201C") + filter + QStringLiteral("\u201D.");
}

QString SSHRules::rowTooltip(const SSHHost &host) { return QStringLiteral("ssh ") + host.alias; }

QStringList SSHRules::command(const QString &alias) {
  QStringList words{QStringLiteral("ssh")};
  // For example, the alias "-x" gives the words ssh, --, -x.
  if (alias.startsWith(u'-')) words.append(QStringLiteral("--"));
  words.append(alias);
  return words;
}

QString SSHRules::configPath(const QString &home) { return home + QStringLiteral("/.ssh/config"); }

QList<QByteArray> SSHRules::roleNames() { return {"alias", "target", "tooltip"}; }

QList<QVariant> SSHRules::rowValues(const SSHHost &host) { return {host.alias, target(host), rowTooltip(host)}; }
