/*
 * Lays text out so each ASCII digit gets a cell as wide as the font's widest digit, while other
 * characters gather into runs measured as one string. layout walks the text once, flushing the
 * pending run before each digit and at the end; cells repackages the result as maps for QML.
 */
#include "ui/TabularFigures.h"

#include <QFontMetricsF>
#include <QVariantList>

qreal TabularFigures::digitWidth(const QFont &font) {
  const QFontMetricsF fm(font);
  qreal widest = 0;
  for (char d = '0'; d <= '9'; ++d) widest = qMax(widest, fm.horizontalAdvance(QChar::fromLatin1(d)));
  return widest;
}

TabularFigures::Layout TabularFigures::layout(const QString &text, const QFont &font) {
  const QFontMetricsF fm(font);
  const qreal cell = digitWidth(font);
  Layout out;
  QString run;  // pending characters that are not ASCII digits
  // Flushes the run as one cell at the current width. Example: "a1" with 'a' advancing 5 and a
  // widest digit of 8 gives "a" at 0 (width 5), "1" at 5 (width 8), total 13.
  auto flush = [&] {
    if (run.isEmpty()) return;
    const qreal w = fm.horizontalAdvance(run);
    out.cells.append({run, out.width, w});
    out.width += w;
    run.clear();
  };
  for (const QChar c : text) {
    if (c >= u'0' && c <= u'9') {
      flush();
      out.cells.append({QString(c), out.width, cell});
      out.width += cell;
    } else {
      run += c;  // a surrogate pair stays together in the run
    }
  }
  flush();
  return out;
}

QVariantMap TabularFigures::cells(const QString &text, const QFont &font) {
  const Layout l = layout(text, font);
  QVariantList cells;
  for (const Cell &c : l.cells) cells.append(QVariantMap{{"text", c.text}, {"x", c.x}, {"width", c.width}});
  return {{"cells", cells}, {"width", l.width}};
}
