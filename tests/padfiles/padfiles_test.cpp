/*
 * Google Test checks for the pad text helpers, the file wipe, the pad and settings file input and
 * output, and the recovery that runs after an interrupted save. Global operator new and delete are
 * replaced so that, while g_watchFrees is on, every freed block is searched for key text. The
 * crash tests fork a child, count the file layer's steps through SetFileStepHook and end the child
 * at a chosen step, then run RecoverPadFile in the parent and check what is left on disk. The wipe
 * observer and the step hook are process-wide, so each test sets them back to an empty function
 * when it is done.
 */
#include "PadFile.h"
#include "PadSettings.h"
#include "PadText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include <malloc.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Every block the program frees while a test watches is searched for key text: a copy left there is a copy of
// the key that no one can wipe any more.
namespace {

// Gate for noteFree: frees are scanned only while this is true, so a test turns it on just around
// the calls it watches.
std::atomic<bool> g_watchFrees{false};
// Points into a string the test keeps alive for the whole watch, so memmem always reads valid
// memory.
const char* g_watchedText = nullptr;
std::size_t g_watchedSize = 0;
// Number of freed blocks that still held the watched text; a watching test expects it to stay 0.
std::atomic<int> g_freedCopies{0};

// Searches the whole usable block, including any slack past the requested size, because key bytes
// left in that slack are also beyond anyone's reach once the block is freed.
void noteFree(void* block) noexcept
{
    if (block == nullptr || !g_watchFrees.load())
        return;
    // Valid only because the replaced operator new takes every block from malloc, so each block
    // reaching delete has a malloc size.
    const std::size_t size = ::malloc_usable_size(block);
    if (::memmem(block, size, g_watchedText, g_watchedSize) != nullptr)
        ++g_freedCopies;
}

} // namespace

// Allocates with malloc so that the free and malloc_usable_size calls in the delete operators
// match it; a request for 0 bytes asks for 1 so that each call still gets its own non-null block.
void* operator new(std::size_t size)
{
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}
// The scan has to run before free, since after free the allocator may reuse or overwrite the
// bytes.
void operator delete(void* block) noexcept
{
    noteFree(block);
    std::free(block);
}
// The sized form is replaced as well, since the library may call either form and each free must be
// scanned.
void operator delete(void* block, std::size_t) noexcept
{
    noteFree(block);
    std::free(block);
}

namespace {

// Unique scratch folder under /tmp, created by mkdtemp and removed with everything in it when the
// object goes out of scope.
class TempFolder {
public:
    TempFolder()
    {
        // Must be a writable array, because mkdtemp writes the unique name over the XXXXXX in
        // place.
        char pattern[] = "/tmp/padfiles-XXXXXX";
        m_path = ::mkdtemp(pattern);
    }
    ~TempFolder() { fs::remove_all(m_path); }
    // With an empty name this gives the folder path with a trailing slash, which the
    // unreadable-done test uses to chmod the folder itself.
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Binary mode writes CR LF pairs unchanged. The temporary stream is closed at the end of the
// statement, so the file is complete before the next line runs.
void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

/// A whole pad page whose five key lines are all the given line.
std::string page(int number, const std::string& keyLine)
{
    std::string text = "OTP " + std::to_string(number) + "\r\n";
    for (int line = 0; line < 5; ++line)
        text += keyLine + "\r\n";
    return text;
}

} // namespace

// One SplitLines case: name is printed on failure, and lines is the expected result for text.
struct SplitCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};

// The cases show that only CR LF ends a line: a lone CR or a lone LF stays inside its line, and a
// final CR LF adds no empty line.
TEST(PadText, SplitsAtCrLfOnly)
{
    const SplitCase cases[] = {
        {"empty text has no line", "", {}},
        {"a lone line break is one empty line", "\r\n", {""}},
        {"final break makes no extra line", "A\r\nB\r\n", {"A", "B"}},
        {"text without final break", "A\r\nB", {"A", "B"}},
        {"lone CR stays inside its line", std::string("A\rB\r\n"), {"A\rB"}},
        {"cipher line ends survive", "11111 \r22222 \r00700\r\n", {"11111 \r22222 \r00700"}},
        {"empty middle line counts", "A\r\n\r\nB\r\n", {"A", "", "B"}},
        {"lone LF is no line break", "A\nB", {"A\nB"}},
    };
    for (const SplitCase& c : cases) {
        EXPECT_EQ(c.lines, SplitLines(c.text)) << c.name;
        // The final-break case shows that JoinLines ends every line with CR LF, so "A\r\nB" would
        // come back as "A\r\nB\r\n"; only empty text or text ending in CR LF can round-trip.
        if (c.text.empty() || c.text.ends_with("\r\n")) {
            EXPECT_EQ(c.text, JoinLines(SplitLines(c.text))) << c.name;
        }
    }
}

