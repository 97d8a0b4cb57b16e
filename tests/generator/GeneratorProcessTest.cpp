// The built generator run as a process, as the pad window runs it.
#include "PadDigitStream.h"
#include "PadLines.h"
#include "ParentWatch.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <chrono>
#include <thread>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Our environment with the parent's process id set to parentPid, or without
// it when parentPid is null.
struct Environment {
    explicit Environment(const char* parentPid)
    {
        const std::string prefix = std::string(kParentVariable) + "=";
        for (char** entry = environ; *entry; ++entry) {
            if (!std::string_view(*entry).starts_with(prefix))
                pointers.push_back(*entry);
        }
        if (parentPid) {
            own = prefix + parentPid;
            pointers.push_back(own.data());
        }
        pointers.push_back(nullptr);
    }
    std::string own;
    std::vector<char*> pointers;
};

// Runs the generator with the given arguments, feeding stdinText on its
// standard input (then closing it); collects both outputs. A fileSizeLimit
// makes its writes fail past that many bytes (EFBIG), even for root. The
// parent's process id is passed as parentPid, or not at all.
RunResult runGenerator(const std::vector<std::string>& args, const std::string& stdinText = {},
                       rlim_t fileSizeLimit = RLIM_INFINITY, const char* parentPid = nullptr)
{
    Environment environment(parentPid);
    std::signal(SIGPIPE, SIG_IGN);
    int in[2], out[2], err[2];
    EXPECT_EQ(0, pipe(in));
    EXPECT_EQ(0, pipe(out));
    EXPECT_EQ(0, pipe(err));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    for (const int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
        posix_spawn_file_actions_addclose(&actions, fd);

    std::vector<char*> argv;
    std::string program = OTP_GENERATOR_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (auto& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // The child inherits the limit and the ignored SIGXFSZ; ours are put back at once.
    rlimit previousLimit{};
    getrlimit(RLIMIT_FSIZE, &previousLimit);
    const auto previousXfsz = std::signal(SIGXFSZ, SIG_IGN);
    if (fileSizeLimit != RLIM_INFINITY) {
        rlimit limit = previousLimit;
        limit.rlim_cur = fileSizeLimit;
        EXPECT_EQ(0, setrlimit(RLIMIT_FSIZE, &limit));
    }
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environment.pointers.data());
    setrlimit(RLIMIT_FSIZE, &previousLimit);
    std::signal(SIGXFSZ, previousXfsz);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    RunResult result;
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << program;
        return result;
    }

    if (!stdinText.empty())
        (void)!write(in[1], stdinText.data(), stdinText.size());
    close(in[1]);

    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0 && poll(fds, 2, -1) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            char buf[4096];
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            } else {
                sinks[i]->append(buf, static_cast<std::size_t>(n));
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

std::string readFile(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::string expectedPad(int lines, const std::string& seed)
{
    PadDigitStream digits({reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size()});
    std::string out;
    writePadLines({100, 5, lines}, digits, [&](std::span<const char> c) { out.append(c.data(), c.size()); });
    return out;
}

class GeneratorProcess : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "otp-generator-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(tmpl.data()));
        m_dir = tmpl;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir;
};

TEST_F(GeneratorProcess, WritesThePadAndNothingElse)
{
    const fs::path pad = m_dir / "sotpfile.txt";
    const RunResult r = runGenerator({"-d100", "-s5", "-n7", "-r0123456789", pad.string()});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("", r.out);
    EXPECT_EQ("", r.err);
    EXPECT_EQ(expectedPad(7, "0123456789"), readFile(pad));
    // A new pad file is for its owner only.
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write, fs::status(pad).permissions());
}

TEST_F(GeneratorProcess, SameCountAndSeedGiveTheSameFileAnywhere)
{
    fs::create_directory(m_dir / "elsewhere");
    const fs::path a = m_dir / "sotpfile.txt";
    const fs::path b = m_dir / "elsewhere" / "rotpfile.txt";
    ASSERT_EQ(0, runGenerator({"-d100", "-s5", "-n20", "-r55501234", a.string()}).status);
    ASSERT_EQ(0, runGenerator({"-d100", "-s5", "-n20", "-r55501234", b.string()}).status);
    EXPECT_EQ(readFile(a), readFile(b));
    EXPECT_EQ(20 * (3 + 119 + 2) + 11 * 1, static_cast<int>(readFile(a).size())); // "10)" .. "20)" one wider

    const fs::path c = m_dir / "other.txt";
    ASSERT_EQ(0, runGenerator({"-d100", "-s5", "-n20", "-r55501235", c.string()}).status);
    EXPECT_NE(readFile(a), readFile(c));
}

