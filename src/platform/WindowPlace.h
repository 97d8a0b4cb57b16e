#pragma once

#include <QRect>

class QWidget;

/// Where a top-level window's own area (its frame left out) lies on the screen, as the window system has it, in
/// Qt's logical pixels as move() takes them. Qt's geometry() learns this from a window manager's notices, which under
/// openbox can come late or name the frame's corner after the window was hidden and shown again. Off X11, or for a
/// window not yet created, it is geometry().
QRect WindowAreaOnScreen(const QWidget& window);
