#include "ProcessRunner.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kFirstFreeFd = 3;

ProcessRunner* g_runner = nullptr;

/// Puts errno back as the caller had it, whatever the calls in between left there.
class ErrnoKeeper {
public:
    ErrnoKeeper() = default;
    ~ErrnoKeeper() { errno = m_saved; }
    ErrnoKeeper(const ErrnoKeeper&) = delete;
    ErrnoKeeper& operator=(const ErrnoKeeper&) = delete;

private:
    int m_saved = errno;
};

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

/// Our environment with the variable that names us as the child's parent, set to our process id (an earlier
/// value, inherited from whoever started us, is dropped).
class ChildEnvironment {
public:
    ChildEnvironment()
    {
        const std::string_view prefix = kParentPidVariable;
        for (char** entry = environ; entry && *entry; ++entry) {
            const std::string_view text = *entry;
            if (!(text.size() > prefix.size() && text.starts_with(prefix) && text[prefix.size()] == '='))
                m_entries.push_back(*entry);
        }
        m_parent = std::string(kParentPidVariable) + "=" + std::to_string(::getpid());
        m_entries.push_back(m_parent.data());
        m_entries.push_back(nullptr);
    }
    char* const* get() { return m_entries.data(); }

private:
    std::string m_parent;
    std::vector<char*> m_entries;
};

/// How the child is set up between its start and its exec: the pipes as its standard input and error, no other
/// descriptor of ours, no blocked signal and every signal at its default action (our handlers and an ignored
/// SIGPIPE must not reach the program we start).
class SpawnPlan {
public:
    SpawnPlan(int stdinFd, int stderrFd)
    {
        m_error = posix_spawn_file_actions_init(&m_actions);
        if (m_error != 0)
            return;
        m_actionsMade = true;
        m_error = posix_spawnattr_init(&m_attributes);
        if (m_error != 0)
            return;
        m_attributesMade = true;
        sigset_t noSignals;
        sigemptyset(&noSignals);
        sigset_t allSignals;
        sigfillset(&allSignals);
        const int steps[] = {
            posix_spawn_file_actions_adddup2(&m_actions, stdinFd, STDIN_FILENO),
            posix_spawn_file_actions_adddup2(&m_actions, stderrFd, STDERR_FILENO),
            posix_spawn_file_actions_addclosefrom_np(&m_actions, kFirstFreeFd),
            posix_spawnattr_setsigmask(&m_attributes, &noSignals),
            posix_spawnattr_setsigdefault(&m_attributes, &allSignals),
            posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF),
        };
        for (const int step : steps) {
            if (step != 0 && m_error == 0)
                m_error = step;
        }
    }
    ~SpawnPlan()
    {
        if (m_attributesMade)
            posix_spawnattr_destroy(&m_attributes);
        if (m_actionsMade)
            posix_spawn_file_actions_destroy(&m_actions);
    }
    SpawnPlan(const SpawnPlan&) = delete;
    SpawnPlan& operator=(const SpawnPlan&) = delete;

    /// 0, or the error number of the step that failed.
    int error() const { return m_error; }
    const posix_spawn_file_actions_t* actions() const { return &m_actions; }
    const posix_spawnattr_t* attributes() const { return &m_attributes; }

private:
    posix_spawn_file_actions_t m_actions{};
    posix_spawnattr_t m_attributes{};
    bool m_actionsMade = false;
    bool m_attributesMade = false;
    int m_error = 0;
};

} // namespace

ProcessResult SpawnProcessRunner::Run(const std::string& program, const std::vector<std::string>& arguments,
                                      std::string_view input)
{
    const ErrnoKeeper keepErrno;
    Descriptor inputRead;
    Descriptor inputWrite;
    Descriptor errorRead;
    Descriptor errorWrite;
    if (!openPipe(inputRead, inputWrite) || !openPipe(errorRead, errorWrite))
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

    ChildEnvironment environment;
    const SpawnPlan plan(inputRead.get(), errorWrite.get());
    if (plan.error() != 0)
        return {ProcessResult::Outcome::NotStarted, plan.error()};
    // posix_spawn reports a failed exec itself, with the child already collected.
    pid_t pid = -1;
    const int spawnError =
        ::posix_spawn(&pid, program.c_str(), plan.actions(), plan.attributes(), argv.data(), environment.get());
    inputRead.reset();
    errorWrite.reset();
    if (spawnError != 0)
        return {ProcessResult::Outcome::NotStarted, spawnError};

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
