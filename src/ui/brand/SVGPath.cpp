#include "ui/brand/SVGPath.h"

#include <QLocale>
#include <QString>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// QPainterPath ignores (with a warning) points that are not finite or lie
// beyond +-1e128. Such points come only from absurd data; they are dropped
// here, so that the current point keeps following what was really drawn.
bool drawable(QPointF p) {
  constexpr qreal kLimit = 1e128;
  return std::abs(p.x()) < kLimit && std::abs(p.y()) < kLimit;  // false for NaN
}

// Reads path data one character at a time. Every read either consumes at least
// one character or reports that none follows, so the loops below always end.
class Reader {
 public:
  explicit Reader(QStringView d) : m_d(d) {}

  bool atEnd() const { return m_i >= m_d.size(); }
  QChar peek() const { return m_d[m_i]; }
  void advance() { ++m_i; }

  void skipSep() {
    while (!atEnd()) {
      const QChar c = peek();
      if (c != u' ' && c != u',' && c != u'\n' && c != u'\t' && c != u'\r') return;
      advance();
    }
  }

  // Any character that can start a number. It must agree with what
  // readNumber() consumes, or a "while a number follows" loop would spin.
  bool peekIsNumber() {
    skipSep();
    if (atEnd()) return false;
    const QChar c = peek();
    return c.isNumber() || c == u'.' || c == u'-' || c == u'+';
  }

  // Collects sign, digits, one '.' and exponents, then converts the text as a
  // whole in the C locale. Anything that does not convert (a lone sign, a
  // dangling exponent, a value out of range, digits of other scripts) is 0.
  qreal readNumber() {
    skipSep();
    const qsizetype start = m_i;
    if (!atEnd() && (peek() == u'-' || peek() == u'+')) advance();
    bool seenDot = false;
    while (!atEnd()) {
      const QChar c = peek();
      if (c.isNumber()) {
        advance();
      } else if (c == u'.') {
        if (seenDot) break;  // ".5.5" is two numbers
        seenDot = true;
        advance();
      } else if (c == u'e' || c == u'E') {
        advance();
        if (!atEnd() && (peek() == u'-' || peek() == u'+')) advance();
      } else {
        break;
      }
    }
    bool ok = false;
    const double v = QLocale::c().toDouble(m_d.mid(start, m_i - start), &ok);
    return ok && std::isfinite(v) ? v : 0.0;
  }

  QPointF readPoint() {
    const qreal x = readNumber();
    const qreal y = readNumber();
    return {x, y};
  }

 private:
  QStringView m_d;
  qsizetype m_i = 0;
};

// Angle between two vectors, signed by their cross product.
qreal vectorAngle(qreal ux, qreal uy, qreal vx, qreal vy) {
  const qreal dot = ux * vx + uy * vy;
  const qreal len = std::hypot(ux, uy) * std::hypot(vx, vy);
  const qreal a = std::acos(std::clamp(dot / len, -1.0, 1.0));
  return (ux * vy - uy * vx) < 0 ? -a : a;
}

}  // namespace

