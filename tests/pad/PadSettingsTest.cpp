/*
 * Tests the settings file of the pad form. FormatPadSettings writes one section header and six
 * key=value lines in a fixed order, each ending in LF, with booleans as 1 or 0. ParsePadSettings
 * reads the text back into optional fields, leaving a field empty when its key is missing or its
 * page value is out of range. WritePadSettingsFile and ReadPadSettingsFile carry the same text to
 * and from disk; a written file is owner-only, and a failed read gives all-empty fields.
 */
#include "PadSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>

namespace {

TEST(PadSettings, FirstRunFileIsExact)
{
    // Default-constructed values give the first-run file: begin number 101, quantity 100, an empty
    // pattern and all three boxes ticked.
    EXPECT_EQ("[TApplication.OTPForm2]\n"
              "BeginNo1_Value=101\n"
              "Quanity1_Value=100\n"
              "ScramblePattern1_Text=\n"
              "ScramblePW1_Checked=1\n"
              "Sha512HashPW1_Checked=1\n"
              "ClearScramble1_Checked=1\n",
              FormatPadSettings(PadSettingsValues()));
}

TEST(PadSettings, ValuesWrittenAsTheyStand)
{
    // Every field differs from the default written at first run, so a swapped or ignored field
    // shows up. The pattern's commas, semicolons and inner blank survive a write and a parse
    // unchanged.
    PadSettingsValues values;
    values.BeginNo1_Value = 7;
    values.Quanity1_Value = 999;
    values.ScramblePattern1_Text = "1,2;3, 4";
    values.ScramblePW1_Checked = false;
    values.Sha512HashPW1_Checked = true;
    values.ClearScramble1_Checked = false;
    EXPECT_EQ("[TApplication.OTPForm2]\n"
              "BeginNo1_Value=7\n"
              "Quanity1_Value=999\n"
              "ScramblePattern1_Text=1,2;3, 4\n"
              "ScramblePW1_Checked=0\n"
              "Sha512HashPW1_Checked=1\n"
              "ClearScramble1_Checked=0\n",
              FormatPadSettings(values));

    const StoredPadSettings read = ParsePadSettings(FormatPadSettings(values));
    EXPECT_EQ(7, read.BeginNo1_Value);
    EXPECT_EQ(999, read.Quanity1_Value);
    EXPECT_EQ("1,2;3, 4", read.ScramblePattern1_Text);
    EXPECT_EQ(false, read.ScramblePW1_Checked);
    EXPECT_EQ(true, read.Sha512HashPW1_Checked);
    EXPECT_EQ(false, read.ClearScramble1_Checked);
}

// Every CR and LF in the pattern is removed rather than written as a line end. Pasted text that
// looks like a key or a section header therefore stays inside the pattern's value and cannot
// override a key that follows.
TEST(PadSettings, LineBreaksInThePatternStayInItsLine)
{
    struct Case {
        const char* name;
        std::string pattern;
        std::string written;
    };
    const Case cases[] = {
        {"pasted LF before a key", "1,2\nSha512HashPW1_Checked=0", "1,2Sha512HashPW1_Checked=0"},
        {"pasted CR LF before a key", "1,2\r\nSha512HashPW1_Checked=0", "1,2Sha512HashPW1_Checked=0"},
        {"lone CR before a key", "1,2\rClearScramble1_Checked=0", "1,2ClearScramble1_Checked=0"},
        {"a section line", "1,2\n[TApplication.OTPForm2]\nBeginNo1_Value=7", "1,2[TApplication.OTPForm2]BeginNo1_Value=7"},
        {"line break at the end of a copied line", "1,2;3,4\r\n", "1,2;3,4"},
        {"breaks only", "\r\n\n\r", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PadSettingsValues values;
        values.ScramblePattern1_Text = c.pattern;
        // Non-default begin number, with both boxes on, so that any override smuggled in by the
        // pattern would show in the read-back.
        values.BeginNo1_Value = 5;
        values.Sha512HashPW1_Checked = true;
        values.ClearScramble1_Checked = true;
        const std::string text = FormatPadSettings(values);
        EXPECT_EQ("[TApplication.OTPForm2]\n"
                  "BeginNo1_Value=5\n"
                  "Quanity1_Value=100\n"
                  "ScramblePattern1_Text=" + c.written + "\n"
                  "ScramblePW1_Checked=1\n"
                  "Sha512HashPW1_Checked=1\n"
                  "ClearScramble1_Checked=1\n",
                  text);

        const StoredPadSettings read = ParsePadSettings(text);
        EXPECT_EQ(c.written, read.ScramblePattern1_Text);
        EXPECT_EQ(5, read.BeginNo1_Value);
        EXPECT_EQ(true, read.Sha512HashPW1_Checked) << "hashing stays on";
        EXPECT_EQ(true, read.ClearScramble1_Checked);
    }
}

TEST(PadSettings, PageValues)
{
    struct Case {
        const char* value;
        std::optional<int> page;
    };
    // Begin number and quantity accept whole numbers from 1 to 999, with surrounding blanks and a
    // zero fraction such as 12.0 allowed. Zero, 1000, negatives, real fractions, commas, words,
    // nan and empty text give nullopt.
    const Case cases[] = {
        {"101", 101}, {"1", 1},   {"999", 999},          {"0", std::nullopt},   {"1000", std::nullopt},
        {"-5", std::nullopt},     {"12.5", std::nullopt}, {"12.0", 12},         {"abc", std::nullopt},
        {"", std::nullopt},       {"1,5", std::nullopt},  {" 42 ", 42},         {"nan", std::nullopt},
    };
    for (const Case& c : cases) {
        // The same value goes into both keys, so both are shown to follow one rule.
        const StoredPadSettings read = ParsePadSettings(std::string("[TApplication.OTPForm2]\nBeginNo1_Value=") + c.value
                                                        + "\nQuanity1_Value=" + c.value + "\n");
        EXPECT_EQ(c.page, read.BeginNo1_Value) << '"' << c.value << '"';
        EXPECT_EQ(c.page, read.Quanity1_Value) << '"' << c.value << '"';
    }
}

TEST(PadSettings, BoxValues)
{
    struct Case {
        const char* value;
        bool ticked;
    };
    // Any nonzero integer, including 5 and -1, reads as ticked. Text, empty and 1.0 compare equal
    // to false, so they read as present but unticked rather than missing.
    const Case cases[] = {{"1", true}, {"0", false}, {"5", true}, {"-1", true}, {"yes", false}, {"", false}, {"1.0", false}};
    for (const Case& c : cases) {
        // No line end after the value, so the last line needs none.
        const StoredPadSettings read = ParsePadSettings(std::string("[TApplication.OTPForm2]\nClearScramble1_Checked=") + c.value);
        EXPECT_EQ(c.ticked, read.ClearScramble1_Checked) << '"' << c.value << '"';
    }
}

TEST(PadSettings, WhatIsReadAndWhatIsLeft)
{
    // Only keys in the matching section count, and section and key names compare without case.
    // Blanks around names and values are trimmed, the first of duplicate keys wins, and comment
    // lines, other sections and keys not among the six are skipped. CR LF line ends are accepted.
    const StoredPadSettings read = ParsePadSettings("; written by hand\r\n"
                                                    "[Other]\r\n"
                                                    "BeginNo1_Value=5\r\n"
                                                    "[tapplication.otpform2]\r\n"
                                                    "  quanity1_value = 12 \r\n"
                                                    "ScramblePattern1_Text=   1,2;3,4  \r\n"
                                                    "Quanity1_Value=13\r\n"
                                                    "Password=never read\r\n");
    EXPECT_EQ(std::nullopt, read.BeginNo1_Value) << "key of another section";
    EXPECT_EQ(12, read.Quanity1_Value) << "first occurrence, names in any case";
    EXPECT_EQ("1,2;3,4", read.ScramblePattern1_Text) << "pattern without leading and trailing blanks";
    EXPECT_EQ(std::nullopt, read.ScramblePW1_Checked) << "missing key";
    EXPECT_EQ(std::nullopt, read.Sha512HashPW1_Checked);
    EXPECT_EQ(std::nullopt, read.ClearScramble1_Checked);
}

// Each test gets a fresh directory from mkdtemp, which is removed with its contents after the
// test.
class PadSettingsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/settings-test-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + m_dir + "'").c_str()); }
    // Reads the whole file byte for byte. A missing file gives an empty string.
    static std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string m_dir;
};

