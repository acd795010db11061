#include "network/NetworkInfo.h"

#include <QFile>
#include <QSet>
#include <algorithm>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

// Ethernet (eth0, enp3s0, eno1) and Wi-Fi (wlan0, wlp2s0) under the kernel's
// and systemd's naming schemes.
bool isPhysicalName(const QString &name) {
  return name.startsWith(QLatin1String("en")) || name.startsWith(QLatin1String("eth")) ||
         name.startsWith(QLatin1String("wl"));
}

int rankOf(const QString &name, const QString &defaultRouteInterface) {
  if (!defaultRouteInterface.isEmpty() && name == defaultRouteInterface) return 0;
  return isPhysicalName(name) ? 1 : 99;
}

// Numeric text of an IPv4 address, or the empty string.
QString numericHost(const sockaddr *addr) {
  char host[NI_MAXHOST];
  if (getnameinfo(addr, sizeof(sockaddr_in), host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0)
    return {};
  return QString::fromLatin1(host);
}

bool isUpIPv4(const ifaddrs *entry) {
  return entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET && (entry->ifa_flags & IFF_UP) &&
         !(entry->ifa_flags & IFF_LOOPBACK);
}

}  // namespace

QList<NetworkInterface> NetworkInfo::allInterfaces() {
  ifaddrs *list = nullptr;
  if (getifaddrs(&list) != 0) return {};
  QList<NetworkInterface> found;
  QSet<QString> seen;
  for (const ifaddrs *entry = list; entry; entry = entry->ifa_next) {
    if (!isUpIPv4(entry)) continue;
    const QString ip = numericHost(entry->ifa_addr);
    if (ip.isEmpty()) continue;
    const QString name = QString::fromLocal8Bit(entry->ifa_name);
    // An interface with several IPv4 addresses keeps the one the kernel lists
    // first, its primary address.
    if (seen.contains(name)) continue;
    seen.insert(name);
    found.append({name, ip});
  }
  freeifaddrs(list);
  return rank(std::move(found), defaultRouteInterface());
}

QList<NetworkInterface> NetworkInfo::rank(QList<NetworkInterface> found,
                                          const QString &defaultRouteInterface) {
  std::stable_sort(found.begin(), found.end(),
                   [&](const NetworkInterface &a, const NetworkInterface &b) {
                     const int ra = rankOf(a.name, defaultRouteInterface);
                     const int rb = rankOf(b.name, defaultRouteInterface);
                     return ra != rb ? ra < rb : a.name < b.name;
                   });
  return found;
}

QString NetworkInfo::defaultRouteInterface(const QString &routeFile) {
  // Columns: Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT.
  enum { Iface = 0, Destination = 1, Metric = 6, Mask = 7 };
  QFile file(routeFile);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  const QString table = QString::fromLatin1(file.readAll());

  QString best;
  qint64 bestMetric = 0;
  for (const QString &line : table.split(u'\n', Qt::SkipEmptyParts)) {
    const QStringList cols = line.simplified().split(u' ');
    if (cols.size() <= Mask) continue;
    // Only 0.0.0.0/0 is the default route. A VPN that steers all traffic with
    // 0.0.0.0/1 plus 128.0.0.0/1 also has destination 0 but a non-zero mask,
    // and its tunnel is not the address the local network reaches us at.
    if (cols[Destination] != QLatin1String("00000000") || cols[Mask] != QLatin1String("00000000"))
      continue;
    bool ok = false;
    const qint64 metric = cols[Metric].toLongLong(&ok);
    if (!ok) continue;
    // Strictly lower: for equal metrics the earlier line wins.
    if (best.isEmpty() || metric < bestMetric) {
      best = cols[Iface];
      bestMetric = metric;
    }
  }
  return best;
}
