#pragma once

#include <QString>
#include <optional>
#include <vector>

// Asks the kernel for its listening TCP sockets over a NETLINK_SOCK_DIAG socket:
// one dump per address family, no /proc/net text to parse.
namespace SockDiag {

struct Listener {
  quint64 inode = 0;  // the socket's inode, as in /proc/<pid>/fd links "socket:[inode]"
  int port = 0;
  QString address;  // host text as lsof -nP prints it (see lsofAddress)
};

// Every TCP socket in the LISTEN state of this network namespace, IPv4 then
// IPv6. Absent when the kernel interface is missing or a dump fails, so that
// a caller can tell "nothing listens" from "cannot tell".
std::optional<std::vector<Listener>> tcpListeners();

// How one datagram of a dump ends: more datagrams follow, the dump is done,
// the kernel has no handler for the family, or the answer cannot be trusted.
enum class Reply { more, done, unsupported, failed };
// Appends the listeners in one datagram (aligned as nlmsghdr) of the dump of
// `family` asked with sequence number `seq`.
Reply readReply(const char *data, size_t length, int family, unsigned seq, std::vector<Listener> &out);

// The host part lsof -nP prints for a local address: "*" for the wildcard of
// either family, an IPv4-mapped IPv6 address as its IPv4 text, other IPv6
// addresses without brackets. `address` holds 4 (AF_INET) or 16 (AF_INET6)
// bytes in network order.
QString lsofAddress(int family, const unsigned char *address);

}  // namespace SockDiag