// Three pages of 1 header and 5 key lines give 18 lines. Erasing the first 6 drops page 101 whole,
// leaving 12 lines that start at "OTP 102".
TEST(PadText, ThreePagePadCountsEighteenLinesAndLosesAPage)
{
    std::string pad;
    for (int page = 101; page <= 103; ++page) {
        pad += "OTP " + std::to_string(page) + "\r\n";
        for (int line = 0; line < 5; ++line)
            pad += "12345 67890 12345 67890\r\n";
    }
    std::vector<std::string> lines = SplitLines(pad);
    ASSERT_EQ(18u, lines.size());
    EXPECT_EQ("OTP 101", lines[0]);
    EXPECT_EQ(pad, JoinLines(lines));
    lines.erase(lines.begin(), lines.begin() + 6);
    EXPECT_EQ(12u, lines.size());
    EXPECT_EQ("OTP 102", lines[0]);
}

// The observer reads the file at every pass: each of the 70 passes must hold 5 bytes of 0xFF, as
// many as the text, and after the wipe the file still exists with size 0.
TEST(WipeFile, EveryPassHoldsOnlyFfBytesAndTheEndIsEmpty)
{
    TempFolder folder;
    const std::string path = folder.file("pad.txt");
    writeBytes(path, "HELLO");
    std::vector<std::string> seen;
    SetWipePassObserver([&](int, const std::string& p) { seen.push_back(readBytes(p)); });
    WipeFile(path);
    // The observer is global, so clearing it keeps later tests from writing into this test's
    // vector.
    SetWipePassObserver({});
    ASSERT_EQ(70u, seen.size());
    for (const std::string& bytes : seen)
        EXPECT_EQ(std::string(5, '\xFF'), bytes);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(0u, fs::file_size(path));
}

// Even with nothing to overwrite, all 70 passes run without error, and a missing file ends up
// created empty.
TEST(WipeFile, EmptyAndMissingFilesEndAsEmptyFiles)
{
    TempFolder folder;
    const std::string empty = folder.file("empty.txt");
    writeBytes(empty, "");
    const std::string missing = folder.file("missing.txt");
    for (const std::string& path : {empty, missing}) {
        int passes = 0;
        SetWipePassObserver([&](int, const std::string& p) {
            ++passes;
            EXPECT_EQ(0u, fs::file_size(p));
        });
        EXPECT_NO_THROW(WipeFile(path)) << path;
        SetWipePassObserver({});
        EXPECT_EQ(70, passes) << path;
        EXPECT_TRUE(fs::exists(path)) << path;
        EXPECT_EQ(0u, fs::file_size(path)) << path;
    }
}

// The wipe must not create missing folders on its way to the file.
TEST(WipeFile, MissingFolderFailsAndCreatesNothing)
{
    TempFolder folder;
    const std::string path = folder.file("OTP/sotpfile.txt");
    EXPECT_THROW(WipeFile(path), EInOutError);
    EXPECT_FALSE(fs::exists(folder.file("OTP")));
}

// The error message must carry the path, and the regular file sitting in the folder's place keeps
// its bytes.
TEST(WipeFile, PathUnderARegularFileFails)
{
    TempFolder folder;
    writeBytes(folder.file("OTP"), "not a folder");
    try {
        WipeFile(folder.file("OTP/sotpfile.txt"));
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_NE(std::string::npos, std::string(e.what()).find("OTP/sotpfile.txt")) << e.what();
    }
    EXPECT_EQ("not a folder", readBytes(folder.file("OTP")));
}

// The child finishes with _exit so that the forked copy runs no gtest teardown or exit handlers.
// The parent checks its exit code and then that the read-only file still holds its text.
TEST(WipeFile, ReadOnlyFileFailsAndKeepsItsContent)
{
    TempFolder folder;
    const std::string path = folder.file("pad.txt");
    writeBytes(path, "OTP 101\r\n");
    ASSERT_EQ(0, ::chmod(path.c_str(), 0444));
    // Root writes through permission bits: the wipe runs in a child that gives up root first.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        try {
            WipeFile(path);
        } catch (const EInOutError&) {
            ::_exit(0);
        }
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status)) << "1: no error raised, 3: could not drop root";
    EXPECT_EQ("OTP 101\r\n", readBytes(path));
}

// Both a new file and one that already existed with mode 0644 must end at mode 0600 with the saved
// bytes, and no part or done file may be left beside them.
TEST(PadFileIo, SaveThenReadGivesTheSameBytesAndOwnerOnlyFiles)
{
    TempFolder folder;
    const std::string text = "OTP 007\r\n12345 67890 12345 67890\r\n";
    const struct {
        const char* name;
        bool existed;
    } cases[] = {{"new pad file", false}, {"existing file with loose permissions", true}};
    for (const auto& c : cases) {
        const std::string path = folder.file(std::string(c.name) + ".txt");
        if (c.existed) {
            writeBytes(path, "old");
            ASSERT_EQ(0, ::chmod(path.c_str(), 0644));
        }
        SavePadFile(path, text);
        EXPECT_EQ(text, ReadPadFile(path)) << c.name;
        struct stat info {};
        ASSERT_EQ(0, ::stat(path.c_str(), &info));
        EXPECT_EQ(0600u, info.st_mode & 0777) << c.name;
        EXPECT_FALSE(fs::exists(PadPartPath(path)) || fs::exists(PadDonePath(path))) << c.name;
    }
}

