/*
 * Tests SpawnProcessRunner::Run by starting the probe program in its various modes and checking
 * the ProcessResult. The cases cover outcome and code for a normal exit, a signal or a failure to
 * start, the first line of standard error, whole delivery of input, and the exact argument list.
 * Further cases check what the child inherits: only the standard descriptors, an empty signal mask
 * and default SIGPIPE. They also check that the child ends when its parent dies, and that the
 * caller keeps its handlers, mask and errno and outlasts interrupting signals. A fixture gives
 * each test a temporary directory where the probe writes what it saw.
 */
#include "ProcessRunner.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn, so the middle probe gets this process's environment.
extern char** environ;

namespace {

using Outcome = ProcessResult::Outcome;

/// Polls until done() holds or ten seconds have passed; whether it held.
bool waitUntil(const std::function<bool()>& done)
{
    // The steady clock is not moved by wall-clock changes, so the ten-second limit holds.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        // 10 ms between polls, so about a thousand checks at most.
        usleep(10000);
    }
    return true;
}

/// State letter and parent of a process from /proc; state 0 when it is gone.
struct ProcState {
    char state = 0;
    pid_t parent = 0;
};

// Reads /proc/<pid>/stat. An unreadable entry gives the default state 0 and parent 0.
ProcState procState(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return {};
    // The name in parentheses may hold anything; the fields follow its last ')'.
    std::istringstream fields(line.substr(line.rfind(')') + 1));
    ProcState result;
    // After the name come the state letter and then the parent pid.
    fields >> result.state >> result.parent;
    return result;
}

/// A zombie has ended; it only waits for its parent to collect it.
bool isRunning(pid_t pid)
{
    const char state = procState(pid).state;
    // 'Z' is a zombie and 'X' a process being torn down. Both have ended, so only other letters
    // count as running.
    return state != 0 && state != 'Z' && state != 'X';
}

// Each test gets a fresh directory, removed with rm -rf afterwards.
class ProcessRunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/runner-test-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + m_dir + "'").c_str()); }

    std::string file(const std::string& name) const { return m_dir + "/" + name; }
    static std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // A fresh runner for each call. PROCESS_PROBE names the probe program.
    static ProcessResult probe(const std::vector<std::string>& arguments, std::string_view input = {})
    {
        SpawnProcessRunner runner;
        return runner.Run(PROCESS_PROBE, arguments, input);
    }

    std::string m_dir;
};

// The exit status comes back unchanged in code, up to 255. A death by signal gives Signalled with
// the signal number in code. Succeeded holds only for a normal exit with status 0.
TEST_F(ProcessRunnerTest, ReportsHowTheChildEnded)
{
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        Outcome outcome;
        int code;
    };
    const Case cases[] = {
        {"exit status 0", {"exit", "0"}, Outcome::Exited, 0},
        {"exit status 3", {"exit", "3"}, Outcome::Exited, 3},
        {"exit status 255", {"exit", "255"}, Outcome::Exited, 255},
        {"killed", {"signal", "9"}, Outcome::Signalled, SIGKILL},
        {"terminated", {"signal", "15"}, Outcome::Signalled, SIGTERM},
        {"aborted", {"signal", "6"}, Outcome::Signalled, SIGABRT},
    };
    for (const Case& c : cases) {
        const ProcessResult result = probe(c.arguments);
        EXPECT_EQ(c.outcome, result.outcome) << c.name;
        EXPECT_EQ(c.code, result.code) << c.name;
        EXPECT_EQ(c.outcome == Outcome::Exited && c.code == 0, result.Succeeded()) << c.name;
    }
}

// errorLine holds the first non-empty line of standard error, without its line end. Control
// characters such as tab and escape show as '?', and the line is cut to 200 characters. The probe
// writes the text, then flood bytes of 'x', then exits with status 1.
TEST_F(ProcessRunnerTest, KeepsTheFirstLineOfTheErrorOutput)
{
    struct Case {
        const char* name;
        std::string text;
        long flood;  // bytes written after the text
        std::string kept;
    };
    const Case cases[] = {
        {"nothing", "", 0, ""},
        {"a reason and more lines", "otp.exe: No space left on device\nsecond line\n", 0,
         "otp.exe: No space left on device"},
        {"empty lines before the reason", "\r\n\nthe reason\r\n", 0, "the reason"},
        {"control characters", "a\tb\x1b[31m\n", 0, "a?b?[31m"},
        {"a line longer than is kept", "", 5000, std::string(200, 'x')},
        // Far more than a pipe holds: the child must never wait on a full pipe while the runner waits for it.
        {"a flood after the reason", "the reason\n", 4000000, "the reason"},
    };
    for (const Case& c : cases) {
        const ProcessResult result = probe({"stderr", c.text, std::to_string(c.flood)});
        EXPECT_EQ(Outcome::Exited, result.outcome) << c.name;
        EXPECT_EQ(1, result.code) << c.name;
        EXPECT_EQ(c.kept, result.errorLine) << c.name;
    }
    // A child that writes nothing to standard error leaves an empty line.
    EXPECT_EQ("", probe({"exit", "0"}).errorLine);
}

