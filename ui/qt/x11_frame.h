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

} // namespace ui::qt
