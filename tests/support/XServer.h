#pragma once

#include <QApplication>
#include <QTest>

#include <cstdio>
#include <string>

#include <sys/types.h>

/// An X server of our own on the first free display, gone when this ends.
class XServer {
public:
    XServer() = default;
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    ~XServer();

    /// Starts Xvfb and waits until it takes connections; false with the reason otherwise.
    bool start(std::string& error);

    std::string display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

/// Runs the Qt test object Test in an application on an X server of its own; a server that does not start fails.
template <typename Test>
int ExecInOwnXServer(int argc, char* argv[])
{
    XServer server;
    std::string error;
    if (!server.start(error)) {
        std::fprintf(stderr, "FAIL: %s\n", error.c_str());
        return 1;
    }
    qputenv("DISPLAY", QByteArray::fromStdString(server.display()));
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    Test test;
    return QTest::qExec(&test, argc, argv);
}
