/*
 * Reads a process's figures from /proc the way ps and lsof would report them: name, CPU and start
 * ticks from stat, resident memory from statm, the working directory link and the system uptime.
 * Each read function fills a fixed stack buffer with a single read and hands the bytes to a parse
 * function, which takes the text alone. The tick, percent and escaping helpers then turn those raw
 * values into the figures and command text shown beside each server. Clock rate, page size and the
 * environment's character locale are looked up once and cached in statics.
 */
#include "servers/ProcStat.h"

#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>

namespace {

// AT_FDCWD makes a relative path resolve from the working directory, so callers pass absolute
// /proc paths.
ssize_t readFile(const char *path, char *buffer, size_t capacity) {
  return ProcStat::readAt(AT_FDCWD, path, buffer, capacity);
}

// Unsigned decimal at *p, which moves past it; false when there is no digit.
bool parseNumber(const char *&p, const char *end, quint64 &value) {
  // value is reset even when no digit follows, so a failed parse leaves 0 rather than the caller's
  // old value.
  const char *start = p;
  value = 0;
  while (p < end && *p >= '0' && *p <= '9') value = value * 10 + quint64(*p++ - '0');
  return p != start;
}

void skipBlanks(const char *&p, const char *end) {
  while (p < end && *p == ' ') ++p;
}

}  // namespace

