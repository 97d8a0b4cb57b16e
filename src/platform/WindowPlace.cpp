#include "WindowPlace.h"

#include <QGuiApplication>
#include <QLatin1String>
#include <QList>
#include <QPointF>
#include <QScreen>
#include <QWidget>

// Xlib last: its macros (None, Bool, Status) clash with the Qt headers.
#include <X11/Xlib.h>

namespace {

int ignoreError(Display*, XErrorEvent*)
{
    return 0;
}

// A point of the root window (the X server's device pixels) in Qt's logical pixels: scaled by the device pixel ratio
// of the screen it lies on, from that screen's corner, which both count alike.
QPoint LogicalFromDevice(const QPoint& device, const QWidget& window)
{
    const QScreen* screen = nullptr;
    for (const QScreen* candidate : QGuiApplication::screens()) {
        const QRect native(candidate->geometry().topLeft(),
                           candidate->geometry().size() * candidate->devicePixelRatio());
        if (native.contains(device)) {
            screen = candidate;
            break;
        }
    }
    if (!screen)
        screen = window.screen();  // off every screen: the window's own scale still holds there
    if (!screen)
        return device;
    const QPoint origin = screen->geometry().topLeft();
    return origin + (QPointF(device - origin) / screen->devicePixelRatio()).toPoint();
}

} // namespace

QRect WindowAreaOnScreen(const QWidget& window)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window.isWindow()
        || !window.testAttribute(Qt::WA_WState_Created))
        return window.geometry();
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* dpy = x11 ? x11->display() : nullptr;
    if (!dpy)
        return window.geometry();
    const XErrorHandler previous = XSetErrorHandler(ignoreError);
    int x = 0, y = 0;
    Window child = 0;
    const bool known = XTranslateCoordinates(dpy, static_cast<Window>(window.internalWinId()), DefaultRootWindow(dpy),
                                             0, 0, &x, &y, &child);
    XSetErrorHandler(previous);
    // The X server counts device pixels; on a scaled desktop move() would put the box that much further out.
    return known ? QRect(LogicalFromDevice(QPoint(x, y), window), window.size()) : window.geometry();
}
