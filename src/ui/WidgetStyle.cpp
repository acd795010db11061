/*
 * Derives widget state colours from a palette. The WidgetStyles functions take the palette as an
 * argument, and the WidgetStyle singleton feeds them currentPalette() and packs the results as
 * maps for QML.
 */
#include "ui/WidgetStyle.h"

#include "core/ThemeStore.h"

namespace {
// setAlphaF replaces the colour's alpha rather than scaling it.
QColor withAlpha(QColor c, double alpha) {
  c.setAlphaF(float(alpha));
  return c;
}
}  // namespace

WidgetStyles::IconButtonColors WidgetStyles::iconButton(const Palette &p, const QColor &tint, bool enabled,
                                                        bool hovered) {
  // Disabled is tested first, so a hovered disabled button still gets the disabled colours.
  if (!enabled) return {withAlpha(p.comment(), 0.5), Qt::transparent, Qt::transparent};
  if (hovered) return {QColor(22, 22, 30), withAlpha(tint, 0.85), Qt::transparent};
  return {tint, withAlpha(p.fg(), 0.09), withAlpha(p.fg(), 0.1)};
}

QColor WidgetStyles::pillFill(const Palette &p, bool hovered) { return withAlpha(p.fg(), hovered ? 0.15 : 0.07); }

QColor WidgetStyle::pillFill(bool hovered) { return WidgetStyles::pillFill(currentPalette(), hovered); }

QVariantMap WidgetStyle::iconButton(const QColor &tint, bool enabled, bool hovered) {
  const auto c = WidgetStyles::iconButton(currentPalette(), tint, enabled, hovered);
  return {{"icon", c.icon}, {"fill", c.fill}, {"border", c.border}};
}

// Each map has the keys symbol, text and color, where symbol is a name for Symbols::glyph.
QVariantMap WidgetStyle::copyButton(bool copied) {
  const Palette p = currentPalette();
  return copied ? QVariantMap{{"symbol", "checkmark"}, {"text", "copied"}, {"color", p.green()}}
                : QVariantMap{{"symbol", "doc.on.doc"}, {"text", "Copy URL"}, {"color", p.dim()}};
}
