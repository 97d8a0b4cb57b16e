#pragma once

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

private:
    pid_t m_pid = -1;
    std::string m_display;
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