TEST_F(GeneratorProcess, SeedOnStandardInputEqualsSeedInArgument)
{
    const std::string seed = "98765432109876543210";
    const fs::path inArg = m_dir / "arg.txt";
    ASSERT_EQ(0, runGenerator({"-d100", "-s5", "-n5", "-r" + seed, inArg.string()}).status);
    for (const std::string& line : {seed + "\n", seed + "\r\n", seed, seed + "\nignored after the line"}) {
        const fs::path viaStdin = m_dir / "stdin.txt";
        const RunResult r = runGenerator({"-d100", "-s5", "-n5", "-r-", viaStdin.string()}, line);
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_EQ(readFile(inArg), readFile(viaStdin));
    }
}

// An older, longer output is replaced whole: no tail of it is left behind, and
// its loose mode goes with it.
TEST_F(GeneratorProcess, ReplacesALongerFile)
{
    const fs::path pad = m_dir / "sotpfile.txt.raw";
    std::ofstream(pad, std::ios::binary) << std::string(100000, 'x');
    ASSERT_EQ(0, chmod(pad.c_str(), 0644));
    ASSERT_EQ(0, runGenerator({"-d100", "-s5", "-n2", "-r42", pad.string()}).status);
    EXPECT_EQ(expectedPad(2, "42"), readFile(pad));
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write, fs::status(pad).permissions());
}

TEST_F(GeneratorProcess, BadArgumentsWriteNothing)
{
    struct Row {
        const char* name;
        std::vector<std::string> args; // the pad path is appended
        std::string stdinText;
    };
    const Row rows[] = {
        {"no count", {"-d100", "-s5", "-r31337"}, ""},
        {"count 0", {"-d100", "-s5", "-n0", "-r31337"}, ""},
        {"count not a number", {"-d100", "-s5", "-nten", "-r31337"}, ""},
        {"digits 0", {"-d0", "-s5", "-n3", "-r31337"}, ""},
        {"group 0", {"-d100", "-s0", "-n3", "-r31337"}, ""},
        {"unknown option", {"-d100", "-s5", "-n3", "-q", "-r31337"}, ""},
        {"no seed", {"-d100", "-s5", "-n3"}, ""},
        {"empty seed", {"-d100", "-s5", "-n3", "-r"}, ""},
        {"empty line on standard input", {"-d100", "-s5", "-n3", "-r-"}, "\n31337\n"},
        {"nothing on standard input", {"-d100", "-s5", "-n3", "-r-"}, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path pad = m_dir / "pad.txt";
        std::vector<std::string> args = row.args;
        args.push_back(pad.string());
        const RunResult r = runGenerator(args, row.stdinText);
        EXPECT_EQ(2, r.status);
        EXPECT_NE("", r.err);
        EXPECT_NE(std::string::npos, r.err.find("usage"));
        EXPECT_EQ(std::string::npos, r.err.find("31337")) << "the seed was printed";
        EXPECT_EQ("", r.out);
        EXPECT_FALSE(fs::exists(pad));
    }
    // No path at all.
    const RunResult r = runGenerator({"-d100", "-s5", "-n3", "-r31337"});
    EXPECT_EQ(2, r.status);
    EXPECT_NE("", r.err);
}

TEST_F(GeneratorProcess, UnwritablePathFails)
{
    // Root passes permission bits, so use paths that cannot be files at all.
    std::ofstream(m_dir / "file") << "a regular file";
    fs::create_directory(m_dir / "dir");
    for (const fs::path& pad : {m_dir / "file" / "pad.txt", m_dir / "dir", m_dir / "missing" / "pad.txt"}) {
        SCOPED_TRACE(pad.string());
        const RunResult r = runGenerator({"-d100", "-s5", "-n3", "-r31337", pad.string()});
        EXPECT_EQ(1, r.status);
        EXPECT_NE(std::string::npos, r.err.find("cannot write")) << r.err;
        EXPECT_EQ(std::string::npos, r.err.find("31337"));
        EXPECT_EQ("", r.out);
    }
    EXPECT_FALSE(fs::exists(m_dir / "missing"));
    EXPECT_TRUE(fs::is_directory(m_dir / "dir"));
    EXPECT_TRUE(fs::is_empty(m_dir / "dir"));
}

// A write failure mid-pad (a full disk, here a file size limit): the partial
// output is removed, not left to pass as new; the pad beside it stays.
TEST_F(GeneratorProcess, WriteFailureRemovesOnlyItsOwnOutput)
{
    const fs::path pad = m_dir / "sotpfile.txt";
    const fs::path raw = m_dir / "sotpfile.txt.raw";
    std::ofstream(pad, std::ios::binary) << "the old pad";
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "output existed" : "new output");
        if (existed)
            std::ofstream(raw, std::ios::binary) << "an old raw output";
        const RunResult r = runGenerator({"-d100", "-s5", "-n100", "-r31337", raw.string()}, {}, 1000);
        EXPECT_EQ(1, r.status);
        EXPECT_NE(std::string::npos, r.err.find("cannot write")) << r.err;
        EXPECT_EQ(std::string::npos, r.err.find("31337"));
        EXPECT_FALSE(fs::exists(fs::symlink_status(raw)));
        EXPECT_EQ("the old pad", readFile(pad));
    }
}

