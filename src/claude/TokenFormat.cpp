#include "claude/TokenFormat.h"

#include <cstdio>

namespace TokenFormat {

QString shortForm(qint64 n) {
  // printf rather than QString::arg: the rounding of the C library is the
  // documented one ("%.0f" of 1.5 is "2").
  char text[64];
  const double d = double(n);
  if (n >= 1'000'000'000)
    std::snprintf(text, sizeof text, "%.1fB", d / 1e9);
  else if (n < 1000)
    return QString::number(n);
  else if (n < 1'000'000)
    std::snprintf(text, sizeof text, "%.0fk", d / 1000);
  else
    std::snprintf(text, sizeof text, "%.1fM", d / 1e6);
  return QString::fromLatin1(text);
}

}  // namespace TokenFormat
