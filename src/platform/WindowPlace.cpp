#include "WindowPlace.h"

#include <QGuiApplication>
#include <QLatin1String>
#include <QWidget>

// Xlib last: its macros (None, Bool, Status) clash with the Qt headers.
#include <X11/Xlib.h>

namespace {

int ignoreError(Display*, XErrorEvent*)
{
    return 0;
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
    return known ? QRect(QPoint(x, y), window.size()) : window.geometry();
}
