/*
 * Formats time distances for the tab and parses timestamps written as YYYY-MM-DDTHH:MM:SS, with an
 * optional fraction, followed by Z or a ±HH:MM offset. The formatting helpers compare a date
 * against a "now" that the caller passes in. The parser validates each field by hand, converts the
 * calendar date to a day count, and applies the offset to produce UTC milliseconds.
 */
#include "claude/ClaudeTime.h"

namespace ClaudeTime {

QString ago(const QDateTime &date, const QDateTime &now) {
  const qint64 elapsedMs = date.msecsTo(now);
  // A date less than a minute old counts as "just now", and so does a date in the future, since
  // its elapsed time is negative.
  if (elapsedMs < 60'000) return QStringLiteral("just now");
  const qint64 s = elapsedMs / 1000;
  const qint64 m = s / 60;
  if (s < 3600) return QStringLiteral("%1m ago").arg(m);
  if (m >= 1440) return QStringLiteral("%1d ago").arg(m / 1440);
  return QStringLiteral("%1h ago").arg(m / 60);
}

QString resetIn(const QDateTime &date, const QDateTime &now) {
  const qint64 untilMs = now.msecsTo(date);
  // For example, 5400 s ahead gives h=1 and mm=30, so "1h 30m", while 90000 s gives h=25, so "1d
  // 1h".
  if (untilMs <= 0) return QStringLiteral("now");
  const qint64 s = untilMs / 1000;
  const qint64 h = s / 3600;
  const qint64 mm = (s - h * 3600) / 60;
  if (s < 3600) return QStringLiteral("%1m").arg(mm);
  if (s < 86400) return QStringLiteral("%1h %2m").arg(h).arg(mm);
  return QStringLiteral("%1d %2h").arg(h / 24).arg(h % 24);
}

QString clock(const QDateTime &date, const QDateTime &now) {
  // Returns hours and minutes left as HH:MM, clamped at 00:00 once the date has passed. The hours
  // field simply grows past two digits when needed.
  const qint64 s = std::max<qint64>(0, now.msecsTo(date) / 1000);
  return QString::asprintf("%02lld:%02lld", static_cast<long long>(s / 3600),
                           static_cast<long long>((s % 3600) / 60));
}

namespace {

// Days from 1970-01-01 to a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr qint64 daysFromCivil(qint64 y, unsigned m, unsigned d) {
  // Counting years from March puts the leap day at the end of the year. As a check, 1970-01-01
  // gives y=1969, era=4, yoe=369, doy=306 and doe=135080, and 4·146097+135080−719468 comes out to
  // 0.
  y -= m <= 2;
  const qint64 era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + qint64(doe) - 719468;
}

constexpr unsigned daysInMonth(qint64 y, unsigned m) {
  constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : days[m - 1];
}

// Reads exactly `n` decimal digits at `pos`; false on anything else.
bool digits(std::string_view t, size_t pos, size_t n, unsigned &out) {
  if (pos + n > t.size()) return false;
  out = 0;
  for (size_t i = pos; i < pos + n; ++i) {
    const unsigned char c = static_cast<unsigned char>(t[i]);
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return true;
}

}  // namespace

std::optional<qint64> parseInternetDateMs(std::string_view t, Fraction fraction) {
  unsigned year, month, day, hour, minute, second;
  // YYYY-MM-DDTHH:MM:SS is 19 fixed bytes.
  if (t.size() < 20 || !digits(t, 0, 4, year) || t[4] != '-' || !digits(t, 5, 2, month) || t[7] != '-' ||
      !digits(t, 8, 2, day) || t[10] != 'T' || !digits(t, 11, 2, hour) || t[13] != ':' ||
      !digits(t, 14, 2, minute) || t[16] != ':' || !digits(t, 17, 2, second))
    return std::nullopt;
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 ||
      second > 59)
    return std::nullopt;

  size_t pos = 19;
  unsigned millis = 0;
  if (t[pos] == '.') {
    ++pos;
    const size_t start = pos;
    unsigned scale = 100;
    // The scale drops 100, 10, 1, 0, so digits beyond the third add nothing: ".1239" reads as 123
    // ms.
    while (pos < t.size() && t[pos] >= '0' && t[pos] <= '9') {
      millis += unsigned(t[pos] - '0') * scale;
      scale /= 10;
      ++pos;
    }
    if (pos == start) return std::nullopt;  // a dot needs digits
  } else if (fraction == Fraction::required) {
    return std::nullopt;
  }

  qint64 offsetMinutes = 0;
  if (pos >= t.size()) return std::nullopt;
  if (t[pos] == 'Z') {
    ++pos;
  } else if (t[pos] == '+' || t[pos] == '-') {
    unsigned oh, om;
    // Each digits call checks its own bounds, and the explicit check guards the read of the colon.
    if (!digits(t, pos + 1, 2, oh) || pos + 3 >= t.size() || t[pos + 3] != ':' ||
        !digits(t, pos + 4, 2, om) || oh > 23 || om > 59)
      return std::nullopt;
    offsetMinutes = qint64(oh) * 60 + om;
    if (t[pos] == '-') offsetMinutes = -offsetMinutes;
    pos += 6;
  } else {
    return std::nullopt;
  }
  // Any trailing text after the zone makes the whole string invalid.
  if (pos != t.size()) return std::nullopt;

  const qint64 days = daysFromCivil(year, month, day);
  // The offset is subtracted to get UTC: T00:00:00+02:00 yields −7200 s from that day's start.
  const qint64 seconds =
      days * 86400 + qint64(hour) * 3600 + qint64(minute) * 60 + second - offsetMinutes * 60;
  return seconds * 1000 + millis;
}

std::optional<QDateTime> parseInternetDate(std::string_view text, Fraction fraction) {
  const auto ms = parseInternetDateMs(text, fraction);
  if (!ms) return std::nullopt;
  return QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC);
}

}  // namespace ClaudeTime