// The error has to name the file that could not be read.
TEST(PadFileIo, ReadingAMissingFileFailsWithItsName)
{
    TempFolder folder;
    try {
        ReadPadFile(folder.file("rotpfile.txt"));
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_NE(std::string::npos, std::string(e.what()).find("rotpfile.txt")) << e.what();
    }
}

TEST(PadFileIo, SavingUnderARegularFileFails)
{
    TempFolder folder;
    writeBytes(folder.file("OTP"), "x");
    EXPECT_THROW(SavePadFile(folder.file("OTP/rotpfile.txt"), "text"), EInOutError);
}

// The old pad must survive unchanged, and no done file may appear when the part step fails.
TEST(PadFileIo, AFailedSaveKeepsTheOldTextAndLeavesNothingBehind)
{
    TempFolder folder;
    const std::string path = folder.file("sotpfile.txt");
    writeBytes(path, "OTP 101\r\n");
    // A folder where the new text would go: the first step fails, whoever runs the test.
    fs::create_directory(PadPartPath(path));
    EXPECT_THROW(SavePadFile(path, "OTP 102\r\n"), EInOutError);
    EXPECT_EQ("OTP 101\r\n", readBytes(path));
    EXPECT_FALSE(fs::exists(PadDonePath(path)));
}

// What stands in a pad file's place that is not a regular file is never read, written or followed.
enum class Intruder { Link, Fifo, Folder, HardLink };

// reason is the text that the error message for this kind of intruder must contain.
struct IntruderCase {
    const char* name;
    Intruder intruder;
    const char* reason;
};

const IntruderCase kIntruders[] = {
    {"symbolic link", Intruder::Link, "symbolic link"},
    {"FIFO", Intruder::Fifo, "not a regular file"},
    {"folder", Intruder::Folder, "folder"},
    {"hard link", Intruder::HardLink, "other links"},
};

// Symbolic and hard links point at target; the FIFO and the folder do not use it. A failing ASSERT
// returns from this helper only, so the calling test goes on after it and reports the failure.
void plant(Intruder intruder, const std::string& path, const std::string& target)
{
    switch (intruder) {
    case Intruder::Link:
        ASSERT_EQ(0, ::symlink(target.c_str(), path.c_str()));
        break;
    case Intruder::Fifo:
        ASSERT_EQ(0, ::mkfifo(path.c_str(), 0600));
        break;
    case Intruder::Folder:
        ASSERT_TRUE(fs::create_directory(path));
        break;
    case Intruder::HardLink:
        ASSERT_EQ(0, ::link(target.c_str(), path.c_str()));
        break;
    }
}

// Each of the three calls must throw EInOutError with the case's reason. Opening the FIFO for
// reading would wait for a writer, so the test would hang if any call opened it. The target behind
// the links keeps its text, and no part or done file appears.
TEST(PadFileIo, ANonRegularPadFileIsRefusedAndNothingIsWrittenThroughIt)
{
    for (const IntruderCase& c : kIntruders) {
        TempFolder folder;
        const std::string target = folder.file("target.txt");
        writeBytes(target, "OTP 101\r\n");
        const std::string path = folder.file("sotpfile.txt");
        plant(c.intruder, path, target);
        for (const auto& call : std::vector<std::function<void()>>{
                 [&] { ReadPadFile(path); },
                 [&] { SavePadFile(path, "OTP 102\r\n"); },
                 [&] { WipeFile(path); },
             }) {
            try {
                call();
                ADD_FAILURE() << c.name << ": no error";
            } catch (const EInOutError& e) {
                EXPECT_NE(std::string::npos, std::string(e.what()).find(c.reason)) << c.name << ": " << e.what();
            }
        }
        EXPECT_EQ("OTP 101\r\n", readBytes(target)) << c.name;
        EXPECT_FALSE(fs::exists(PadPartPath(path)) || fs::exists(PadDonePath(path))) << c.name;
    }
}

// The settings reader must return no value from what stands in the file's place, and the writer
// must report false and leave the linked target untouched.
TEST(PadSettingsFile, ANonRegularSettingsFileIsIgnoredAndNeverWritten)
{
    for (const IntruderCase& c : kIntruders) {
        TempFolder folder;
        const std::string target = folder.file("target.ini");
        writeBytes(target, "[TApplication.OTPForm2]\nBeginNo1_Value=7\n");
        const std::string path = folder.file("otp-encryption.ini");
        plant(c.intruder, path, target);
        EXPECT_FALSE(ReadPadSettingsFile(path).BeginNo1_Value.has_value()) << c.name;
        EXPECT_FALSE(WritePadSettingsFile(path, PadSettingsValues())) << c.name;
        EXPECT_EQ("[TApplication.OTPForm2]\nBeginNo1_Value=7\n", readBytes(target)) << c.name;
    }
}

