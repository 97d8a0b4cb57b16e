/*
 * Starts Xvfb with a fixed 1280x1024x24 screen through posix_spawnp and waits up to 20 seconds for
 * the display number it writes to an inherited pipe descriptor, keeping ":<number>". The
 * destructor sends SIGTERM to a started server and reaps it.
 */
#include "XServer.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

XServer::~XServer()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
}

bool XServer::start(std::string& error)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    // Xvfb writes its display number to this descriptor once it is ready: it has to survive the exec.
    fcntl(fds[1], F_SETFD, 0);
    const std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                          nullptr};
    // posix_spawnp returns its error number rather than setting errno.
    const int spawned = posix_spawnp(&m_pid, "Xvfb", nullptr, nullptr, const_cast<char* const*>(argv), environ);
    // Closing this copy leaves Xvfb the only writer, so end of file on the read means Xvfb exited.
    close(fds[1]);
    if (spawned != 0) {
        // Reset so the destructor signals nothing after a failed start.
        m_pid = -1;
        close(fds[0]);
        error = std::string("cannot start Xvfb (") + std::strerror(spawned) + "): install the package xvfb";
        return false;
    }
    std::string number;
    const QDeadlineTimer deadline(20000);
    // One deadline for the whole read; bytes are taken one at a time until the newline.
    while (number.empty() || number.back() != '\n') {
        pollfd p{fds[0], POLLIN, 0};
        const int remaining = static_cast<int>(deadline.remainingTime());
        if (remaining <= 0 || poll(&p, 1, remaining) <= 0) {
            error = "Xvfb did not become ready within 20 seconds";
            break;
        }
        char c;
        if (read(fds[0], &c, 1) != 1) {
            error = "Xvfb ended before it was ready";
            break;
        }
        number += c;
    }
    close(fds[0]);
    // m_pid stays set on failure, so the destructor still ends the server that did not report.
    if (!error.empty())
        return false;
    // Drops the newline: "99\n" becomes ":99".
    number.pop_back();
    m_display = ":" + number;
    return true;
}
