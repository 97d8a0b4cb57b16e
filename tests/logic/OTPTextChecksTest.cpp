/*
 * Tests the character sets and the text checks built on them: the message repertoire
 * ValidOTPChars, DigitSet, OTPCharSet, the key filter IsAllowedChar, ValidateOTPText,
 * AutoCorrectOTPText, the digit helpers and UpperCaseAscii. AutoCorrectOTPText is also run on
 * random bytes: its output must always pass ValidateOTPText and must come back unchanged from a
 * second pass.
 */
#include "OTPTextChecks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

namespace {

struct TextCase {
    const char* name;
    std::string_view input;
    std::string_view expected;
};

} // namespace

TEST(TextChecks, SetsHoldTheirMembers)
{
    // The 47 message characters are 10 digits plus 37 others. OTPCharSet holds those 37 plus
    // Ctrl+C (byte 3), which makes 38.
    EXPECT_EQ(47u, ValidOTPChars.size());
    EXPECT_EQ(10u, DigitSet.size());
    EXPECT_EQ(38u, OTPCharSet.size());

    std::size_t keySetSize = 0;
    for (int c = 0; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        keySetSize += IsAllowedChar(ch) ? 1 : 0;
        // Digits and the other message characters split the repertoire; Ctrl+C is the one extra of OTPCharSet.
        EXPECT_EQ(ValidOTPChars.contains(ch), DigitSet.contains(ch) || (OTPCharSet.contains(ch) && c != 3)) << c;
        if (c >= 128) {
            EXPECT_FALSE(IsAllowedChar(ch)) << c;
        }
    }
    // The key filter allows three more keys than the repertoire; the table below shows Ctrl+C,
    // Backspace and Enter among the keys it allows.
    EXPECT_EQ(50u, keySetSize);
}

TEST(TextChecks, KeyFilter)
{
    const struct {
        const char* name;
        char key;
        bool allowed;
    } cases[] = {
        {"upper-case letter", 'A', true},
        {"digit", '7', true},
        {"blank", ' ', true},
        {"Ctrl+C copies", '\x03', true},
        {"Backspace", BackspaceKey, true},
        {"Enter", EnterKey, true},
        {"colon", ':', true},
        {"apostrophe", '\'', true},
        {"lower-case letter", 'a', false},
        {"percent", '%', false},
        {"exclamation mark", '!', false},
        {"line feed", '\n', false},
        {"tab", '\t', false},
        {"Ctrl+V", '\x16', false},
        {"Ctrl+X", '\x18', false},
        {"non-ASCII byte", '\xC3', false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.allowed, IsAllowedChar(c.key));
    }
    // The filter upper-cases before it tests.
    EXPECT_TRUE(IsAllowedChar(UpperCaseAscii('a')));
}

TEST(TextChecks, Validate)
{
    const struct {
        const char* name;
        std::string_view text;
        bool valid;
    } cases[] = {
        {"empty", "", true},
        {"whole repertoire", " #$'+,-.0123456789:=?ABCDEFGHIJKLMNOPQRSTUVWXYZ", true},
        {"meeting time", "MEET AT 10", true},
        {"lower case", "Meet", false},
        {"CR LF", "AB\r\nCD", false},
        {"tab", "A\tB", false},
        {"non-ASCII", "CAF\xC3\x89", false},
        {"zero byte", std::string_view("A\0B", 3), false},
        {"Ctrl+C is a key, not a message character", "\x03", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.valid, ValidateOTPText(c.text));
    }
}

TEST(TextChecks, AutoCorrect)
{
    // Unlike NormalizeOTPText, auto-correction drops lower-case letters rather than upper-casing
    // them, and a lone LF joins the lines. CR LF and a lone CR still become one blank.
    const TextCase cases[] = {
        {"empty", "", ""},
        {"adjacent invalid characters", "A!!B", "AB"},
        {"CR LF becomes one blank", "AB\r\nCD", "AB CD"},
        {"lone CR becomes a blank", "AB\rCD", "AB CD"},
        {"lone LF joins the lines", "AB\nCD", "ABCD"},
        {"tabs removed", "\tA\t\tB", "AB"},
        {"percent signs only", "%%%", ""},
        {"non-ASCII removed whole", "CAF\xC3\xA9!", "CAF"},
        {"lower case removed, not upper-cased", "Meet", "M"},
        {"valid text unchanged", "MEET AT 10: #1", "MEET AT 10: #1"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, AutoCorrectOTPText(c.input));
    }
}

TEST(TextChecks, AutoCorrectedTextIsAlwaysValid)
{
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        // Texts of 0 to 63 random bytes, zero bytes included.
        std::string text(random() % 64, '\0');
        for (char& c : text)
            c = static_cast<char>(random() % 256);
        const std::string corrected = AutoCorrectOTPText(text);
        ASSERT_TRUE(ValidateOTPText(corrected));
        // A second pass must change nothing.
        EXPECT_EQ(corrected, AutoCorrectOTPText(corrected));
    }
}

TEST(TextChecks, Digits)
{
    // ExtractDigits keeps the ASCII digits in order and drops all else, including multi-byte
    // sequences.
    const TextCase extractCases[] = {
        {"empty", "", ""},
        {"pad header", "OTP 101", "101"},
        {"header without digits", "OTP ", ""},
        {"digits in order", "1A2\xC3\xA9" "3", "123"},
    };
    for (const TextCase& c : extractCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, ExtractDigits(c.input));
    }

    // Empty text counts as all digits.
    EXPECT_TRUE(IsAllDigits(""));
    EXPECT_TRUE(IsAllDigits("0123456789"));
    EXPECT_FALSE(IsAllDigits("12A"));
    EXPECT_FALSE(IsAllDigits("12 "));
    EXPECT_FALSE(IsAllDigits("\xEF\xBC\x95")); // full-width five
}

TEST(TextChecks, UpperCaseAsciiOnly)
{
    EXPECT_EQ("MEET AT 10!", UpperCaseAscii("meet at 10!"));
    // Only a to z change; '{' and '`' next to the lower-case range and non-ASCII bytes stay as
    // they are.
    EXPECT_EQ("\xC3\xA9Z{`@", UpperCaseAscii("\xC3\xA9z{`@")); // bytes next to the letters and non-ASCII stay
    EXPECT_EQ("", UpperCaseAscii(""));
}
