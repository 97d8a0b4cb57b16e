#include "ProcessRunner.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kFirstFreeFd = 3;

// The child runs on a stack of its own that is unmapped once it has started: its frames must leave no sanitizer
// marks behind, since it never returns from them.
#define CHILD_CODE __attribute__((no_sanitize_address))

ProcessRunner* g_runner = nullptr;

/// Moves a pipe end above the standard descriptors: with one of them closed in our process, the pipe could have
/// taken its number, and the child's standard descriptors would be wired wrongly.
bool raiseAboveStandard(int& fd)
{
    if (fd >= kFirstFreeFd)
        return true;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, kFirstFreeFd);
    const int error = errno;
    ::close(fd);
    errno = error;
    fd = moved;
    return moved >= 0;
}

/// Writes all bytes; stops quietly when the child has closed its end (it may not read its input at all).
void writeInput(int fd, std::string_view input)
{
    // A write to a pipe nobody reads raises SIGPIPE, which would end this program: hold it back while writing
    // and take away the one this write caused.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t previousMask;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previousMask);
    sigset_t pending;
    sigpending(&pending);
    const bool pendingBefore = sigismember(&pending, SIGPIPE) == 1;

    bool brokenPipe = false;
    while (!input.empty()) {
        const ssize_t written = ::write(fd, input.data(), input.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            brokenPipe = errno == EPIPE;
            break;
        }
        input.remove_prefix(static_cast<std::size_t>(written));
    }

    if (brokenPipe && !pendingBefore) {
        const timespec noWait{0, 0};
        while (sigtimedwait(&pipeSignal, nullptr, &noWait) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
}

/// Reads the pipe to its end, keeping the first line (without control characters) up to kMaxErrorLine bytes.
std::string readErrorLine(int fd)
{
    constexpr std::size_t kMaxErrorLine = 200;
    std::string line;
    bool lineEnded = false;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        for (ssize_t i = 0; i < got && !lineEnded; ++i) {
            const unsigned char c = static_cast<unsigned char>(buffer[i]);
            if (c == '\n' || c == '\r')
                lineEnded = !line.empty();
            else if (line.size() < kMaxErrorLine)
                line += c >= 32 && c < 127 ? static_cast<char>(c) : '?';
        }
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

ProcessResult waitFor(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return {ProcessResult::Outcome::NotStarted, errno};
    }
    if (WIFSIGNALED(status))
        return {ProcessResult::Outcome::Signalled, WTERMSIG(status)};
    return {ProcessResult::Outcome::Exited, WEXITSTATUS(status)};
}

/// A descriptor closed when it goes out of scope.
class Descriptor {
public:
    Descriptor() = default;
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int& get() { return m_fd; }
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

/// A close-on-exec pipe with both ends above the standard descriptors; false with errno set when that fails.
bool openPipe(Descriptor& readEnd, Descriptor& writeEnd)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    readEnd.get() = ends[0];
    writeEnd.get() = ends[1];
    return raiseAboveStandard(readEnd.get()) && raiseAboveStandard(writeEnd.get());
}

/// All the child needs, made before the child starts: it may not allocate.
struct ChildPlan {
    const char* program;
    char* const* argv;
    char* const* envp;
    int stdinFd;
    int stderrFd;
    int reportFd;  // close-on-exec: the child writes its errno here when it cannot exec
    pid_t parent;
    long openMax;
};

[[noreturn]] CHILD_CODE void reportAndExit(int reportFd, int error) noexcept
{
    while (::write(reportFd, &error, sizeof error) < 0 && errno == EINTR) {
    }
    ::_exit(127);
}

/// Closes every descriptor from 3 up except keep.
CHILD_CODE void closeAllBut(int keep, long openMax) noexcept
{
    const unsigned int first = kFirstFreeFd;
    const unsigned int kept = static_cast<unsigned int>(keep);
    const bool belowDone = kept == first || ::close_range(first, kept - 1, 0) == 0;
    if (belowDone && ::close_range(kept + 1, ~0U, 0) == 0)
        return;
    for (long fd = kFirstFreeFd; fd < openMax; ++fd) {
        if (fd != keep)
            ::close(static_cast<int>(fd));
    }
}

/// The child between its start and exec. It runs in our memory on a stack of its own while we wait (as vfork), so
/// only async-signal-safe calls: no allocation, no locks, no exceptions, nothing written but its own stack. Every
/// signal is blocked on entry.
[[noreturn]] CHILD_CODE void runChild(const ChildPlan& plan) noexcept
{
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
        reportAndExit(plan.reportFd, errno);
    // The parent may have died before the line above took effect; then no signal would ever come.
    if (::getppid() != plan.parent)
        ::_exit(127);
    if (::dup2(plan.stdinFd, STDIN_FILENO) < 0 || ::dup2(plan.stderrFd, STDERR_FILENO) < 0)
        reportAndExit(plan.reportFd, errno);
    closeAllBut(plan.reportFd, plan.openMax);

    // Our handlers must not run in the child once signals are let through; exec would reset them anyway.
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN &&
            current.sa_handler != SIG_DFL)
            ::sigaction(signal, &defaultAction, nullptr);
    }
    // We may ignore SIGPIPE; the program we start expects the usual default.
    ::sigaction(SIGPIPE, &defaultAction, nullptr);
    sigset_t noSignals;
    sigemptyset(&noSignals);
    ::sigprocmask(SIG_SETMASK, &noSignals, nullptr);

    ::execve(plan.program, plan.argv, plan.envp);
    reportAndExit(plan.reportFd, errno);
}

