/*
 * Starts Xvfb and openbox as child processes for a test and ends each with its owning object.
 * spawn() forks and execs, and learns from a close-on-exec pipe whether the exec succeeded.
 * XServer::start reads the display number Xvfb writes to an inherited descriptor. setResources
 * sets the root window's RESOURCE_MANAGER over a connection that stays open, and
 * WindowManager::start polls until openbox manages the screen. Each destructor terminates and
 * reaps its process.
 */
#include "TestXServer.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Xlib last: its macros (None, Bool, Status) clash with the Qt headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

extern char** environ;

namespace {

/// Starts a program found on the PATH; 0, or the error number of the failed start. The program ends with the test's
/// process, even when that crashes: it must not hold the test's output open or stay behind.
int spawn(pid_t& pid, const char* const argv[], char* const envp[])
{
    int report[2];
    // Close-on-exec: a successful exec closes the child's write end, so the parent reads end of
    // file; a failed exec writes its errno instead.
    if (pipe2(report, O_CLOEXEC) != 0)
        return errno;
    // Taken before fork, so the child can tell whether the parent died before the death signal was
    // armed.
    const pid_t parent = getpid();
    pid = fork();
    if (pid < 0) {
        const int error = errno;
        close(report[0]);
        close(report[1]);
        return error;
    }
    if (pid == 0) {
        // The child gets SIGKILL when its parent dies, so a crashed test leaves no server behind.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have died between fork and prctl; the signal would then never come, so
        // the child quits at once.
        if (getppid() != parent)
            _exit(127);
        // Searches PATH as execvp does but takes envp as the new environment.
        execvpe(argv[0], const_cast<char* const*>(argv), envp);
        const int error = errno;
        (void)!write(report[1], &error, sizeof error);
        _exit(127);
    }
    // Without closing this copy the read below would never see end of file.
    close(report[1]);
    int error = 0;
    // A whole errno arrived, so the exec failed: the child is reaped so it leaves no zombie, and
    // pid -1 tells the caller nothing runs.
    if (read(report[0], &error, sizeof error) == sizeof error) {
        waitpid(pid, nullptr, 0);
        pid = -1;
    } else {
        // End of file or fewer bytes: the exec went through.
        error = 0;
    }
    close(report[0]);
    return error;
}

void stop(pid_t& pid)
{
    if (pid <= 0)
        return;
    // SIGTERM, then a blocking wait, so the process is gone when this returns; the guard skips a
    // process never started or already reaped.
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

bool ended(pid_t pid)
{
    // When this returns true the child is already reaped, so its pid must not be waited on again.
    return waitpid(pid, nullptr, WNOHANG) == pid;
}

// True once a window manager owns the screen's manager selection and names its check window on the root.
bool managed(Display* dpy)
{
    // WM_S0 is the manager selection of screen 0; with no owner no window manager runs there.
    const Atom selection = XInternAtom(dpy, "WM_S0", False);
    if (XGetSelectionOwner(dpy, selection) == 0)
        return false;
    const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    // Reads one WINDOW item; a missing property, another type or a failed call counts as not
    // managed.
    const bool found = XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW, &type, &format,
                                          &count, &left, &data) == Success
                       && data && count == 1;
    if (data)
        XFree(data);
    return found;
}

} // namespace

XServer::~XServer()
{
    // Closed before the server ends, while the connection can still close cleanly.
    if (m_resourceHolder)
        XCloseDisplay(m_resourceHolder);
    stop(m_pid);
}

bool XServer::start(std::string& error, const std::string& screenSize)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    // Xvfb writes its display number to this descriptor once it is ready: it has to survive the exec.
    fcntl(fds[1], F_SETFD, 0);
    // fds[1] stays open here until spawn returns so the child inherits it.
    const std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screenSize.c_str(), "-nolisten", "tcp",
                          nullptr};
    const int spawned = spawn(m_pid, argv, environ);
    // Closing this copy leaves Xvfb the only writer, so end of file on the read means Xvfb exited.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        error = std::string("cannot start Xvfb (") + std::strerror(spawned) + "): install the package xvfb";
        return false;
    }
    std::string number;
    // One deadline for the whole read, not 20 seconds for each byte.
    const QDeadlineTimer deadline(20000);
    // Reads one byte at a time until the newline that ends the number.
    while (number.empty() || number.back() != '\n') {
        pollfd p{fds[0], POLLIN, 0};
        const int remaining = static_cast<int>(deadline.remainingTime());
        // A poll timeout, a poll error and a spent deadline all count as not ready.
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

bool XServer::setResources(const std::string& resources, std::string& error)
{
    // Opened once and kept; later calls reuse the connection.
    if (!m_resourceHolder)
        m_resourceHolder = XOpenDisplay(m_display.c_str());
    Display* dpy = m_resourceHolder;
    if (!dpy) {
        error = "cannot open the display " + m_display;
        return false;
    }
    // PropModeReplace: each call replaces the whole resource string rather than adding to it, with
    // format 8 so the byte count is the element count.
    XChangeProperty(dpy, DefaultRootWindow(dpy), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()), static_cast<int>(resources.size()));
    // Waits until the server has applied the change, so clients that connect afterwards see it.
    XSync(dpy, False);
    return true;
}

WindowManager::~WindowManager()
{
    stop(m_pid);
}

bool WindowManager::start(const std::string& display, std::string& error)
{
    // This connection only polls for the manager; openbox opens its own.
    Display* dpy = XOpenDisplay(display.c_str());
    if (!dpy) {
        error = "cannot open the display " + display;
        return false;
    }
    // The given DISPLAY goes first and every inherited DISPLAY entry is dropped, so openbox
    // connects to this server whatever the test's environment says.
    std::vector<std::string> environment{"DISPLAY=" + display};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0)
            environment.emplace_back(*e);
    // These pointers point into environment, which must outlive the spawn call.
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const char* argv[] = {"openbox", "--sm-disable", nullptr};
    const int spawned = spawn(m_pid, argv, envp.data());
    if (spawned != 0) {
        XCloseDisplay(dpy);
        error = std::string("cannot start openbox (") + std::strerror(spawned) + "): install the package openbox";
        return false;
    }
    const QDeadlineTimer deadline(20000);
    bool ready = false;
    // Checked every 20 ms until openbox manages the screen, exits, or 20 seconds pass.
    while (!(ready = managed(dpy))) {
        if (ended(m_pid)) {
            // ended() has already reaped it; -1 keeps the destructor from waiting on it.
            m_pid = -1;
            error = "openbox ended before it managed the screen";
            break;
        }
        if (deadline.hasExpired()) {
            error = "openbox did not manage the screen within 20 seconds";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Closed on every path that opened it, success or failure.
    XCloseDisplay(dpy);
    return ready;
}
