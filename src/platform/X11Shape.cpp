/*
 * Works on the X server through the XCB connection Qt already holds. One call replaces a window's
 * input shape with rectangles; the other asks whether any client owns the compositing-manager
 * selection. Both reach the connection through Qt's X11 native interface and return early when
 * there is none.
 */
#include "platform/X11Shape.h"

#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <vector>
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace {
// Null when no QGuiApplication exists or the platform plugin is not xcb.
xcb_connection_t *connection() {
  auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}
}  // namespace

void X11Shape::setInputRegion(QWindow *window, const QList<QRect> &rects) {
  xcb_connection_t *c = connection();
  if (!c || !window) return;
  std::vector<xcb_rectangle_t> xrects;
  for (const QRect &r : rects)
    xrects.push_back({int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()), uint16_t(r.height())});
  // SO_SET replaces the whole input shape, rectangles placed relative to the window's origin at
  // offset 0, 0.
  xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                       xcb_window_t(window->winId()), 0, 0, uint32_t(xrects.size()), xrects.data());
  // Sends the buffered request now instead of at Qt's next flush.
  xcb_flush(c);
}

bool X11Shape::hasCompositor(QWindow *window) {
  xcb_connection_t *c = connection();
  if (!c || !window) return true;  // not X11: nothing to clip
  const int screen = 0;            // Qt opens one X screen per connection
  const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
  xcb_intern_atom_reply_t *atom =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr);
  if (!atom) return false;
  xcb_get_selection_owner_reply_t *owner =
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
  // A compositing manager owns _NET_WM_CM_S0; no owner means none runs.
  const bool has = owner && owner->owner != XCB_NONE;
  std::free(owner);
  std::free(atom);
  return has;
}
