#include "ProcessRunner.h"

#include <cerrno>
#include <csignal>
#include <ctime>

#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kFirstFreeFd = 3;

ProcessRunner* g_runner = nullptr;

/// Moves a pipe end above the standard descriptors: with one of them closed in our process, the pipe could have
/// taken its number, and the child's standard descriptors would be wired wrongly.
bool raiseAboveStandard(int& fd)
{
    if (fd >= kFirstFreeFd)
        return true;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, kFirstFreeFd);
    ::close(fd);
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

/// posix_spawn's attribute and file-action objects, destroyed on every path.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

} // namespace

ProcessResult SpawnProcessRunner::Run(const std::string& program, const std::vector<std::string>& arguments,
                                      std::string_view input)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return {ProcessResult::Outcome::NotStarted, errno};
    int readEnd = ends[0];
    int writeEnd = ends[1];
    if (!raiseAboveStandard(readEnd) || !raiseAboveStandard(writeEnd)) {
        const int error = errno;
        if (readEnd >= 0)
            ::close(readEnd);
        if (writeEnd >= 0)
            ::close(writeEnd);
        return {ProcessResult::Outcome::NotStarted, error};
    }

    SpawnSetup setup;
    // Descriptors opened without close-on-exec (by us or by a library) must not reach the child.
    int error = posix_spawn_file_actions_adddup2(&setup.actions, readEnd, STDIN_FILENO);
    if (error == 0)
        error = posix_spawn_file_actions_addclosefrom_np(&setup.actions, kFirstFreeFd);

    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    if (error == 0)
        error = posix_spawnattr_setsigmask(&setup.attributes, &noSignals);
    if (error == 0)
        error = posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
    if (error == 0)
        error = posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> words;
    words.reserve(arguments.size() + 1);
    words.push_back(program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    if (error == 0)
        error = posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
    ::close(readEnd);
    if (error != 0) {
        ::close(writeEnd);
        return {ProcessResult::Outcome::NotStarted, error};
    }

    writeInput(writeEnd, input);
    ::close(writeEnd);
    return waitFor(pid);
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
