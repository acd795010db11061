// The /proc/<pid> readers of the kernel scan on made-up file contents: stat,
// statm and uptime, the figures made from them, and the escaping of command
// names and folders (which any local process chooses freely).
#include <locale.h>

#include "FuzzSupport.h"
#include "servers/PortScanner.h"
#include "servers/ProcStat.h"

namespace {
const locale_t kUtf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
const locale_t kC = newlocale(LC_CTYPE_MASK, "C", locale_t(0));
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArrayView text(reinterpret_cast<const char *>(data), qsizetype(size));
  const std::optional<ProcStat::Stat> stat = ProcStat::parseStat(text);
  const std::optional<quint64> rss = ProcStat::parseStatmRssKiB(text);
  const std::optional<double> uptime = ProcStat::parseUptime(text);
  if (stat) Fuzz::require(stat->comm.size() < text.size(), "the name lies inside the file");
  if (uptime) Fuzz::require(*uptime >= 0, "uptime is not negative");

  const quint64 start = stat ? stat->startTicks : 0;
  const quint64 cpu = stat ? stat->cpuTicks : 0;
  for (long hz : {100L, 250L, 1000L}) {
    const double elapsed = ProcStat::elapsedSeconds(uptime.value_or(0), start, hz);
    Fuzz::require(elapsed >= 0, "elapsed time is not negative");
    Fuzz::require(ProcStat::psCpuPercent(cpu, elapsed, hz) >= 0, "CPU use is not negative");
    if (elapsed < 9.2e18) PortScanner::formatUptime(qint64(elapsed));
  }
  if (rss) (void)(double(*rss) / 1024);

  for (locale_t ctype : {kUtf8, kC}) {
    ProcStat::lsofText(text, ctype);
    if (stat) ProcStat::lsofText(stat->comm, ctype);
  }
  return 0;
}
