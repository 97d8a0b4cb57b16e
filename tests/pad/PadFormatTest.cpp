/*
 * Tests the formatting of pad generator output. SplitRawLines cuts raw text into lines at CR, LF
 * or CR LF. FormatPadMemo turns each raw line into a six-line page: a numbered header, then five
 * key lines of four groups each. CheckPadOutput compares raw output with an asked shape of line
 * count, digits per line and group size, and returns a reason when they differ. The raw inputs and
 * the expected pages are both built from the same twenty fixed groups, so each expectation is
 * computed from the data the input is made of.
 */
#include "PadFormat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

/// Twenty distinct five-digit groups, as the generator writes them.
const Lines& groups()
{
    // Built once, on the first call. Each value is i * 4093 padded to five digits, e.g. 04093 for
    // i = 1 and 08186 for i = 2. The largest product, 81860, stays below 100000, so the modulus
    // never wraps and no group repeats.
    static const Lines g = [] {
        Lines list;
        for (int i = 1; i <= 20; ++i) {
            // Eight bytes hold the five digits and the terminator.
            char group[8];
            std::snprintf(group, sizeof group, "%05d", i * 4093 % 100000);
            list.push_back(group);
        }
        return list;
    }();
    return g;
}

// All twenty groups in order, with the separator only between neighbours. joined(" ") is 20 * 5 +
// 19 = 119 characters long.
std::string joined(const std::string& separator)
{
    std::string text;
    for (const std::string& group : groups())
        text += (text.empty() ? "" : separator) + group;
    return text;
}

/// The key lines of the twenty groups: four groups to a line, single blanks between them.
Lines keyLines()
{
    // Line L holds groups 4L to 4L+3, so five lines use all twenty groups exactly once.
    Lines lines;
    for (int line = 0; line < 5; ++line) {
        std::string text;
        for (int g = 0; g < 4; ++g)
            text += (g ? " " : "") + groups()[static_cast<std::size_t>(line * 4 + g)];
        lines.push_back(text);
    }
    return lines;
}

// One expected page: the header line, then the key lines. This matches each six-line block that
// FormatPadMemo emits.
Lines page(const char* header, const Lines& keys)
{
    Lines lines = {header};
    lines.insert(lines.end(), keys.begin(), keys.end());
    return lines;
}

