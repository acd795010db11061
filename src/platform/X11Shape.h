#pragma once

#include <QList>
#include <QRect>

class QWindow;

// Click-through for the notch windows: the X input shape follows the island,
// so clicks anywhere else reach the windows below.
namespace X11Shape {
// Sets the window's input region to the given rectangles (device pixels); an
// empty list makes the whole window transparent to input. No-op off X11.
void setInputRegion(QWindow *window, const QList<QRect> &rects);
// True when a compositing manager runs; without one, transparent pixels draw
// black, so the drawn (bounding) shape has to be clipped as well.
bool hasCompositor(QWindow *window);
}  // namespace X11Shape