// A program that cannot be executed gives NotStarted, with the errno of the failed start in code.
// Input is given in each call, so the runner has bytes to write to a child that never started.
TEST_F(ProcessRunnerTest, ProgramThatCannotStart)
{
    SpawnProcessRunner runner;
    const ProcessResult missing = runner.Run(file("no-such-program"), {}, "x\n");
    EXPECT_EQ(Outcome::NotStarted, missing.outcome);
    EXPECT_EQ(ENOENT, missing.code);

    // Not even root may run a file that has no execute bit.
    const std::string plain = file("plain");
    std::ofstream(plain) << "#!/bin/sh\nexit 0\n";
    ASSERT_EQ(0, chmod(plain.c_str(), 0600));
    const ProcessResult notExecutable = runner.Run(plain, {}, "x\n");
    EXPECT_EQ(Outcome::NotStarted, notExecutable.outcome);
    EXPECT_EQ(EACCES, notExecutable.code);

    // A program that does not start leaves no SIGPIPE behind.
    sigset_t pending;
    sigpending(&pending);
    EXPECT_EQ(0, sigismember(&pending, SIGPIPE));
}

// The probe copies standard input until end of file, so a success also shows that stdin was closed
// after the last byte. The cases include NUL and 0xff bytes, and input larger than a pipe's
// buffer.
TEST_F(ProcessRunnerTest, InputArrivesWholeAndStdinIsClosed)
{
    struct Case {
        const char* name;
        std::string input;
    };
    // Cycling digits, so a lost or reordered chunk changes the content and not just the length.
    std::string large(1 << 20, '\0');
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>('0' + i % 10);
    const Case cases[] = {
        {"seed line", "0123456789101112\n"},
        {"empty", ""},
        {"binary bytes", std::string("a\0b\xff\n", 5)},
        {"more than a pipe holds", large},
    };
    for (const Case& c : cases) {
        const std::string out = file("stdin.bin");
        const ProcessResult result = probe({"stdin", out}, c.input);
        ASSERT_TRUE(result.Succeeded()) << c.name;
        EXPECT_EQ(c.input, read(out)) << c.name;
    }
}

TEST_F(ProcessRunnerTest, ChildThatReadsNothingDoesNotEndTheCaller)
{
    // Four MiB offered to a child that exits at once without reading. Run must still report
    // success and leave no SIGPIPE pending on the caller.
    const std::string large(4 << 20, '7');
    const ProcessResult result = probe({"exit", "0"}, large);
    EXPECT_TRUE(result.Succeeded());
    sigset_t pending;
    sigpending(&pending);
    EXPECT_EQ(0, sigismember(&pending, SIGPIPE));
}

TEST_F(ProcessRunnerTest, ArgumentsPassUnsplitWithTheProgramFirst)
{
    const std::string out = file("args.txt");
    // The probe writes argv[0] first, then each argument on its own line. The empty argument, the
    // inner blank and the shell characters must arrive as single words, unexpanded.
    const ProcessResult result = probe({"args", out, "a b", "", "-r-", "$HOME;`x`"});
    ASSERT_TRUE(result.Succeeded());
    EXPECT_EQ(std::string(PROCESS_PROBE) + "\nargs\n" + out + "\na b\n\n-r-\n$HOME;`x`\n", read(out));
}

TEST_F(ProcessRunnerTest, ChildInheritsOnlyTheStandardDescriptors)
{
    // Descriptors of ours without close-on-exec, as a library might leave them.
    const int leakedFile = open("/dev/null", O_RDONLY);
    int leakedPipe[2];
    ASSERT_GE(leakedFile, 0);
    ASSERT_EQ(0, pipe(leakedPipe));

    const std::string out = file("fds.txt");
    const ProcessResult result = probe({"fds", out});
    // Closed before the asserts, which may return, so the descriptors do not leak into later
    // tests.
    close(leakedFile);
    close(leakedPipe[0]);
    close(leakedPipe[1]);
    ASSERT_TRUE(result.Succeeded());

    // Descriptor 0 is the runner's input pipe. Descriptors 1 and 2 are expected only when this
    // process has them open itself.
    std::set<int> expected = {0};
    for (int fd : {1, 2}) {
        if (fcntl(fd, F_GETFD) >= 0)
            expected.insert(fd);
    }
    std::set<int> listed;
    std::istringstream lines(read(out));
    for (int fd; lines >> fd;)
        listed.insert(fd);
    EXPECT_EQ(expected, listed);
}

