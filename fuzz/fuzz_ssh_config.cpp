// SSH client configurations as the SSH tab reads them.
#include "FuzzSupport.h"
#include "ssh/SSHConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // No home: Include lines read no file.
  for (const SSHHost &host : SSHConfig::parse(QString::fromUtf8(Fuzz::bytes(data, size)))) {
    Fuzz::require(!host.alias.isEmpty(), "a host has a name");
    Fuzz::require(!host.alias.contains(u'*') && !host.alias.contains(u'?'), "a pattern is no host");
    Fuzz::require(!host.alias.contains(u' ') && !host.alias.contains(u'='), "an alias is one word");
  }
  return 0;
}
