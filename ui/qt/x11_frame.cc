// The window manager's frame around a window on X11, read from the window itself.
#include "ui/qt/x11_frame.h"

#include <cstdlib>
#include <cstring>

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

namespace ui::qt {

namespace {

constexpr const char *kExtents = "_NET_FRAME_EXTENTS";

// The property's atom, looked up once a connection; XCB_ATOM_NONE until a window manager
// has made it.
xcb_atom_t ExtentsAtom(xcb_connection_t *connection) {
    static xcb_connection_t *known = nullptr;
    static xcb_atom_t atom = XCB_ATOM_NONE;
    if (known == connection && atom != XCB_ATOM_NONE)
        return atom;
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 1, static_cast<uint16_t>(std::strlen(kExtents)), kExtents),
        nullptr);
    known = connection;
    atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

} // namespace

std::optional<QMargins> X11FrameExtents(const QWidget &window) {
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection() || !window.isWindow() || !window.windowHandle())
        return std::nullopt;
    xcb_connection_t *connection = x11->connection();
    const xcb_atom_t atom = ExtentsAtom(connection);
    if (atom == XCB_ATOM_NONE)
        return std::nullopt;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, static_cast<xcb_window_t>(window.winId()), atom,
                         XCB_ATOM_CARDINAL, 0, 4),
        nullptr);
    std::optional<QMargins> extents;
    if (reply && reply->type == XCB_ATOM_CARDINAL && reply->format == 32 &&
        xcb_get_property_value_length(reply) == 16) {
        const auto *value = static_cast<const uint32_t *>(xcb_get_property_value(reply));
        // The property's order is left, right, top, bottom.
        extents = QMargins(static_cast<int>(value[0]), static_cast<int>(value[2]),
                           static_cast<int>(value[1]), static_cast<int>(value[3]));
        if (extents->isNull())
            extents.reset(); // a window without borders: nothing to place by
    }
    std::free(reply);
    return extents;
}

} // namespace ui::qt
