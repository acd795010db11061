#pragma once

#include <locale.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <sys/types.h>

// Readers of /proc/<pid> for the port scanner, and the arithmetic that turns
// their raw numbers into the figures lsof and ps print, so that both scanners
// show the same text for the same process.
namespace ProcStat {

// Reads a small file in one go, `name` taken below the open folder `dirFd`
// (AT_FDCWD: as given); the length read, or -1.
ssize_t readAt(int dirFd, const char *name, char *buffer, size_t capacity);

// The fields of /proc/<pid>/stat the scanner needs.
struct Stat {
  QByteArray comm;         // the kernel's command name (at most 15 bytes), raw
  quint64 cpuTicks = 0;    // utime + stime, clock ticks
  quint64 startTicks = 0;  // start time after boot, clock ticks
};

std::optional<Stat> readStat(qint32 pid);
// Resident set in KiB (statm's resident pages; the same figure as VmRSS and ps rss).
std::optional<quint64> readRssKiB(qint32 pid);
// The target of /proc/<pid>/cwd, raw (it ends in " (deleted)" for a removed folder).
std::optional<QByteArray> readCwd(qint32 pid);
// Seconds since boot (the first figure of /proc/uptime).
std::optional<double> readUptime();

// The readers' parsers, on the bytes of stat, statm and uptime.
std::optional<Stat> parseStat(QByteArrayView text);
std::optional<quint64> parseStatmRssKiB(QByteArrayView text);
std::optional<double> parseUptime(QByteArrayView text);

long clockTicksPerSecond();
long pageSizeKiB();

// Elapsed seconds since the process started, as ps etime/etimes computes it.
double elapsedSeconds(double uptime, quint64 startTicks, long hz);
// ps pcpu: whole CPU time over elapsed time, truncated to tenths of a percent,
// and printed without the tenth from 100% up ("123", not "123.4").
double psCpuPercent(quint64 cpuTicks, double elapsed, long hz);

// Bytes as lsof prints a command or file name: printable characters of the
// locale as they are, a backslash doubled, \b \f \n \r \t, other control
// characters as ^X, everything else as \xNN per byte.
QString lsofText(QByteArrayView bytes, locale_t ctype);
// The character type locale lsof takes from the environment (LC_ALL,
// LC_CTYPE, LANG); the C locale when none is usable.
locale_t environmentCtype();

}  // namespace ProcStat