// CR, LF and CR LF each end one line, while LF followed by CR counts as two breaks. A final break
// adds no empty line, a lone break gives one empty line, and empty text gives no lines.
TEST(SplitRawLines, LineBreaks)
{
    struct Case {
        const char* name;
        std::string text;
        Lines lines;
    };
    const Case cases[] = {
        {"CR LF with a final break", "a\r\nb\r\nc\r\n", {"a", "b", "c"}},
        {"no final break", "a\r\nb", {"a", "b"}},
        {"lone LF", "a\nb\n", {"a", "b"}},
        {"lone CR", "a\rb\r", {"a", "b"}},
        {"empty middle line", "a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"LF then CR is two breaks", "a\n\rb", {"a", "", "b"}},
        {"CR before CR LF", "a\r\r\n", {"a", ""}},
        {"one break only", "\r\n", {""}},
        {"empty", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.lines, SplitRawLines(c.text)) << c.name;
}

// Each case is a single raw line, and the expected key lines pin down the cleaning. The text up to
// the first ')' is dropped together with the character after it. A line without ')' loses only its
// first character. '-' and a single blank both separate groups, while doubled blanks run groups
// together. Only the first 119 characters after the prefix count. Short input still yields five
// key lines, padded with empty ones.
TEST(FormatPadMemo, OneRawLine)
{
    const Lines clean = keyLines();
    struct Case {
        const char* name;
        std::string raw;
        Lines keys;
    };
    const Case cases[] = {
        {"numbered line, single blanks", "1) " + joined(" "), clean},
        {"groups joined by -", "12) " + joined("-"), clean},
        {"text after character 119 ignored", "3) " + joined(" ") + " 99999 trailing", clean},
        {"no ) loses only its first character", "#" + joined(" "), clean},
        {"two blanks between groups run them together", "1) 11111  22222  33333",
         {"111112222233333", "", "", "", ""}},
        {"three blanks leave one", "1) 11111   22222", {"11111 22222", "", "", "", ""}},
        {"- next to a blank makes a pair", "1) 11111 -22222", {"1111122222", "", "", "", ""}},
        {") before every blank stops the cleaning", "a) b) c", {"b) c", "", "", "", ""}},
        {"blank-to-) spans removed while a blank comes first", "1) ab c) de f) gh", {"ab gh", "", "", "", ""}},
        {") as the last character", "5)", {"", "", "", "", ""}},
        {"character after ) dropped whatever it is", "5)x12345", {"12345", "", "", "", ""}},
        {"empty line", "", {"", "", "", "", ""}},
        {"short line gives short key lines", "1) 12345 67890 11111 22222 33333 44",
         {"12345 67890 11111 22222", "33333 44", "", "", ""}},
    };
    // Page number 101 with one raw line, so every expected result is exactly one six-line page
    // headed OTP 101.
    for (const Case& c : cases)
        EXPECT_EQ(page("OTP 101", c.keys), FormatPadMemo({c.raw}, 101)) << c.name;
}

TEST(FormatPadMemo, PagesAreNumberedFromTheFirstPage)
{
    // Three numbered generator lines, each carrying all twenty groups.
    const std::string raw = "1) " + joined(" ") + "\r\n2) " + joined(" ") + "\r\n3) " + joined(" ") + "\r\n";
    struct Case {
        const char* name;
        int first;
        Lines headers;
    };
    // Page p gets the number first + p, zero-padded to at least three digits and widened as
    // needed, e.g. 998 + 2 = 1000.
    const Case cases[] = {
        {"zero-padded to three digits", 7, {"OTP 007", "OTP 008", "OTP 009"}},
        {"past 999 takes four digits", 998, {"OTP 998", "OTP 999", "OTP 1000"}},
        {"page 0", 0, {"OTP 000", "OTP 001", "OTP 002"}},
    };
    for (const Case& c : cases) {
        const Lines pages = FormatPadMemo(SplitRawLines(raw), c.first);
        // An assert rather than an expect, so a wrong size stops the case before the slices below
        // run past the end.
        ASSERT_EQ(18u, pages.size()) << c.name;
        for (std::size_t p = 0; p < 3; ++p)
            EXPECT_EQ(page(c.headers[p].c_str(), keyLines()), Lines(pages.begin() + 6 * p, pages.begin() + 6 * p + 6))
                << c.name;
    }
}

// An empty middle raw line still takes page 102, with five empty key lines, so page 103 keeps its
// number. The third line uses '-' separators and still formats like the first.
TEST(FormatPadMemo, EmptyMiddleLineIsAPage)
{
    const std::string raw = "1) " + joined(" ") + "\r\n\r\n3) " + joined("-") + "\r\n";
    Lines expected = page("OTP 101", keyLines());
    const Lines empty = page("OTP 102", {"", "", "", "", ""});
    expected.insert(expected.end(), empty.begin(), empty.end());
    const Lines third = page("OTP 103", keyLines());
    expected.insert(expected.end(), third.begin(), third.end());
    EXPECT_EQ(expected, FormatPadMemo(SplitRawLines(raw), 101));
}

/// The real generator's output: "k) " and the groups separated by single blanks, CR LF after every line.
std::string generatorOutput(int lines)
{
    // For lines = 2 this gives "1) <groups>\r\n2) <groups>\r\n".
    std::string text;
    for (int k = 1; k <= lines; ++k)
        text += std::to_string(k) + ") " + joined(" ") + "\r\n";
    return text;
}

// A nullopt result means the output has exactly the asked number of lines, and each line, after
// its prefix, holds 100 digits in groups of 5 joined by single blanks or '-'. Otherwise the reason
// names either the line count or the first bad line, counted from 1. Unlike FormatPadMemo, extra
// groups past 119 characters are rejected, and a trailing empty line counts as a line.
TEST(CheckPadOutput, AcceptsOnlyTheAskedLinesOfGroupedDigits)
{
    const std::string line = "1) " + joined(" ");
    struct Case {
        const char* name;
        std::string raw;
        int lines;
        std::optional<std::string> reason;
    };
    // The shared tail of every per-line reason for the {lines, 100, 5} shape used below.
    const std::string notDigits = " of the pad generator's output is not 100 digits in groups of 5";
    const Case cases[] = {
        {"the generator's own form", generatorOutput(3), 3, std::nullopt},
        {"one line", generatorOutput(1), 1, std::nullopt},
        {"no break after the last line", line + "\r\n" + line, 2, std::nullopt},
        {"lone LF and lone CR", line + "\n" + line + "\r", 2, std::nullopt},
        {"groups joined by -", "1) " + joined("-") + "\r\n", 1, std::nullopt},
        {"no ) loses its first character only", "#" + joined(" ") + "\r\n", 1, std::nullopt},
        {"words", "hello\r\nworld\r\n", 2, "line 1" + notDigits},
        {"too few lines", generatorOutput(3), 100, "the pad generator gave 3 lines where 100 were asked"},
        {"too many lines", generatorOutput(3), 2, "the pad generator gave 3 lines where 2 were asked"},
        {"one line where one was asked, none given", "", 1, "the pad generator gave 0 lines where 1 was asked"},
        {"one line given", generatorOutput(1), 2, "the pad generator gave 1 line where 2 were asked"},
        {"short last line", generatorOutput(2) + line.substr(0, line.size() - 1) + "\r\n", 3, "line 3" + notDigits},
        {"a digit too many", line + "7\r\n", 1, "line 1" + notDigits},
        {"a group more, as a page would ignore", line + " 12345\r\n", 1, "line 1" + notDigits},
        {"a blank at the end", line + " \r\n", 1, "line 1" + notDigits},
        {"a letter among the digits", "1) A" + joined(" ").substr(1) + "\r\n", 1, "line 1" + notDigits},
        {"groups of four", "1) 1234 5678 9012\r\n", 1, "line 1" + notDigits},
        {"two blanks between groups", "1) " + joined("  ") + "\r\n", 1, "line 1" + notDigits},
        {"a tab between groups", "1) " + joined("\t") + "\r\n", 1, "line 1" + notDigits},
        {"an empty middle line", line + "\r\n\r\n" + line + "\r\n", 3, "line 2" + notDigits},
        {"a trailing empty line", generatorOutput(2) + "\r\n", 2, "the pad generator gave 3 lines where 2 were asked"},
    };
    // The shape gives lines asked, digits per line and digits per group.
    for (const Case& c : cases)
        EXPECT_EQ(c.reason, CheckPadOutput(c.raw, {c.lines, 100, 5})) << c.name;
}

TEST(CheckPadOutput, FollowsTheAskedShape)
{
    // A last short group is allowed: 7 digits in groups of 3 pass as 3+3+1. A group size of 7
    // allows one unbroken group, but a 4-3 split does not fit groups of 3.
    EXPECT_EQ(std::nullopt, CheckPadOutput("1) 123 456 7\r\n", {1, 7, 3}));
    EXPECT_EQ(std::nullopt, CheckPadOutput("1) 1234567\r\n", {1, 7, 7}));
    EXPECT_NE(std::nullopt, CheckPadOutput("1) 1234 567\r\n", {1, 7, 3}));
    // What passes the check makes whole pages.
    const std::vector<std::string> pages = FormatPadMemo(SplitRawLines(generatorOutput(2)), 5);
    // Page number 5 shows as OTP 005.
    EXPECT_EQ(page("OTP 005", keyLines()), Lines(pages.begin(), pages.begin() + 6));
}

} // namespace
