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

xcb_connection_t *ConnectionOf(const QWidget &window) {
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection() || !window.isWindow() || !window.windowHandle())
        return nullptr;
    return x11->connection();
}

// True when the window asks for static gravity in its WM_NORMAL_HINTS: its client, not its
// frame, goes where a configure request says.
bool StaticGravity(xcb_connection_t *connection, xcb_window_t window) {
    constexpr uint32_t kWinGravityFlag = 1u << 9, kStatic = 10;
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, window, XCB_ATOM_WM_NORMAL_HINTS,
                                                XCB_ATOM_WM_SIZE_HINTS, 0, 18),
                               nullptr);
    bool found = false;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 18 * 4) {
        const auto *value = static_cast<const uint32_t *>(xcb_get_property_value(reply));
        found = (value[0] & kWinGravityFlag) && value[17] == kStatic;
    }
    std::free(reply);
    return found;
}

} // namespace

std::optional<QRect> X11Frame(const QWidget &window) {
    xcb_connection_t *connection = ConnectionOf(window);
    const std::optional<QMargins> extents = X11FrameExtents(window);
    if (!connection || !extents)
        return std::nullopt;
    const auto client = static_cast<xcb_window_t>(window.winId());
    xcb_get_geometry_reply_t *geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, client), nullptr);
    if (!geometry)
        return std::nullopt;
    xcb_translate_coordinates_reply_t *at = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, client, geometry->root, 0, 0), nullptr);
    std::optional<QRect> frame;
    if (at)
        frame =
            QRect(at->dst_x, at->dst_y, geometry->width, geometry->height).marginsAdded(*extents);
    std::free(at);
    std::free(geometry);
    return frame;
}

bool X11MoveFrame(const QWidget &window, QPoint frameTopLeft) {
    xcb_connection_t *connection = ConnectionOf(window);
    const std::optional<QMargins> extents = X11FrameExtents(window);
    if (!connection || !extents)
        return false;
    const auto client = static_cast<xcb_window_t>(window.winId());
    const QPoint asked = StaticGravity(connection, client)
                             ? frameTopLeft + QPoint(extents->left(), extents->top())
                             : frameTopLeft;
    const uint32_t values[] = {static_cast<uint32_t>(asked.x()), static_cast<uint32_t>(asked.y())};
    xcb_configure_window(connection, client, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(connection);
    return true;
}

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
