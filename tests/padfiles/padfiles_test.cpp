#include "PadFile.h"
#include "PadText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class TempFolder {
public:
    TempFolder()
    {
        char pattern[] = "/tmp/padfiles-XXXXXX";
        m_path = ::mkdtemp(pattern);
    }
    ~TempFolder() { fs::remove_all(m_path); }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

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

} // namespace

struct SplitCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};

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
        if (c.text.empty() || c.text.ends_with("\r\n")) {
            EXPECT_EQ(c.text, JoinLines(SplitLines(c.text))) << c.name;
        }
    }
}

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

TEST(WipeFile, EveryPassHoldsOnlyFfBytesAndTheEndIsEmpty)
{
    TempFolder folder;
    const std::string path = folder.file("pad.txt");
    writeBytes(path, "HELLO");
    std::vector<std::string> seen;
    SetWipePassObserver([&](int, const std::string& p) { seen.push_back(readBytes(p)); });
    WipeFile(path);
    SetWipePassObserver({});
    ASSERT_EQ(70u, seen.size());
    for (const std::string& bytes : seen)
        EXPECT_EQ(std::string(5, '\xFF'), bytes);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(0u, fs::file_size(path));
}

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

TEST(WipeFile, MissingFolderFailsAndCreatesNothing)
{
    TempFolder folder;
    const std::string path = folder.file("OTP/sotpfile.txt");
    EXPECT_THROW(WipeFile(path), EInOutError);
    EXPECT_FALSE(fs::exists(folder.file("OTP")));
}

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

TEST(PadFileIo, WriteThenReadGivesTheSameBytesAndOwnerOnlyFiles)
{
    TempFolder folder;
    const std::string path = folder.file("sotpfile.txt");
    const std::string text = "OTP 007\r\n12345 67890 12345 67890\r\n";
    WritePadFile(path, text);
    EXPECT_EQ(text, ReadPadFile(path));
    struct stat info {};
    ASSERT_EQ(0, ::stat(path.c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777);
}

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

TEST(PadFileIo, WritingUnderARegularFileFails)
{
    TempFolder folder;
    writeBytes(folder.file("OTP"), "x");
    EXPECT_THROW(WritePadFile(folder.file("OTP/rotpfile.txt"), "text"), EInOutError);
}