CHILD_CODE int childEntry(void* plan)
{
    runChild(*static_cast<const ChildPlan*>(plan));
}

/// Starts the child sharing our memory until its exec, as vfork does: a fork would copy the page tables of the
/// whole program and make its next writes fault page by page.
pid_t startChild(const ChildPlan& plan)
{
    constexpr std::size_t kStackSize = 256 * 1024;
    void* stack = ::mmap(nullptr, kStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED)
        return -1;
    // The stack grows down on every platform we build for.
    const pid_t pid = ::clone(childEntry, static_cast<char*>(stack) + kStackSize, CLONE_VM | CLONE_VFORK | SIGCHLD,
                              const_cast<ChildPlan*>(&plan));
    const int error = errno;
    ::munmap(stack, kStackSize);
    errno = error;
    return pid;
}

/// The child's report of a failed start: true with its errno, false when the pipe closed empty (exec happened).
bool readStartError(int fd, int& error)
{
    char bytes[sizeof error];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::read(fd, bytes + got, sizeof bytes - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    if (got != sizeof bytes)
        return false;
    std::memcpy(&error, bytes, sizeof error);
    return true;
}

} // namespace

ProcessResult SpawnProcessRunner::Run(const std::string& program, const std::vector<std::string>& arguments,
                                      std::string_view input)
{
    Descriptor inputRead;
    Descriptor inputWrite;
    Descriptor reportRead;
    Descriptor reportWrite;
    Descriptor errorRead;
    Descriptor errorWrite;
    if (!openPipe(inputRead, inputWrite) || !openPipe(reportRead, reportWrite) || !openPipe(errorRead, errorWrite))
        return {ProcessResult::Outcome::NotStarted, errno};

    std::vector<std::string> words;
    words.reserve(arguments.size() + 1);
    words.push_back(program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    const long openMax = ::sysconf(_SC_OPEN_MAX);
    const ChildPlan plan{.program = program.c_str(),
                         .argv = argv.data(),
                         .envp = environ,
                         .stdinFd = inputRead.get(),
                         .stderrFd = errorWrite.get(),
                         .reportFd = reportWrite.get(),
                         .parent = ::getpid(),
                         .openMax = openMax > 0 ? openMax : 1024};

    // With every signal blocked no handler of ours can run in the child before it has reset them.
    sigset_t allSignals;
    sigfillset(&allSignals);
    sigset_t previousMask;
    pthread_sigmask(SIG_SETMASK, &allSignals, &previousMask);
    const pid_t pid = startChild(plan);
    const int cloneError = errno;
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);

    inputRead.reset();
    reportWrite.reset();
    errorWrite.reset();
    if (pid < 0)
        return {ProcessResult::Outcome::NotStarted, cloneError};

    int startError = 0;
    if (readStartError(reportRead.get(), startError)) {
        waitFor(pid);
        return {ProcessResult::Outcome::NotStarted, startError};
    }
    reportRead.reset();

    // The input is small (a seed line): it fits the pipe, so the write ends before the child must read it.
    writeInput(inputWrite.get(), input);
    inputWrite.reset();
    std::string errorLine = readErrorLine(errorRead.get());
    errorRead.reset();
    ProcessResult result = waitFor(pid);
    result.errorLine = std::move(errorLine);
    return result;
}

ProcessRunner& CurrentProcessRunner()
{
    static SpawnProcessRunner real;
    return g_runner ? *g_runner : real;
}

void SetProcessRunner(ProcessRunner* runner)
{
    g_runner = runner;
}
