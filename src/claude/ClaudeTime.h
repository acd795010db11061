#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <string_view>

// Text forms of moments for the claude views, and the one date syntax that the
// account API and the transcripts use. Pure functions: "now" is a parameter so
// every row of a table can pin it.
namespace ClaudeTime {

// Age of a past moment: "just now" under a minute, then "12m ago", "3h ago",
// "2d ago". A moment in the future reads "just now".
QString ago(const QDateTime &date, const QDateTime &now = QDateTime::currentDateTimeUtc());

// Countdown to a future moment: "now" once it is reached, then "45m",
// "2h 5m", "1d 2h".
QString resetIn(const QDateTime &date, const QDateTime &now = QDateTime::currentDateTimeUtc());

// Time left as "HH:MM" (hours may grow past two digits), "00:00" once passed.
QString clock(const QDateTime &date, const QDateTime &now = QDateTime::currentDateTimeUtc());

enum class Fraction { required, optional };

// An RFC 3339 internet date-time ("2025-06-01T15:00:00.123Z",
// "2025-06-01T17:00:00+02:00") as milliseconds since the Unix epoch. Digits
// past the millisecond are dropped. Anything else, including a well-formed
// text with an impossible date, yields nothing. Fast enough to run on every
// transcript line.
std::optional<qint64> parseInternetDateMs(std::string_view text, Fraction fraction);

// The same as a UTC QDateTime.
std::optional<QDateTime> parseInternetDate(std::string_view text, Fraction fraction);

}  // namespace ClaudeTime
