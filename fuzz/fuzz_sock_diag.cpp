// The sock_diag dump reader on made-up netlink datagrams (as recv() returns
// them, so aligned), once as the IPv4 dump and once as the IPv6 one.
#include <sys/socket.h>

#include <cstring>
#include <memory>

#include "FuzzSupport.h"
#include "servers/SockDiag.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 65536) return 0;  // more than one recv() of the scanner takes
  // A heap block of exactly the input's size, aligned like any allocation:
  // a read past the datagram is caught.
  std::unique_ptr<char[]> copy(new char[size ? size : 1]);
  std::memcpy(copy.get(), data, size);

  for (int family : {AF_INET, AF_INET6}) {
    std::vector<SockDiag::Listener> found;
    SockDiag::readReply(copy.get(), size, family, 1, found);
    for (const SockDiag::Listener &l : found) {
      Fuzz::require(l.inode != 0, "a listener has an inode");
      Fuzz::require(l.port >= 0 && l.port <= 65535, "a port is a TCP port");
    }
  }
  if (size >= 16) {
    SockDiag::lsofAddress(AF_INET, data);
    SockDiag::lsofAddress(AF_INET6, data);
  }
  return 0;
}