// Something other than a regular file at the output path is refused and left
// as it was; nothing is written through it.
TEST_F(GeneratorProcess, RefusesWhatIsNotARegularFile)
{
    const fs::path raw = m_dir / "sotpfile.txt.raw";
    const fs::path target = m_dir / "target.txt";
    struct Row {
        const char* name;
        std::function<void()> make;
        std::function<void()> check; // after the run, besides the kind of thing at the path
        const char* reason = "";     // expected in the error, where the system's own words are not
    };
    int reader = -1; // holds a FIFO open for reading, so that opening it for writing succeeds
    const Row rows[] = {
        {"symbolic link to a file",
         [&] {
             std::ofstream(target, std::ios::binary) << "the target";
             fs::create_symlink(target, raw);
         },
         [&] {
             EXPECT_EQ(target, fs::read_symlink(raw));
             EXPECT_EQ("the target", readFile(target));
         }},
        {"dangling symbolic link", [&] { fs::create_symlink(m_dir / "nowhere", raw); },
         [&] { EXPECT_FALSE(fs::exists(fs::symlink_status(m_dir / "nowhere"))); }},
        {"symbolic link to a device", [&] { fs::create_symlink("/dev/full", raw); },
         [&] { EXPECT_EQ(fs::path("/dev/full"), fs::read_symlink(raw)); }},
        {"FIFO nobody reads", [&] { ASSERT_EQ(0, mkfifo(raw.c_str(), 0600)); }, [] {}},
        {"FIFO with a reader",
         [&] {
             ASSERT_EQ(0, mkfifo(raw.c_str(), 0600));
             reader = open(raw.c_str(), O_RDONLY | O_NONBLOCK);
             ASSERT_GE(reader, 0);
         },
         [&] {
             char c = 0;
             EXPECT_GE(0, read(reader, &c, 1)) << "the generator wrote into the FIFO";
             close(reader);
         },
         "not a regular file"},
        {"folder",
         [&] {
             fs::create_directory(raw);
             std::ofstream(raw / "inside") << "kept";
         },
         [&] { EXPECT_EQ("kept", readFile(raw / "inside")); }},
        {"file with another link",
         [&] {
             std::ofstream(target, std::ios::binary) << "the target";
             fs::create_hard_link(target, raw);
         },
         [&] { EXPECT_EQ("the target", readFile(target)); },
         "has other links"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.make();
        const fs::file_type kind = fs::symlink_status(raw).type();
        const RunResult r = runGenerator({"-d100", "-s5", "-n3", "-r31337", raw.string()});
        EXPECT_EQ(1, r.status);
        EXPECT_NE(std::string::npos, r.err.find("cannot write")) << r.err;
        EXPECT_NE(std::string::npos, r.err.find(row.reason)) << r.err;
        EXPECT_EQ(std::string::npos, r.err.find("31337"));
        EXPECT_EQ(kind, fs::symlink_status(raw).type());
        row.check();
        fs::remove_all(raw);
        fs::remove(target);
    }
}

// The program that starts the generator names itself in the environment: the
// generator runs only while that program is its parent.
TEST_F(GeneratorProcess, RunsOnlyUnderTheParentNamedInItsEnvironment)
{
    const std::string self = std::to_string(getpid());
    struct Row {
        const char* name;
        const char* parentPid; // null: not given
        int status;
        const char* reason;
    };
    const Row rows[] = {
        {"not given (run by hand)", nullptr, 0, ""},
        {"its parent", self.c_str(), 0, ""},
        {"another process", "1", 1, "has ended"},
        {"empty", "", 2, kParentVariable},
        {"not a number", "12ab", 2, kParentVariable},
        {"negative", "-5", 2, kParentVariable},
        {"too large", "99999999999999999999", 2, kParentVariable},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path pad = m_dir / "sotpfile.txt.raw";
        const RunResult r = runGenerator({"-d100", "-s5", "-n3", "-r-", pad.string()}, "31337\n", RLIM_INFINITY,
                                         row.parentPid);
        EXPECT_EQ(row.status, r.status) << r.err;
        EXPECT_NE(std::string::npos, r.err.find(row.reason)) << r.err;
        EXPECT_EQ(row.status == 0, fs::exists(pad));
        fs::remove(pad);
    }
}

// Started with its parent's id, the generator dies with that parent, even
// while it waits for its seed.
TEST_F(GeneratorProcess, DiesWithTheParentNamedInItsEnvironment)
{
    // The test keeps the seed pipe open, so the generator never sees its input end; no other descriptor reaches it.
    int seed[2];
    int report[2];
    ASSERT_EQ(0, pipe2(seed, O_CLOEXEC));
    ASSERT_EQ(0, pipe2(report, O_CLOEXEC));
    const std::string pad = (m_dir / "sotpfile.txt.raw").string();
    const pid_t parent = fork();
    ASSERT_GE(parent, 0);
    if (parent == 0) {
        const std::string pid = std::to_string(getpid());
        Environment environment(pid.c_str());
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, seed[0], 0);
        std::string program = OTP_GENERATOR_PATH;
        std::string args[] = {"-d100", "-s5", "-n3", "-r-", pad};
        char* argv[] = {program.data(), args[0].data(), args[1].data(), args[2].data(), args[3].data(),
                        args[4].data(), nullptr};
        pid_t generator = -1;
        if (posix_spawn(&generator, program.c_str(), &actions, nullptr, argv, environment.pointers.data()) != 0)
            _exit(1);
        (void)!write(report[1], &generator, sizeof generator);
        pause();
        _exit(0);
    }
    close(report[1]);
    pid_t generator = -1;
    const bool reported = read(report[0], &generator, sizeof generator) == sizeof generator;
    close(report[0]);
    const auto state = [&] {
        std::ifstream in("/proc/" + std::to_string(generator) + "/stat");
        std::string line;
        std::getline(in, line);
        const std::size_t close = line.rfind(')');
        return close == std::string::npos || close + 2 >= line.size() ? 'X' : line[close + 2];
    };
    const auto running = [&] { return state() != 'X' && state() != 'Z'; };
    EXPECT_TRUE(reported);
    // It is running, waiting for the seed that never comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(reported && running());

    kill(parent, SIGKILL);
    waitpid(parent, nullptr, 0);
    bool ended = false;
    for (int poll = 0; poll < 1000 && reported && !ended; ++poll) {
        ended = !running();
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(ended) << "the generator outlived its parent";
    // A survivor ends at the end of its input; one that has not read it yet is killed, if it is still ours.
    const std::string command = readFile("/proc/" + std::to_string(generator) + "/cmdline");
    if (reported && !ended && command.find(pad) != std::string::npos)
        kill(generator, SIGKILL);
    close(seed[0]);
    close(seed[1]);
    EXPECT_FALSE(fs::exists(pad));
}

} // namespace