/// The caller's signal state while it lives: SIGPIPE ignored and the given signals blocked, as a program with
/// threads and libraries may have them; the state before comes back at its end.
class CallerSignals {
public:
    CallerSignals(std::initializer_list<int> blockedSignals)
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        // m_set records whether both the SIGPIPE change and the mask change worked. The destructor
        // restores both either way.
        m_set = sigaction(SIGPIPE, &ignore, &m_previousPipe) == 0;
        sigset_t blocked;
        sigemptyset(&blocked);
        for (int signal : blockedSignals)
            sigaddset(&blocked, signal);
        // pthread_sigmask changes only the calling thread, which is the thread that calls Run.
        m_set = pthread_sigmask(SIG_BLOCK, &blocked, &m_previousMask) == 0 && m_set;
    }
    ~CallerSignals()
    {
        pthread_sigmask(SIG_SETMASK, &m_previousMask, nullptr);
        sigaction(SIGPIPE, &m_previousPipe, nullptr);
    }
    CallerSignals(const CallerSignals&) = delete;
    CallerSignals& operator=(const CallerSignals&) = delete;
    bool set() const { return m_set; }

private:
    struct sigaction m_previousPipe {};
    sigset_t m_previousMask {};
    bool m_set = false;
};

// The caller has SIGUSR1 and SIGTERM blocked and SIGPIPE ignored, yet the child must report an
// empty blocked set and default SIGPIPE. The caller's state is restored at the end of the inner
// block, before the result is checked.
TEST_F(ProcessRunnerTest, ChildStartsWithNoBlockedSignalsAndDefaultSigpipe)
{
    const std::string out = file("signals.txt");
    ProcessResult result;
    {
        const CallerSignals caller({SIGUSR1, SIGTERM});
        ASSERT_TRUE(caller.set());
        result = probe({"signals", out});
    }
    ASSERT_TRUE(result.Succeeded());
    EXPECT_EQ("blocked:\nSIGPIPE not ignored\n", read(out));
}

// posix_spawn starts a middle probe outside the runner. That probe runs a 30-second sleeper
// through the runner and waits for it. Killing or terminating the middle probe must end the
// sleeper within ten seconds.
TEST_F(ProcessRunnerTest, ChildEndsWhenTheProgramThatStartedItDies)
{
    struct Case {
        const char* name;
        int signal;
    };
    const Case cases[] = {
        {"parent killed", SIGKILL},
        {"parent terminated", SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A probe in the middle starts a long sleeper through the runner and waits for it.
        const std::string pidFile = file(std::string("sleeper-") + std::to_string(c.signal) + ".pid");
        std::string program = PROCESS_PROBE;
        std::string mode = "parent";
        std::string path = pidFile;
        char* argv[] = {program.data(), mode.data(), path.data(), nullptr};
        pid_t parent = -1;
        ASSERT_EQ(0, posix_spawn(&parent, program.c_str(), nullptr, nullptr, argv, environ));

        pid_t sleeper = 0;
        // The probe writes its pid file under another name and renames it, so a read here never
        // sees a partial number.
        const bool started = waitUntil([&] {
            std::ifstream in(pidFile);
            return static_cast<bool>(in >> sleeper);
        });
        // Kills the middle probe on a timeout, so it does not go on waiting for a sleeper.
        if (!started)
            kill(parent, SIGKILL);
        ASSERT_TRUE(started);
        ASSERT_TRUE(isRunning(sleeper));
        // Confirms that the sleeper is the middle probe's direct child, so that parent's death is
        // what it must notice.
        ASSERT_EQ(parent, procState(sleeper).parent);

        ASSERT_EQ(0, kill(parent, c.signal));
        int status = 0;
        // Reaps the middle probe, and checks that it died by the signal sent rather than by a
        // normal exit.
        ASSERT_EQ(parent, waitpid(parent, &status, 0));
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal);

        EXPECT_TRUE(waitUntil([&] { return !isRunning(sleeper); })) << "the sleeper outlived its parent";
        // Leave no sleeper behind, and kill nothing else that may have its number by now.
        const std::string command = read("/proc/" + std::to_string(sleeper) + "/cmdline");
        if (isRunning(sleeper) && command.find("pidsleep") != std::string::npos)
            kill(sleeper, SIGKILL);
    }
}

