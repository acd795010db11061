#pragma once

#include <QColor>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class Palette;

// The state colours of the shared widgets, from the current palette.
namespace WidgetStyles {
struct IconButtonColors {
  QColor icon, fill, border;
  bool operator==(const IconButtonColors &) const = default;
};
// Enabled: tinted icon on fg at 9 % with a 10 % border; hovered: near-black
// icon on the tint at 85 %, no border; disabled: comment at 50 % on nothing.
IconButtonColors iconButton(const Palette &palette, const QColor &tint, bool enabled, bool hovered);
// The hover pill's capsule: fg at 15 % hovered, 7 % otherwise, as the
// colour's own alpha (an item opacity composes a shade darker on screen).
QColor pillFill(const Palette &palette, bool hovered);
}  // namespace WidgetStyles

class WidgetStyle : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  Q_INVOKABLE static QVariantMap iconButton(const QColor &tint, bool enabled, bool hovered);
  Q_INVOKABLE static QColor pillFill(bool hovered);
  // The copy button of a QR section: "Copy URL" in dim, or "copied" in green just after a copy.
  Q_INVOKABLE static QVariantMap copyButton(bool copied);
};
