#pragma once

#include <QApplication>
#include <QByteArray>
#include <QTest>

#include <cstdio>
#include <string>
#include <sys/types.h>

// An X server of the test's own (Xvfb) on the first free display, gone when this ends.
class XServer {
public:
    XServer() = default;
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    ~XServer();

    /// Starts Xvfb with one screen of the given size and waits until it takes connections; false with the reason
    /// otherwise.
    bool start(std::string& error, const std::string& screenSize = "1280x1024x24");
    /// ":<number>"
    std::string display() const { return m_display; }
    /// Puts X resources (lines such as "Xft.dpi:\t192") on the root window as xrdb does, for the clients that connect
    /// afterwards; false with the reason otherwise.
    bool setResources(const std::string& resources, std::string& error);

private:
    pid_t m_pid = -1;
    std::string m_display;
    // Held open while the server runs: when its last client leaves, Xvfb resets and drops the root's properties.
    struct _XDisplay* m_resourceHolder = nullptr;
};

// openbox on a display, gone when this ends.
class WindowManager {
public:
    WindowManager() = default;
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    ~WindowManager();

    /// Starts openbox and waits until it manages the screen (owns the WM_S0 selection and announces itself);
    /// false with the reason otherwise.
    bool start(const std::string& display, std::string& error);

private:
    pid_t m_pid = -1;
};

/// Runs the Qt Test class on Qt's X11 platform, on an X server of its own with openbox beside it when asked and the
/// given X resources on it (a scaled desktop sets "Xft.dpi"); the test's exit status, 1 when the server or the
/// window manager did not start.
template <typename TestClass>
int RunOnOwnXServer(int argc, char* argv[], const std::string& screenSize, bool withWindowManager,
                    const std::string& resources = std::string())
{
    XServer server;
    WindowManager manager;
    std::string error;
    if (!server.start(error, screenSize) || (!resources.empty() && !server.setResources(resources, error))
        || (withWindowManager && !manager.start(server.display(), error))) {
        std::fprintf(stderr, "FAIL: %s\n", error.c_str());
        return 1;
    }
    qputenv("DISPLAY", QByteArray::fromStdString(server.display()));
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    TestClass test;
    return QTest::qExec(&test, argc, argv);
}
