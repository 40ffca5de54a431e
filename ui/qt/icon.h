// Velmora's icon for every window of its own on Qt.
#pragma once

#include <QIcon>
#include <QString>

namespace ui::qt {

/// The icon theme's Velmora icon, or the program's own when the theme has none, at the sizes a
/// window carries. A 256-pixel image would not fit in the window's icon property on X11, which
/// then stays empty, so larger sizes are left out.
inline QIcon WindowIcon() {
    constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128};
    QIcon own;
    for (int size : kSizes)
        own.addFile(QString(":/icons/velmora-%1.png").arg(size), QSize(size, size));
    const QIcon source = QIcon::fromTheme("org.velmora.Velmora", own);
    QIcon icon;
    for (int size : kSizes)
        icon.addPixmap(source.pixmap(size, size));
    return icon;
}

} // namespace ui::qt