ssize_t ProcStat::readAt(int dirFd, const char *name, char *buffer, size_t capacity) {
  // One read, not a loop: a file longer than capacity comes back cut at capacity. Returns the byte
  // count, 0 for an empty file, -1 when open or read fails.
  const int fd = ::openat(dirFd, name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  ssize_t n;
  do {
    n = ::read(fd, buffer, capacity);
  } while (n < 0 && errno == EINTR);
  ::close(fd);
  return n;
}

std::optional<ProcStat::Stat> ProcStat::readStat(qint32 pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
  char buffer[4096];
  const ssize_t n = readFile(path, buffer, sizeof buffer);
  // A vanished process fails the open, so it comes back as nullopt like an empty file.
  if (n <= 0) return std::nullopt;
  return parseStat(QByteArrayView(buffer, n));
}

std::optional<ProcStat::Stat> ProcStat::parseStat(QByteArrayView text) {
  const char *buffer = text.data();
  const qsizetype n = text.size();
  if (n <= 0) return std::nullopt;
  const char *end = buffer + n;
  // The name may hold any byte, parentheses and blanks included; the kernel
  // puts it between the first "(" and the last ")".
  const char *open = static_cast<const char *>(std::memchr(buffer, '(', n));
  // First "(" and last ")": for "12 (a) b) S 1 ..." the name is "a) b" and the fields resume after
  // the final ")".
  const char *close = static_cast<const char *>(memrchr(buffer, ')', n));
  // close < open means no ")" follows the name's start, so the text is not a stat line.
  if (!open || !close || close < open) return std::nullopt;
  Stat stat;
  stat.comm = QByteArray(open + 1, close - open - 1);

  // Fields after the name, numbered as in proc(5): 3 state ... 14 utime,
  // 15 stime ... 22 starttime.
  const char *p = close + 1;
  quint64 utime = 0, stime = 0, start = 0;
  for (int field = 3; field <= 22; ++field) {
    skipBlanks(p, end);
    // Field 3 is the state letter, not a number, so it is skipped as one word.
    if (field == 3) {
      while (p < end && *p != ' ') ++p;
      continue;
    }
    if (p < end && *p == '-') ++p;  // a few fields are signed; none we keep
    quint64 value = 0;
    // Every field from 4 to 22 must parse, so a stat cut short before starttime is rejected whole.
    if (!parseNumber(p, end, value)) return std::nullopt;
    if (field == 14) utime = value;
    if (field == 15) stime = value;
    if (field == 22) start = value;
  }
  // Only the process's own user and system time; fields 16 and 17, for waited-for children, are
  // not added.
  stat.cpuTicks = utime + stime;
  stat.startTicks = start;
  return stat;
}

std::optional<quint64> ProcStat::readRssKiB(qint32 pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/statm", pid);
  char buffer[256];
  const ssize_t n = readFile(path, buffer, sizeof buffer);
  if (n <= 0) return std::nullopt;
  return parseStatmRssKiB(QByteArrayView(buffer, n));
}

std::optional<quint64> ProcStat::parseStatmRssKiB(QByteArrayView text) {
  // stat's own rss field is the kernel's cheap approximation and can lag by
  // hundreds of KiB; statm and status (which ps reads) give the exact sum.
  const char *p = text.data();
  const char *end = p + text.size();
  quint64 size = 0, resident = 0;
  if (!parseNumber(p, end, size)) return std::nullopt;
  skipBlanks(p, end);
  if (!parseNumber(p, end, resident)) return std::nullopt;
  // The second statm field counts resident pages; 2500 pages at 4 KiB each give 10000 KiB.
  return resident * quint64(pageSizeKiB());
}

std::optional<QByteArray> ProcStat::readCwd(qint32 pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/cwd", pid);
  char target[PATH_MAX + 16];
  // readlink writes no terminator, so the returned length sizes the array.
  const ssize_t n = ::readlink(path, target, sizeof target);
  if (n <= 0) return std::nullopt;
  return QByteArray(target, n);
}

std::optional<double> ProcStat::readUptime() {
  char buffer[128];
  const ssize_t n = readFile("/proc/uptime", buffer, sizeof buffer);
  if (n <= 0) return std::nullopt;
  return parseUptime(QByteArrayView(buffer, n));
}

std::optional<double> ProcStat::parseUptime(QByteArrayView text) {
  // By hand, not strtod: the decimal point of strtod follows LC_NUMERIC,
  // which the application sets from the user's locale.
  const char *p = text.data();
  const char *end = p + text.size();
  quint64 whole = 0;
  if (!parseNumber(p, end, whole)) return std::nullopt;
  double seconds = double(whole);
  // "1234.56" adds 0.5 then 0.06 to 1234, each digit at a tenth of the previous scale.
  if (p < end && *p == '.') {
    double scale = 0.1;
    for (++p; p < end && *p >= '0' && *p <= '9'; ++p, scale /= 10) seconds += (*p - '0') * scale;
  }
  return seconds;
}

long ProcStat::clockTicksPerSecond() {
  static const long hz = [] {
    const long v = ::sysconf(_SC_CLK_TCK);
    // 100 stands in only when sysconf reports no valid rate.
    return v > 0 ? v : 100;
  }();
  return hz;
}

long ProcStat::pageSizeKiB() {
  static const long kib = [] {
    const long v = ::sysconf(_SC_PAGESIZE);
    // A failed or sub-KiB page size falls back to 4 KiB.
    return v >= 1024 ? v / 1024 : 4;
  }();
  return kib;
}

double ProcStat::elapsedSeconds(double uptime, quint64 startTicks, long hz) {
  // starttime counts ticks since boot: 50000 ticks at 100 Hz started at 500 s, so an uptime of
  // 1000 gives 500 s elapsed; clock skew clamps to 0.
  const double started = double(startTicks) / double(hz);
  return uptime > started ? uptime - started : 0;
}

double ProcStat::psCpuPercent(quint64 cpuTicks, double elapsed, long hz) {
  if (elapsed <= 0) return 0;
  // Integer milliseconds of CPU first, then the division by the real-valued
  // elapsed time, truncated: the figure ps prints.
  const double tenths = double(cpuTicks * 1000 / quint64(hz)) / elapsed;
  // The cap keeps the conversion to an integer within range for huge or infinite quotients.
  const quint64 t = tenths >= 1e15 ? quint64(1e15) : quint64(tenths);
  // From 100 percent up only whole percents are kept: 1234 tenths becomes 123.
  return t > 999 ? double(t / 10) : double(t) / 10.0;
}

QString ProcStat::lsofText(QByteArrayView bytes, locale_t ctype) {
  // Multibyte characters are kept only when the locale's codeset is UTF-8; otherwise every byte
  // from 0x80 is written as hex.
  const bool utf8 = ctype && std::strcmp(nl_langinfo_l(CODESET, ctype), "UTF-8") == 0;
  QByteArray out;
  out.reserve(bytes.size());
  auto hex = [&out](unsigned char c) {
    char text[5];
    std::snprintf(text, sizeof text, "\\x%02x", c);
    out.append(text, 4);
  };
  for (qsizetype i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x80) {
      size_t length = size_t(-1);
      wchar_t wc = 0;
      if (utf8) {
        mbstate_t state{};
        // mbrtowc reads the calling thread's locale, so the given one is set for this call and the
        // previous one restored.
        const locale_t previous = uselocale(ctype);
        length = std::mbrtowc(&wc, bytes.data() + i, size_t(bytes.size() - i), &state);
        uselocale(previous);
      }
      // -1 is an invalid sequence, -2 one cut off at the end, 0 a null character.
      if (length == size_t(-1) || length == size_t(-2) || length == 0) {
        hex(c);  // not a character of the locale: this one byte
        ++i;
      } else if (iswprint_l(wint_t(wc), ctype)) {
        out.append(bytes.data() + i, qsizetype(length));
        i += qsizetype(length);
      } else {
        for (size_t k = 0; k < length; ++k) hex(static_cast<unsigned char>(bytes[i + qsizetype(k)]));
        i += qsizetype(length);
      }
      continue;
    }
    ++i;
    switch (c) {
      case '\\':
        out.append("\\\\");
        continue;
      case '\b':
        out.append("\\b");
        continue;
      case '\f':
        out.append("\\f");
        continue;
      case '\n':
        out.append("\\n");
        continue;
      case '\r':
        out.append("\\r");
        continue;
      case '\t':
        out.append("\\t");
        continue;
      default:
        break;
    }
    // Other control bytes use caret form: 0x01 becomes "^A".
    if (c < 0x20) {
      out.append('^');
      out.append(char(c + 0x40));
    } else if (c == 0x7f) {
      hex(c);
    } else {
      out.append(char(c));
    }
  }
  return QString::fromUtf8(out);
}

locale_t ProcStat::environmentCtype() {
  static const locale_t ctype = [] {
    // An empty name takes LC_CTYPE from the environment variables; "C" backs it up if that fails.
    // The object is created once and kept.
    locale_t l = newlocale(LC_CTYPE_MASK, "", locale_t(0));
    return l ? l : newlocale(LC_CTYPE_MASK, "C", locale_t(0));
  }();
  return ctype;
}