// Counted by the SIGUSR1 handler. volatile sig_atomic_t lets the handler's write be seen by the
// test.
volatile sig_atomic_t g_usr1Count = 0;

extern "C" void countUsr1(int)
{
    g_usr1Count = g_usr1Count + 1;
}

/// Which of all signals a set holds, as text that a failure can show.
std::string members(const sigset_t& set)
{
    std::string list;
    for (int signal = 1; signal < NSIG; ++signal) {
        if (sigismember(&set, signal) == 1)
            list += std::to_string(signal) + " ";
    }
    return list;
}

// Each of four kinds of run is repeated three times on one runner. After every call, errno,
// SIGUSR1's handler, the ignored SIGPIPE and the blocked signals must all be as before, so no
// state drifts over repeated calls.
TEST_F(ProcessRunnerTest, CallerKeepsItsSignalHandlersMaskAndErrno)
{
    // A handler of ours, an ignored SIGPIPE and blocked signals, as the program and its libraries have them.
    struct sigaction counting {};
    counting.sa_handler = countUsr1;
    sigemptyset(&counting.sa_mask);
    struct sigaction previousUsr1 {};
    ASSERT_EQ(0, sigaction(SIGUSR1, &counting, &previousUsr1));
    const CallerSignals caller({SIGUSR2, SIGTERM});
    ASSERT_TRUE(caller.set());
    sigset_t maskBefore;
    pthread_sigmask(SIG_BLOCK, nullptr, &maskBefore);

    struct Case {
        const char* name;
        std::string program;
        std::vector<std::string> arguments;
        std::string input;
    };
    const Case cases[] = {
        {"a run that succeeds", PROCESS_PROBE, {"stdin", file("in.txt")}, "0123456789\n"},
        {"a child that reads none of its input", PROCESS_PROBE, {"exit", "0"}, std::string(4 << 20, '7')},
        {"a child killed by a signal", PROCESS_PROBE, {"signal", "9"}, ""},
        {"a program that cannot start", file("no-such-program"), {}, "x\n"},
    };
    SpawnProcessRunner runner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int run = 0; run < 3; ++run) {
            // EDOM serves as a marker; any change to errno by Run fails the check.
            errno = EDOM;
            runner.Run(c.program, c.arguments, c.input);
            const int errnoAfter = errno;
            EXPECT_EQ(EDOM, errnoAfter);

            struct sigaction now {};
            sigaction(SIGUSR1, nullptr, &now);
            // Compared as void*, so a failure prints the two addresses.
            EXPECT_EQ(reinterpret_cast<void*>(countUsr1), reinterpret_cast<void*>(now.sa_handler));
            sigaction(SIGPIPE, nullptr, &now);
            EXPECT_EQ(reinterpret_cast<void*>(SIG_IGN), reinterpret_cast<void*>(now.sa_handler));
            sigset_t maskAfter;
            pthread_sigmask(SIG_BLOCK, nullptr, &maskAfter);
            EXPECT_EQ(members(maskBefore), members(maskAfter));

            // The handler does not only look installed: it still runs.
            g_usr1Count = 0;
            // With SIGUSR1 unblocked, raise returns only after the handler has run, so the count
            // is checked at once.
            raise(SIGUSR1);
            EXPECT_EQ(1, g_usr1Count);
        }
    }

    // Restores the original SIGUSR1 action for later tests. CallerSignals restores SIGPIPE and the
    // mask when it leaves scope.
    sigaction(SIGUSR1, &previousUsr1, nullptr);
}

// Does nothing. It is installed only so SIGALRM interrupts blocking calls instead of ending the
// process.
extern "C" void countAlarm(int) {}

// A 10 ms SIGALRM timer interrupts the runner about twenty times while the probe sleeps 200 ms.
// Run must retry its interrupted calls and still report a normal exit with status 0.
TEST_F(ProcessRunnerTest, WaitOutlastsInterruptingSignals)
{
    struct sigaction action {};
    action.sa_handler = countAlarm;  // no SA_RESTART: the wait sees EINTR
    struct sigaction previous {};
    ASSERT_EQ(0, sigaction(SIGALRM, &action, &previous));
    itimerval every10ms{{0, 10000}, {0, 10000}};
    setitimer(ITIMER_REAL, &every10ms, nullptr);

    const ProcessResult result = probe({"sleep", "200"});

    // The timer is stopped and the old SIGALRM action restored before the checks, so no alarm
    // reaches later tests.
    itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &previous, nullptr);
    EXPECT_EQ(Outcome::Exited, result.outcome);
    EXPECT_EQ(0, result.code);
}

} // namespace
