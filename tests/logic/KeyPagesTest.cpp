#include "CipherText.h"
#include "KeyPages.h"
#include "PadPages.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

// What the key taking means (which pages, which digits, when a pad runs short) is pinned by the cipher text
// tests' own table. Here: the in-place form reads no line past the pages it takes, and the line-list form built
// on it removes exactly the lines counted off.

namespace {

using Pad = std::vector<std::string>;

struct Case {
    const char* name;
    Pad pad;
    std::size_t length;
};

Pad damaged()
{
    Pad pad = MakePadLines(1, 4);
    pad[2] = "12 34 x6";
    pad[9] = "";
    return pad;
}

Pad firstLines(const Pad& pad, std::size_t count)
{
    return Pad(pad.begin(), pad.begin() + static_cast<std::ptrdiff_t>(count));
}

Pad shortLines()
{
    Pad pad = MakePadLines(7, 3);
    pad.push_back("OTP 010");
    pad.push_back("1234");
    return pad;
}

const std::vector<Case>& cases()
{
    static const std::vector<Case> table = {
        {"empty pad, empty code", {}, 0},
        {"empty pad, one digit", {}, 1},
        {"one page, one digit", MakePadLines(1, 1), 1},
        {"two pages, 100 digits", MakePadLines(1, 2), 100},
        {"two pages, 101 digits", MakePadLines(1, 2), 101},
        {"three pages, 101 digits", MakePadLines(1, 3), 101},
        {"three pages, 200 digits", MakePadLines(1, 3), 200},
        {"ten pages, no code", MakePadLines(1, 10), 0},
        {"ten pages, 850 digits", MakePadLines(1, 10), 850},
        {"ten pages, 1000 digits", MakePadLines(1, 10), 1000},
        {"damaged lines", damaged(), 150},
        {"a part page at the end", shortLines(), 300},
        {"seven lines", firstLines(MakePadLines(1, 2), 7), 1},
        {"eight lines", firstLines(MakePadLines(1, 2), 8), 1},
    };
    return table;
}

/// The lines read from the pad; a line past the pages used must not be read.
struct Reader {
    const Pad& pad;
    std::size_t highest = 0;
    std::string operator()(std::size_t i)
    {
        highest = std::max(highest, i + 1);
        return pad.at(i);
    }
};

void expectSameAsWorkingCopy(bool send)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        Pad workingCopy = c.pad;
        std::string expectedKey;
        const bool expected = send ? TakeSendKey(workingCopy, c.length, expectedKey)
                                   : TakeReceiveKey(workingCopy, c.length, expectedKey);
        Reader reader{c.pad};
        std::string key = "left over";
        std::size_t taken = 99;
        const PadLineReader line = [&reader](std::size_t i) { return reader(i); };
        const bool enough = send ? TakeSendKeyPages(c.pad.size(), line, c.length, key, taken)
                                 : TakeReceiveKeyPages(c.pad.size(), line, c.length, key, taken);
        EXPECT_EQ(expected, enough);
        EXPECT_EQ(expectedKey, key);
        EXPECT_EQ(c.pad.size() - workingCopy.size(), taken);
        EXPECT_EQ(Pad(c.pad.begin() + static_cast<std::ptrdiff_t>(taken), c.pad.end()), workingCopy);
        EXPECT_LE(reader.highest, enough ? taken : c.pad.size());
    }
}

TEST(KeyPages, SendTakesThePagesOfTheWorkingCopy)
{
    expectSameAsWorkingCopy(true);
}

TEST(KeyPages, ReceiveTakesThePagesOfTheWorkingCopy)
{
    expectSameAsWorkingCopy(false);
}

} // namespace