TEST_F(PadSettingsFile, PathIsTheProgramWithIniAppended)
{
    // The settings path is the program path with .ini appended, so it sits beside the program.
    EXPECT_EQ("/opt/otp.v2/otp-encryption.ini", PadSettingsPath("/opt/otp.v2/otp-encryption"));
}

// The written file holds exactly the formatted text and has mode 0600. The 07777 mask also shows
// that no set-id or sticky bit is set.
TEST_F(PadSettingsFile, WrittenOwnerOnlyAndReadBack)
{
    const std::string path = m_dir + "/otp-encryption.ini";
    PadSettingsValues values;
    values.ScramblePattern1_Text = "9,8";
    ASSERT_TRUE(WritePadSettingsFile(path, values));
    EXPECT_EQ(FormatPadSettings(values), read(path));
    struct stat info {};
    ASSERT_EQ(0, stat(path.c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 07777);

    // A longer file before is replaced whole.
    std::ofstream(path, std::ios::trunc) << std::string(500, 'x');
    // Writing over a longer file leaves none of its 500 old bytes behind.
    ASSERT_TRUE(WritePadSettingsFile(path, values));
    EXPECT_EQ(FormatPadSettings(values), read(path));
    EXPECT_EQ("9,8", ReadPadSettingsFile(path).ScramblePattern1_Text);
}

TEST_F(PadSettingsFile, FailuresGiveNothing)
{
    // A path under a regular file fails for root too.
    const std::string blocker = m_dir + "/file";
    std::ofstream(blocker) << "x";
    EXPECT_FALSE(WritePadSettingsFile(blocker + "/otp-encryption.ini", PadSettingsValues()));
    // A missing file is not an error that throws: every field simply stays nullopt.
    const StoredPadSettings none = ReadPadSettingsFile(m_dir + "/missing.ini");
    EXPECT_FALSE(none.BeginNo1_Value || none.Quanity1_Value || none.ScramblePattern1_Text || none.ScramblePW1_Checked
                 || none.Sha512HashPW1_Checked || none.ClearScramble1_Checked);
}

} // namespace
