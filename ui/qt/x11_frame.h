// The window manager's frame around a window on X11, read from the window itself.
#pragma once

#include <optional>

#include <QMargins>
#include <QWidget>

namespace ui::qt {

/// The borders of the frame that the window manager has put around the top-level window, in
/// the screen's pixels (left, top, right, bottom), as it announces them on the window
/// (_NET_FRAME_EXTENTS); nothing when the window is not on X11 or has no frame yet. The
/// toolkit reads these again only when the window is configured, so it can miss a frame that
/// came without a configure, as one does when the window manager starts after the window.
std::optional<QMargins> X11FrameExtents(const QWidget &window);

/// The top-level window's frame in the screen's pixels, from its client window's place and
/// size and the frame's extents; nothing when the window is not on X11 or has no frame yet.
std::optional<QRect> X11Frame(const QWidget &window);

/// Asks the window manager to move the window's frame so that its top-left corner lies at
/// that point of the screen, in its pixels, which the toolkit's scaled units cannot always
/// name: a configure request of the client window, read as the window's gravity says (static
/// gravity places the client, the others the frame). False when the window is not on X11.
bool X11MoveFrame(const QWidget &window, QPoint frameTopLeft);

} // namespace ui::qt
