#include "servers/SockDiag.h"

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

class Fd {
 public:
  explicit Fd(int fd) : m_fd(fd) {}
  ~Fd() {
    if (m_fd >= 0) ::close(m_fd);
  }
  Fd(const Fd &) = delete;
  Fd &operator=(const Fd &) = delete;
  int get() const { return m_fd; }

 private:
  int m_fd;
};

enum class Dump { ok, unsupported, failed };

// One SOCK_DIAG_BY_FAMILY dump of the TCP listeners of one family, appended to
// `out`. "unsupported" when the kernel has no diag handler for the family (an
// IPv6-less kernel), which simply means no such sockets exist.
Dump dumpFamily(int fd, int family, unsigned seq, std::vector<SockDiag::Listener> &out) {
  struct {
    nlmsghdr header;
    inet_diag_req_v2 body;
  } request{};
  request.header.nlmsg_len = sizeof request;
  request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  request.header.nlmsg_seq = seq;
  request.body.sdiag_family = static_cast<__u8>(family);
  request.body.sdiag_protocol = IPPROTO_TCP;
  request.body.idiag_states = 1u << TCP_LISTEN;

  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  ssize_t sent;
  do {
    sent = ::sendto(fd, &request, sizeof request, 0, reinterpret_cast<sockaddr *>(&kernel), sizeof kernel);
  } while (sent < 0 && errno == EINTR);
  if (sent != static_cast<ssize_t>(sizeof request)) return Dump::failed;

  alignas(nlmsghdr) static thread_local char buffer[65536];
  for (;;) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Dump::failed;
    switch (SockDiag::readReply(buffer, size_t(n), family, seq, out)) {
      case SockDiag::Reply::more:
        continue;
      case SockDiag::Reply::done:
        return Dump::ok;
      case SockDiag::Reply::unsupported:
        return Dump::unsupported;
      case SockDiag::Reply::failed:
        return Dump::failed;
    }
  }
}

}  // namespace

std::optional<std::vector<SockDiag::Listener>> SockDiag::tcpListeners() {
  Fd fd(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
  if (fd.get() < 0) return std::nullopt;
  // The kernel answers at once; the time-out only guards against a dump that
  // never ends, so a scan can never hang a worker thread.
  timeval timeout{2, 0};
  ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);

  std::vector<Listener> listeners;
  if (dumpFamily(fd.get(), AF_INET, 1, listeners) != Dump::ok) return std::nullopt;
  if (dumpFamily(fd.get(), AF_INET6, 2, listeners) == Dump::failed) return std::nullopt;
  return listeners;
}

SockDiag::Reply SockDiag::readReply(const char *data, size_t length, int family, unsigned seq,
                                    std::vector<Listener> &out) {
  if (length > size_t(INT_MAX)) return Reply::failed;
  int left = static_cast<int>(length);
  for (auto *msg = reinterpret_cast<const nlmsghdr *>(data); NLMSG_OK(msg, left);
       msg = NLMSG_NEXT(msg, left)) {
    if (msg->nlmsg_seq != seq) continue;  // a late answer to an earlier request
    if (msg->nlmsg_type == NLMSG_DONE) return Reply::done;
    if (msg->nlmsg_type == NLMSG_ERROR) {
      if (msg->nlmsg_len < NLMSG_LENGTH(sizeof(nlmsgerr))) return Reply::failed;
      // A negative errno; negating it instead would overflow on INT_MIN.
      const int error = static_cast<const nlmsgerr *>(NLMSG_DATA(msg))->error;
      return family == AF_INET6 && (error == -ENOENT || error == -EAFNOSUPPORT) ? Reply::unsupported
                                                                                : Reply::failed;
    }
    if (msg->nlmsg_type != SOCK_DIAG_BY_FAMILY || msg->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
      continue;
    const auto *diag = static_cast<const inet_diag_msg *>(NLMSG_DATA(msg));
    // A listener whose file is already closed has no inode and no owner.
    if (diag->idiag_state != TCP_LISTEN || diag->idiag_inode == 0) continue;
    Listener listener;
    listener.inode = diag->idiag_inode;
    listener.port = ntohs(diag->id.idiag_sport);
    listener.address =
        lsofAddress(diag->idiag_family, reinterpret_cast<const unsigned char *>(diag->id.idiag_src));
    out.push_back(std::move(listener));
  }
  // A torn message: the dump cannot be trusted.
  return left == 0 ? Reply::more : Reply::failed;
}

QString SockDiag::lsofAddress(int family, const unsigned char *address) {
  static const unsigned char kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  if (family == AF_INET6 && std::memcmp(address, kMappedPrefix, sizeof kMappedPrefix) == 0) {
    family = AF_INET;
    address += sizeof kMappedPrefix;
  }
  const size_t size = family == AF_INET ? 4 : 16;
  static const unsigned char kZero[16] = {};
  if (std::memcmp(address, kZero, size) == 0) return QStringLiteral("*");
  char text[INET6_ADDRSTRLEN] = {};
  if (!::inet_ntop(family, address, text, sizeof text)) return {};
  return QString::fromLatin1(text);
}