// A crash at any instant of a save, and again at any instant of the recovery after it: once recovered, the pad
// holds its whole old or its whole new text, and nothing is left beside it.

/// A new folder where the crashes are simulated: in memory when the machine has it, so that thousands of syncs
/// stay cheap.
std::string makeCrashFolder()
{
    char pattern[64];
    std::snprintf(pattern, sizeof pattern, "%s/padcrash-XXXXXX", fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp");
    return ::mkdtemp(pattern);
}

/// Runs the action in a child process that dies (as by a kill) right after the file layer's step number stopAt;
/// returns whether it died there (false: the action ended first). A failing step, when named, fails the first time.
bool runKilledAfterStep(const std::function<void()>& action, int stopAt, const char* failingStep = nullptr)
{
    const pid_t child = ::fork();
    if (child == 0) {
        int steps = 0;
        bool failed = false;
        SetFileStepHook([&](const char* step, const std::string& path) {
            if (++steps == stopAt)
                ::_exit(42);
            if (failingStep && !failed && std::string(step) == failingStep) {
                failed = true;
                throw EInOutError("Cannot flush folder \"" + path + "\": Input/output error");
            }
        });
        try {
            action();
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 42;
}

// Runs the action for real in this process, so callers reset the files before every run that
// follows.
int countSteps(const std::function<void()>& action)
{
    int steps = 0;
    SetFileStepHook([&](const char*, const std::string&) { ++steps; });
    action();
    SetFileStepHook({});
    return steps;
}

// Step name compared with the hook's step string to pick the folder sync that follows the commit.
constexpr const char* kCommitSync = "fsync folder after commit";

// Old state of a crash case: a pad with this text, or, with nullopt, no pad at all.
struct CrashCase {
    const char* name;
    std::optional<std::string> oldText; // nullopt: the pad file does not exist yet
};

// The old state is a missing pad when oldText is nullopt, otherwise an existing pad with exactly
// that text; the new state always needs the pad to exist with newText. The part, done and raw
// files must all be gone, including the raw file that reset plants.
void expectWholeOldOrNew(const std::string& path, const CrashCase& c, const std::string& newText, int step)
{
    const bool exists = fs::exists(path);
    const std::string now = exists ? readBytes(path) : std::string();
    const bool isOld = c.oldText ? exists && now == *c.oldText : !exists;
    EXPECT_TRUE(isOld || (exists && now == newText)) << c.name << ", killed after step " << step << ": "
                                                     << now.size() << " bytes";
    for (const std::string& leftover : {PadPartPath(path), PadDonePath(path), PadRawPath(path)})
        EXPECT_FALSE(fs::exists(leftover)) << c.name << ", killed after step " << step << ": " << leftover;
}

// Three starting states: a pad with two pages, an empty pad, and no pad. Each one is killed after
// every save step and then recovered.
TEST(CrashSafeSave, AKillAtEveryStepLeavesTheWholeOldOrNewTextAfterRecovery)
{
    const std::string newText = page(102, "12345 67890 12345 67890");
    const CrashCase cases[] = {
        {"pad file with pages", page(101, "98765 43210 98765 43210") + newText},
        {"empty pad file", std::string()},
        {"no pad file yet", std::nullopt},
    };
    for (const CrashCase& c : cases) {
        const std::string folder = makeCrashFolder();
        const std::string path = folder + "/sotpfile.txt";
        // Removes the pad and its part and done files, writes back the old state, and plants
        // generator output in the raw place so that recovery also has to remove it.
        const auto reset = [&] {
            for (const std::string& p : {path, PadPartPath(path), PadDonePath(path)})
                fs::remove(p);
            if (c.oldText)
                writeBytes(path, *c.oldText);
            writeBytes(PadRawPath(path), "leftover generator output\n");
        };
        const auto save = [&] { SavePadFile(path, newText); };
        const auto recover = [&] { RecoverPadFile(path); };
        reset();
        // Runs one full save to learn how many steps a kill can land after.
        const int saveSteps = countSteps(save);
        ASSERT_GT(saveSteps, c.oldText ? 210 : 5) << c.name << ": every wipe pass is a step";
        for (int step = 1; step <= saveSteps; ++step) {
            reset();
            ASSERT_TRUE(runKilledAfterStep(save, step)) << c.name << ": step " << step;
            RecoverPadFile(path);
            expectWholeOldOrNew(path, c, newText, step);
        }
        // The recovery itself killed: sample save steps, every recovery step.
        for (int step = 1; step <= saveSteps; step += 29) {
            reset();
            ASSERT_TRUE(runKilledAfterStep(save, step));
            // Each round starts again from a fresh killed save, since the previous recovery has
            // changed the files. The loop ends on the first recovery that finishes before its
            // chosen step is reached.
            for (int recoveryStep = 1;; recoveryStep += 3) {
                reset();
                ASSERT_TRUE(runKilledAfterStep(save, step));
                const bool killed = runKilledAfterStep(recover, recoveryStep);
                // A last recovery runs uninterrupted in the parent, as the next start would.
                RecoverPadFile(path);
                expectWholeOldOrNew(path, c, newText, step);
                if (!killed)
                    break;
            }
        }
        fs::remove_all(folder);
    }
}

// The observer records the files that reach pass 70, that is, the wipes that finish.
TEST(CrashSafeSave, AnEarlierUnfinishedSaveIsFinishedAndWipedFirst)
{
    const std::string folder = makeCrashFolder();
    const std::string path = folder + "/sotpfile.txt";
    // A save failed at its wipe: the pad is half 0xFF, its complete new text waits beside it.
    const std::string waiting = page(102, "12345 67890 12345 67890");
    const std::string newText = page(103, "98765 43210 98765 43210");
    // The pad is 20 bytes of 0xFF followed by "OTP 101\r\n", and the done file holds a complete
    // page waiting to become the pad.
    const auto reset = [&] {
        writeBytes(path, std::string(20, '\xff') + "OTP 101\r\n");
        writeBytes(PadDonePath(path), waiting);
    };
    const auto save = [&] { SavePadFile(path, newText); };
    reset();
    std::vector<std::string> wiped;
    SetWipePassObserver([&](int pass, const std::string& file) {
        if (pass == 70)
            wiped.push_back(file);
    });
    save();
    SetWipePassObserver({});
    // The waiting text became the pad and was wiped in its turn, like any old text.
    EXPECT_EQ((std::vector<std::string>{path, path}), wiped);
    EXPECT_EQ(newText, readBytes(path));
    EXPECT_FALSE(fs::exists(PadDonePath(path)));

    reset();
    const int steps = countSteps(save);
    // After the waiting text has been taken in, it counts as the old text: every kill must end in
    // either the waiting page or the new one.
    const CrashCase c{"unfinished earlier save", waiting};
    for (int step = 1; step <= steps; ++step) {
        reset();
        ASSERT_TRUE(runKilledAfterStep(save, step)) << step;
        RecoverPadFile(path);
        expectWholeOldOrNew(path, c, newText, step);
    }
    fs::remove_all(folder);
}

// The settings writer is killed after each of its steps with no recovery run afterwards, and the
// file must still hold exactly the old or the new formatted text.
TEST(CrashSafeSave, TheSettingsFileIsReplacedInOneStep)
{
    const std::string folder = makeCrashFolder();
    const std::string path = folder + "/otp-encryption.ini";
    PadSettingsValues stored;
    stored.ScramblePattern1_Text = "1,2;3,4";
    stored.Sha512HashPW1_Checked = false;
    const std::string oldText = FormatPadSettings(PadSettingsValues());
    const std::string newText = FormatPadSettings(stored);
    // Turns the writer's false result into a throw, so that the child ends with code 1 and
    // countSteps sees a failure.
    const auto write = [&] {
        if (!WritePadSettingsFile(path, stored))
            throw EInOutError("not written");
    };
    writeBytes(path, oldText);
    const int steps = countSteps(write);
    ASSERT_GT(steps, 3);
    for (int step = 1; step <= steps; ++step) {
        writeBytes(path, oldText);
        ASSERT_TRUE(runKilledAfterStep(write, step)) << step;
        const std::string now = readBytes(path);
        EXPECT_TRUE(now == oldText || now == newText) << "killed after step " << step << ": " << now;
    }
    fs::remove_all(folder);
}

// A 0xFF pad with a done file beside it must be refused when read; once recovery has run, the done
// page is what a read returns.
TEST(CrashSafeSave, APadIsNotReadWhileAnInterruptedSaveIsUnfinished)
{
    TempFolder folder;
    const std::string path = folder.file("rotpfile.txt");
    writeBytes(path, std::string(9, '\xff'));
    writeBytes(PadDonePath(path), page(101, "12345 67890 12345 67890"));
    EXPECT_THROW(ReadPadFile(path), EInOutError);
    RecoverPadFile(path);
    EXPECT_EQ(page(101, "12345 67890 12345 67890"), ReadPadFile(path));
}

// Each file beside the pad is a symbolic link to target. Recovery must remove the links themselves
// and leave target and the pad as they were.
TEST(CrashSafeSave, RecoveryRemovesLinksBesideThePadWithoutFollowingThem)
{
    TempFolder folder;
    const std::string target = folder.file("target.txt");
    writeBytes(target, "keep");
    const std::string path = folder.file("sotpfile.txt");
    writeBytes(path, "OTP 101\r\n");
    for (const std::string& beside : {PadPartPath(path), PadDonePath(path), PadRawPath(path)})
        ASSERT_EQ(0, ::symlink(target.c_str(), beside.c_str()));
    RecoverPadFile(path);
    EXPECT_EQ("keep", readBytes(target));
    EXPECT_EQ("OTP 101\r\n", readBytes(path));
    // symlink_status looks at the link itself; fs::exists on the path alone would follow the link
    // to target, which still exists.
    for (const std::string& beside : {PadPartPath(path), PadDonePath(path), PadRawPath(path)})
        EXPECT_FALSE(fs::exists(fs::symlink_status(beside))) << beside;
}

TEST(CrashSafeSave, AFailedCommitSyncKeepsTheOldTextAsThePads)
{
    // Until the folder holding the done file is flushed, a power loss may bring back the old text: the save must
    // then count as failed, whether or not its done file is later found.
    const std::string oldText = page(101, "98765 43210 98765 43210") + page(102, "12345 67890 12345 67890");
    const std::string newText = page(102, "12345 67890 12345 67890");
    const std::string folder = makeCrashFolder();
    const std::string path = folder + "/sotpfile.txt";
    const auto reset = [&] {
        for (const std::string& p : {path, PadPartPath(path), PadDonePath(path)})
            fs::remove(p);
        writeBytes(path, oldText);
    };
    reset();
    bool failed = false;
    // Throws once, at the first commit sync, as a failing folder flush would.
    SetFileStepHook([&](const char* step, const std::string& stepPath) {
        if (!failed && std::string(step) == kCommitSync) {
            failed = true;
            throw EInOutError("Cannot flush folder \"" + stepPath + "\": Input/output error");
        }
    });
    try {
        SavePadFile(path, newText);
        ADD_FAILURE() << "no error";
    } catch (const EPadSaveUnfinished& e) {
        ADD_FAILURE() << "reported as complete: " << e.what();
    } catch (const EInOutError& e) {
        EXPECT_NE(std::string::npos, std::string(e.what()).find("Input/output error")) << e.what();
    }
    SetFileStepHook({});
    EXPECT_TRUE(failed);
    // After the failed sync the pad must still hold the old text, with no part or done file left.
    EXPECT_EQ(oldText, readBytes(path));
    EXPECT_FALSE(fs::exists(PadPartPath(path)) || fs::exists(PadDonePath(path)));

    // A kill at any step after the failed sync: the pad holds the whole old text or the whole new one.
    const CrashCase c{"failed commit sync", oldText};
    // Every run fails once at the commit sync. The step number rises until a run ends without
    // being killed, so the loop also covers the steps after the failure.
    for (int step = 1;; ++step) {
        reset();
        const bool killed = runKilledAfterStep([&] { SavePadFile(path, newText); }, step, kCommitSync);
        RecoverPadFile(path);
        expectWholeOldOrNew(path, c, newText, step);
        if (!killed)
            break;
    }
    fs::remove_all(folder);
}

// Hard-links a file beside the pad to an unrelated backup file. Whether or not the action is
// refused, the backup and the pad keep their text. kept tells whether the beside name must still
// exist afterwards.
TEST(CrashSafeSave, FilesBesideThePadWithOtherLinksAreNeverWipedOrWrittenThrough)
{
    const std::string pad = page(101, "98765 43210 98765 43210");
    const std::string backup = "the other file's own text";
    struct Case {
        const char* name;
        std::string (*beside)(const std::string&);
        std::function<void(const std::string& path)> action;
        bool refused;  // the action fails naming the link
        bool kept;     // the link stays; otherwise only its name is removed
    };
    const auto save = [](const std::string& path) { SavePadFile(path, page(102, "12345 67890 12345 67890")); };
    const Case cases[] = {
        {"new text of a save", PadPartPath, save, true, false},
        {"new text at start-up", PadPartPath, RecoverPadFile, false, false},
        {"generator output at start-up", PadRawPath, RecoverPadFile, false, false},
        {"complete text at start-up", PadDonePath, RecoverPadFile, true, true},
        {"complete text before a save", PadDonePath, save, true, true},
        {"settings new text", PadPartPath,
         [](const std::string& path) {
             // Uses the pad path as the settings path and turns the writer's false result into the
             // error text the check below looks for.
             if (!WritePadSettingsFile(path, PadSettingsValues()))
                 throw EInOutError("Cannot use file \"" + PadPartPath(path) + "\": it has other links");
         },
         true, false},
        {"settings new text at start-up", PadPartPath, DiscardPadSettingsLeftover, false, false},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const std::string path = folder.file("sotpfile.txt");
        const std::string other = folder.file("backup.txt");
        writeBytes(path, pad);
        writeBytes(other, backup);
        // beside is a path function such as PadPartPath or PadDonePath, applied to this case's pad
        // path.
        const std::string beside = c.beside(path);
        ASSERT_EQ(0, ::link(other.c_str(), beside.c_str())) << c.name;
        try {
            c.action(path);
            EXPECT_FALSE(c.refused) << c.name << ": no error";
        } catch (const EInOutError& e) {
            EXPECT_TRUE(c.refused) << c.name << ": " << e.what();
            EXPECT_NE(std::string::npos, std::string(e.what()).find(beside + "\": it has other links"))
                << c.name << ": " << e.what();
        }
        EXPECT_EQ(backup, readBytes(other)) << c.name;
        EXPECT_EQ(pad, readBytes(path)) << c.name;
        EXPECT_EQ(c.kept, fs::exists(beside)) << c.name;
    }
}

// Each done file must replace the pad byte for byte, however its text is laid out, and must then
// be gone and be what ReadPadFile returns.
TEST(CrashSafeSave, ALeftoverDoneFileReplacesThePadWhateverItsText)
{
    // A done file is only ever a part file written whole and flushed: its text is the save's, and the user may have
    // made any text of a pad in the pad window.
    const std::string pad = page(101, "98765 43210 98765 43210") + page(102, "12345 67890 12345 67890");
    const std::string key = "12345 67890 12345 67890";
    const struct {
        const char* name;
        std::string done;
    } cases[] = {
        {"whole pages", page(102, key) + page(103, key)},
        {"empty pad", ""},
        {"four-digit page number", page(1000, key)},
        {"short key lines from a short generator line", "OTP 102\r\n1\r\n\r\n\r\n\r\n\r\n"},
        {"an empty line", "\r\n" + page(102, key)},
        {"a letter in a key line", page(102, "12345 67890 12345 6789O")},
        {"a short header", page(102, key).replace(0, 7, "OTP 7")},
        {"header only", "OTP 102\r\n"},
        {"33 bytes", "OTP 101\r\n12345 67890 12345 67890\r\n"},
        {"no line break at the end", page(102, key).substr(0, page(102, key).size() - 2)},
        {"LF line ends", "OTP 102\n" + key + "\n" + key + "\n" + key + "\n" + key + "\n" + key + "\n"},
        {"a lone CR in a key line", page(102, "12345 67890\r12345 67890")},
        {"a blank at the end of a key line", page(102, key + " ")},
        {"0xFF bytes", std::string(60, '\xff') + page(102, key).substr(60)},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        const std::string path = folder.file("sotpfile.txt");
        writeBytes(path, pad);
        writeBytes(PadDonePath(path), c.done);
        try {
            RecoverPadFile(path);
        } catch (const EInOutError& e) {
            ADD_FAILURE() << c.name << ": " << e.what();
        }
        EXPECT_EQ(c.done, readBytes(path)) << c.name;
        EXPECT_FALSE(fs::exists(PadDonePath(path))) << c.name;
        EXPECT_EQ(c.done, ReadPadFile(path)) << c.name;

        // The same before a save: the waiting text takes the pad's place, and the new one follows.
        writeBytes(PadDonePath(path), c.done);
        SavePadFile(path, page(103, key));
        EXPECT_EQ(page(103, key), readBytes(path)) << c.name;
        EXPECT_FALSE(fs::exists(PadDonePath(path))) << c.name;
    }
}

// A symbolic link or a FIFO in the done file's place is removed without an error. A folder or a
// hard link is refused with a message naming the done path and is left where it is. In every case
// the pad and target keep their text.
TEST(CrashSafeSave, ALeftoverDoneFileThatIsNoRegularFileNeverReplacesThePad)
{
    const std::string pad = page(101, "98765 43210 98765 43210");
    const struct {
        const char* name;
        Intruder intruder;
        const char* reason;  // nullptr: removed without a word, as it was never a save's
    } cases[] = {
        {"symbolic link", Intruder::Link, nullptr},
        {"FIFO", Intruder::Fifo, nullptr},
        {"folder", Intruder::Folder, "it is a folder"},
        {"hard link", Intruder::HardLink, "it has other links"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        const std::string path = folder.file("sotpfile.txt");
        const std::string target = folder.file("target.txt");
        writeBytes(path, pad);
        writeBytes(target, page(102, "12345 67890 12345 67890"));
        plant(c.intruder, PadDonePath(path), target);
        try {
            RecoverPadFile(path);
            EXPECT_EQ(nullptr, c.reason) << c.name << ": no error";
        } catch (const EInOutError& e) {
            ASSERT_NE(nullptr, c.reason) << c.name << ": " << e.what();
            EXPECT_NE(std::string::npos, std::string(e.what()).find(PadDonePath(path) + "\": " + c.reason))
                << c.name << ": " << e.what();
        }
        EXPECT_EQ(pad, readBytes(path)) << c.name;
        EXPECT_EQ(page(102, "12345 67890 12345 67890"), readBytes(target)) << c.name;
        // Checks the done entry itself without following a link: it must remain exactly in the
        // cases that raise an error.
        EXPECT_EQ(c.reason != nullptr, fs::exists(fs::symlink_status(PadDonePath(path)))) << c.name;
    }
}

TEST(CrashSafeSave, AnUnreadableLeftoverDoneFileLeavesBothFiles)
{
    TempFolder folder;
    const std::string path = folder.file("sotpfile.txt");
    const std::string pad = page(101, "98765 43210 98765 43210");
    const std::string done = page(102, "12345 67890 12345 67890");
    writeBytes(path, pad);
    writeBytes(PadDonePath(path), done);
    // Everything open to the user the recovery runs as, except reading the done file; root reads it all the same,
    // so the recovery runs in a child that gives up root first.
    ASSERT_EQ(0, ::chmod(folder.file("").c_str(), 0777));
    ASSERT_EQ(0, ::chmod(path.c_str(), 0666));
    ASSERT_EQ(0, ::chmod(PadDonePath(path).c_str(), 0222));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        try {
            RecoverPadFile(path);
        } catch (const EInOutError& e) {
            ::_exit(std::string(e.what()).find(PadDonePath(path)) != std::string::npos ? 0 : 2);
        }
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status)) << "1: no error raised, 2: the error does not name the file, 3: still root";
    EXPECT_EQ(pad, readBytes(path));
    // Read back only once its owner may read it again: as that owner, not only as root.
    ASSERT_EQ(0, ::chmod(PadDonePath(path).c_str(), 0600));
    EXPECT_EQ(done, readBytes(PadDonePath(path)));
}

// PadFileHolds is true when the pad has exactly the text, or when a waiting done file has it. A
// folder in the done file's place does not stop a matching pad from counting.
TEST(CrashSafeSave, APadFileHoldsTheTextTheNextStartReads)
{
    const std::string text = page(101, "98765 43210 98765 43210");
    const std::string other = page(102, "12345 67890 12345 67890");
    const struct {
        const char* name;
        std::optional<std::string> pad;   // nullopt: missing
        std::optional<std::string> done;  // nullopt: none; "/": a folder
        bool holds;
    } cases[] = {
        {"the same text", text, std::nullopt, true},
        {"another text", other, std::nullopt, false},
        {"a prefix of it", text.substr(0, 9), std::nullopt, false},
        {"an empty pad", std::string(), std::nullopt, false},
        {"a missing file", std::nullopt, std::nullopt, false},
        {"a waiting done file with the text", std::string(text.size(), '\xff'), text, true},
        {"a waiting done file with another text", text, other, false},
        {"a folder in the done file's place", text, std::string("/"), true},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        const std::string path = folder.file("sotpfile.txt");
        if (c.pad)
            writeBytes(path, *c.pad);
        // A nullopt done never equals "/", so it falls through both branches and nothing is
        // planted.
        if (c.done == std::string("/"))
            ASSERT_TRUE(fs::create_directory(PadDonePath(path))) << c.name;
        else if (c.done)
            writeBytes(PadDonePath(path), *c.done);
        EXPECT_EQ(c.holds, PadFileHolds(path, text)) << c.name;
    }
    TempFolder folder;
    // A missing file does not hold even the empty text; an existing empty file does.
    EXPECT_TRUE(PadFileHolds(folder.file("empty.txt"), "") == false);
    writeBytes(folder.file("empty.txt"), "");
    EXPECT_TRUE(PadFileHolds(folder.file("empty.txt"), ""));
}

TEST(PadFileIo, ReadingAPadLeavesNoCopyOfItsKeyInFreedMemory)
{
    // 2000 pages of 134 bytes make 268000 bytes, all key lines being this one text.
    const std::string key = "31415 92653 58979 32384";
    std::string pad;
    for (int number = 101; number < 2101; ++number)
        pad += page(number, key);  // 268 kB: more than any read's chunk
    TempFolder folder;
    const std::string path = folder.file("sotpfile.txt");
    writeBytes(path, pad);
    g_watchedText = key.data();
    g_watchedSize = key.size();
    g_freedCopies = 0;
    g_watchFrees = true;
    std::string text = ReadPadFile(path);
    const bool holds = PadFileHolds(path, pad);
    // The watch is turned off around the test's own write, since the ofstream's buffer held the
    // key text when it was freed.
    g_watchFrees = false;  // the stream's own buffer held what it wrote
    writeBytes(PadDonePath(path), pad);
    g_watchFrees = true;
    RecoverPadFile(path);  // reads the waiting text whole before it takes the pad's place
    g_watchFrees = false;
    EXPECT_EQ(0, g_freedCopies.load());
    EXPECT_TRUE(holds);
    EXPECT_EQ(pad, text);
    EXPECT_EQ(pad, readBytes(path));
    // Wipes the test's own copy before the string frees it, so that no key text is left in freed
    // memory after the test.
    explicit_bzero(text.data(), text.size());
}

// ReadRegularFile must keep reading until end of file rather than stopping at the size that stat
// reports.
TEST(PadFileIo, AFileThatGrowsWhileItIsReadIsReadWhole)
{
    // A file of the process file system tells a size of 0 and then gives its text.
    const std::string expected = readBytes("/proc/self/cmdline");
    ASSERT_FALSE(expected.empty());
    struct stat info {};
    ASSERT_EQ(0, ::stat("/proc/self/cmdline", &info));
    // Checks the premise: stat reports 0 bytes for a file that does have text.
    ASSERT_EQ(0, info.st_size);
    EXPECT_EQ(expected, ReadRegularFile("/proc/self/cmdline"));
}