void SVGPath::addArc(QPainterPath &path, QPointF from, QPointF to, qreal rx, qreal ry,
                     qreal rotationDeg, bool largeArc, bool sweep) {
  if (rx == 0 || ry == 0 || from == to) {
    path.lineTo(to);
    return;
  }
  rx = std::abs(rx);
  ry = std::abs(ry);
  const qreal phi = rotationDeg * std::numbers::pi / 180.0;
  const qreal cosPhi = std::cos(phi);
  const qreal sinPhi = std::sin(phi);

  const qreal hx = (from.x() - to.x()) / 2;
  const qreal hy = (from.y() - to.y()) / 2;
  const qreal x1 = cosPhi * hx + sinPhi * hy;
  const qreal y1 = -sinPhi * hx + cosPhi * hy;

  // Radii too small to reach the end point grow until they just do.
  const qreal lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
  if (lambda > 1) {
    const qreal k = std::sqrt(lambda);
    rx *= k;
    ry *= k;
  }

  const qreal rx2 = rx * rx, ry2 = ry * ry;
  const qreal num = rx2 * ry2 - rx2 * y1 * y1 - ry2 * x1 * x1;
  const qreal den = rx2 * y1 * y1 + ry2 * x1 * x1;
  qreal factor = std::sqrt(std::max(num / den, 0.0));
  if (largeArc == sweep) factor = -factor;
  const qreal cxp = factor * rx * y1 / ry;
  const qreal cyp = factor * -ry * x1 / rx;
  const qreal cx = cosPhi * cxp - sinPhi * cyp + (from.x() + to.x()) / 2;
  const qreal cy = sinPhi * cxp + cosPhi * cyp + (from.y() + to.y()) / 2;

  const qreal ux = (x1 - cxp) / rx, uy = (y1 - cyp) / ry;
  const qreal vx = (-x1 - cxp) / rx, vy = (-y1 - cyp) / ry;
  const qreal theta1 = vectorAngle(1, 0, ux, uy);
  qreal delta = vectorAngle(ux, uy, vx, vy);
  if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
  if (sweep && delta < 0) delta += 2 * std::numbers::pi;

  // Radii near the limits of double overflow on the way; converting such a
  // value to a segment count would be undefined, so draw the chord instead.
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(theta1) || !std::isfinite(delta)) {
    path.lineTo(to);
    return;
  }

  const int n = std::max(2, static_cast<int>(std::abs(delta) / (std::numbers::pi / 8)));
  for (int i = 1; i <= n; ++i) {
    const qreal t = theta1 + delta * i / n;
    const qreal ex = rx * std::cos(t);
    const qreal ey = ry * std::sin(t);
    const QPointF p(cx + cosPhi * ex - sinPhi * ey, cy + sinPhi * ex + cosPhi * ey);
    if (drawable(p)) path.lineTo(p);
  }
}

QPainterPath SVGPath::build(QStringView d) {
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  Reader in(d);
  QPointF current(0, 0);
  QPointF subpathStart(0, 0);

  // A point out of range is dropped and the current point stays where it was.
  auto lineTo = [&](QPointF p) {
    if (!drawable(p)) return;
    path.lineTo(p);
    current = p;
  };

  for (;;) {
    in.skipSep();
    if (in.atEnd()) break;
    const QChar letter = in.peek();
    if (!letter.isLetter()) break;
    in.advance();
    const bool relative = letter.isLower();
    const char16_t command = letter.toUpper().unicode();
    auto rel = [&](QPointF p) { return relative ? current + p : p; };

    switch (command) {
      case u'M': {
        const QPointF p = rel(in.readPoint());
        if (drawable(p)) {
          path.moveTo(p);
          current = subpathStart = p;
        }
        while (in.peekIsNumber()) lineTo(rel(in.readPoint()));
        break;
      }
      case u'L':
        while (in.peekIsNumber()) lineTo(rel(in.readPoint()));
        break;
      case u'H':
        while (in.peekIsNumber()) {
          const qreal x = in.readNumber();
          lineTo({relative ? current.x() + x : x, current.y()});
        }
        break;
      case u'V':
        while (in.peekIsNumber()) {
          const qreal y = in.readNumber();
          lineTo({current.x(), relative ? current.y() + y : y});
        }
        break;
      case u'C':
        while (in.peekIsNumber()) {
          const QPointF c1 = rel(in.readPoint());
          const QPointF c2 = rel(in.readPoint());
          const QPointF end = rel(in.readPoint());
          if (!drawable(c1) || !drawable(c2) || !drawable(end)) continue;
          path.cubicTo(c1, c2, end);
          current = end;
        }
        break;
      case u'A':
        while (in.peekIsNumber()) {
          const qreal rx = in.readNumber();
          const qreal ry = in.readNumber();
          const qreal rotation = in.readNumber();
          const bool largeArc = in.readNumber() != 0;
          const bool sweep = in.readNumber() != 0;
          const QPointF end = rel(in.readPoint());
          if (!drawable(end)) continue;
          SVGPath::addArc(path, current, end, rx, ry, rotation, largeArc, sweep);
          current = end;
        }
        break;
      case u'Z':
        path.closeSubpath();
        current = subpathStart;
        break;
      default:
        // S, Q, T and any other letter: ignored. Their numbers then stop the
        // main loop, which expects a letter.
        break;
    }
  }
  return path;
}
