// /proc/net/route, read for the default route's interface.
#include "FuzzSupport.h"
#include "network/NetworkInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // Built once per process; each input then overwrites this one file, and the route reader is
  // handed the path rather than the bytes.
  static const QString path = Fuzz::scratchDir() + QStringLiteral("/route");
  Fuzz::writeFile(path, data, size);

  const QString name = NetworkInfo::defaultRouteInterface(path);
  Fuzz::require(!name.contains(u' ') && !name.contains(u'\n'), "an interface name is one word");
  return 0;
}
