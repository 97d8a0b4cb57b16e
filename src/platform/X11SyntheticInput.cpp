#include "SyntheticInput.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <set>

// Xlib last: its macros (None, Bool, Status) clash with the Qt headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

int ignoreError(Display*, XErrorEvent*)
{
    return 0;
}

// A window can vanish between two queries; Xlib's default handler would end the program for that.
class IgnoredXErrors {
public:
    IgnoredXErrors()
        : m_previous(XSetErrorHandler(ignoreError))
    {
    }
    ~IgnoredXErrors() { XSetErrorHandler(m_previous); }
    IgnoredXErrors(const IgnoredXErrors&) = delete;
    IgnoredXErrors& operator=(const IgnoredXErrors&) = delete;

private:
    XErrorHandler m_previous;
};

class XTestInput : public SyntheticInput {
public:
    bool isAvailable() override { return display() != nullptr; }

    void keyEvent(Key key, bool down) override
    {
        Display* dpy = display();
        if (!dpy)
            return;
        const KeyCode code = XKeysymToKeycode(dpy, keysym(key));
        if (code == 0)
            return;
        XTestFakeKeyEvent(dpy, code, down ? True : False, CurrentTime);
        sync(dpy);
    }

    void leftClick() override
    {
        Display* dpy = display();
        if (!dpy)
            return;
        XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
        sync(dpy);
        XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
        sync(dpy);
    }

    bool pointerOnOwnWindow() override
    {
        Display* dpy = display();
        if (!dpy)
            return false;
        const IgnoredXErrors ignored;
        const std::set<Window> own = ownWindows();
        // Down the stack of windows under the pointer: a window manager's frame holds the program's window.
        Window current = DefaultRootWindow(dpy);
        for (;;) {
            Window root = 0;
            Window child = 0;
            int rootX = 0, rootY = 0, x = 0, y = 0;
            unsigned int mask = 0;
            if (!XQueryPointer(dpy, current, &root, &child, &rootX, &rootY, &x, &y, &mask) || child == 0)
                return false;
            if (own.count(child))
                return true;
            current = child;
        }
    }

    bool waitForFocusToLeave(int milliseconds) override
    {
        Display* dpy = display();
        if (!dpy)
            return false;
        const QDeadlineTimer deadline(milliseconds);
        for (;;) {
            QCoreApplication::processEvents();
            if (!focusOnOwnWindow(dpy))
                return true;
            if (deadline.hasExpired())
                return false;
            PauseProcessingEvents(10);
        }
    }

    void takeFocus(QWidget& window) override
    {
        Display* dpy = display();
        if (!dpy || !window.isVisible() || !window.windowHandle() || windowManagerActivates(dpy))
            return;
        // Qt asks for the focus with the time of the last event it saw, which the other program's newer focus
        // outdates: the server would ignore it.
        const IgnoredXErrors ignored;
        XSetInputFocus(dpy, static_cast<Window>(window.winId()), RevertToParent, CurrentTime);
        sync(dpy);
    }

    void processEvents() override { QCoreApplication::processEvents(); }

    void pause(int milliseconds) override { PauseProcessingEvents(milliseconds); }

private:
    static KeySym keysym(Key key)
    {
        switch (key) {
        case Key::Control:
            return XK_Control_L;
        case Key::A:
            return XK_a;
        case Key::C:
            return XK_c;
        case Key::V:
            return XK_v;
        case Key::End:
            return XK_End;
        }
        return NoSymbol;
    }

    static void sync(Display* dpy)
    {
        XFlush(dpy);
        XSync(dpy, False);
    }

    /// The X connection of the running application; nullptr without an X server or without XTEST.
    Display* display()
    {
        // Only a program that runs on X11 can reach the other programs' windows; a Wayland session cannot.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return nullptr;
        Display* dpy = nullptr;
        if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            dpy = x11->display();
        if (!dpy) {
            if (!m_own)
                m_own.reset(XOpenDisplay(nullptr));
            dpy = m_own.get();
        }
        if (!dpy)
            return nullptr;
        if (dpy != m_checked) {
            int event = 0, error = 0, major = 0, minor = 0;
            m_hasXTest = XTestQueryExtension(dpy, &event, &error, &major, &minor);
            m_checked = dpy;
        }
        return m_hasXTest ? dpy : nullptr;
    }

    /// True when a window manager activates windows on request (it then decides where the focus goes).
    static bool windowManagerActivates(Display* dpy)
    {
        const Atom supported = XInternAtom(dpy, "_NET_SUPPORTED", True);
        const Atom activeWindow = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", True);
        if (supported == 0 || activeWindow == 0)
            return false;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        bool found = false;
        if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), supported, 0, 4096, False, XA_ATOM, &type, &format,
                               &count, &left, &data) == Success && data) {
            if (type == XA_ATOM && format == 32) {
                const auto* atoms = reinterpret_cast<const Atom*>(data);
                for (unsigned long i = 0; i < count && !found; ++i)
                    found = atoms[i] == activeWindow;
            }
            XFree(data);
        }
        return found;
    }

    static std::set<Window> ownWindows()
    {
        std::set<Window> own;
        for (QWindow* window : QGuiApplication::allWindows())
            if (window->handle())
                own.insert(static_cast<Window>(window->winId()));
        return own;
    }

    bool focusOnOwnWindow(Display* dpy)
    {
        const IgnoredXErrors ignored;
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(dpy, &focus, &revert);
        if (focus == PointerRoot)
            return pointerOnOwnWindow();
        const std::set<Window> own = ownWindows();
        const Window rootWindow = DefaultRootWindow(dpy);
        // Up from the focus window: the focus may sit on a child of one of the program's windows.
        while (focus != 0 && focus != rootWindow) {
            if (own.count(focus))
                return true;
            Window root = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(dpy, focus, &root, &parent, &children, &count))
                return false;
            if (children)
                XFree(children);
            focus = parent;
        }
        return false;
    }

    std::unique_ptr<Display, DisplayCloser> m_own;
    Display* m_checked = nullptr;
    bool m_hasXTest = false;
};

} // namespace

SyntheticInput& X11SyntheticInput()
{
    static XTestInput input;
    return input;
}
