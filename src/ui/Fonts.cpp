/*
 * Picks the UI and monospaced families once each, falling back to the desktop's general or fixed
 * font when the wanted family is not installed.
 */
#include "ui/Fonts.h"

QString Fonts::pick(const QStringList &installed, const QString &wanted, const QString &fallback) {
  for (const QString &f : installed)
    if (f.compare(wanted, Qt::CaseInsensitive) == 0 || f.startsWith(wanted + QStringLiteral(" ["), Qt::CaseInsensitive))
      return wanted;
  return fallback;
}

QString Fonts::family() {
  // The static is filled on the first call only, so later font changes leave the result as it was.
  static const QString f = pick(QFontDatabase::families(), QString::fromLatin1(kUi),
                                QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
  return f;
}

QString Fonts::mono() {
  static const QString f = pick(QFontDatabase::families(), QString::fromLatin1(kMono),
                                QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
  return f;
}
