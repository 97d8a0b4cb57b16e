/*
 * Tests StrToInt and TryStrToInt, which read a signed 32-bit integer from text written in decimal,
 * or in hex, binary or octal after a prefix. Three tables drive the checks: texts to accept with
 * their values, texts to refuse, and the edges of the 32-bit range spelled in every base. An
 * accepted text must give the same value through both functions. A refused text must make
 * TryStrToInt return false without touching its output, and must make StrToInt throw EConvertError
 * with a message that quotes the text.
 */
#include "IntegerReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

// One text that must parse, with the value both functions must give; name is what SCOPED_TRACE
// prints when a check fails.
struct Accepted {
    const char* name;
    std::string_view text;
    std::int32_t value;
};

// Hex prefixes are $, x, X, 0x and 0X, binary is %, octal is &. A sign may stand only before the
// prefix, and only blanks and tabs may lead the text.
const Accepted acceptedCases[] = {
    {"plain decimal", "5", 5},
    {"leading blank", " 5", 5},
    {"leading blanks and tabs", " \t \t42", 42},
    {"plus sign", "+5", 5},
    {"minus sign", "-5", -5},
    {"minus zero", "-0", 0},
    {"leading zeros", "010", 10},
    {"many leading zeros", "0000000000002147483647", 2147483647},
    {"largest", "2147483647", 2147483647},
    {"smallest", "-2147483648", INT32_MIN},
    {"dollar hex", "$A", 10},
    {"dollar hex lower case", "$ff", 255},
    {"x hex", "x80", 128},
    {"X hex", "X80", 128},
    {"0x hex", "0x80", 128},
    {"0X hex", "0X80", 128},
    {"signed hex", "-$10", -16},
    {"sign before 0x", "-0x10", -16},
    {"binary", "%11", 3},
    {"octal", "&17", 15},
    {"hex largest signed", "$7FFFFFFF", 2147483647},
    {"hex leading zeros", "$000000000FF", 255},
    {"zero", "0", 0},
    {"single digit of cipher text", "9", 9},
};

struct Refused {
    const char* name;
    std::string_view text;
};

// The range is checked on the signed value, never by wrapping bits: "$FFFFFFFF" is refused instead
// of reading as -1, and "$80000000" instead of INT32_MIN. Trailing blanks, line breaks and bytes
// outside ASCII digits are refused as well.
const Refused refusedCases[] = {
    {"empty", ""},
    {"blank only", " "},
    {"trailing blank", "5 "},
    {"trailing tab", "5\t"},
    {"blank after sign", "- 5"},
    {"sign only", "+"},
    {"minus only", "-"},
    {"two signs", "+-5"},
    {"one past largest", "2147483648"},
    {"one below smallest", "-2147483649"},
    {"far too large", "99999999999999999999"},
    {"hex past 32 bits", "$100000000"},
    {"hex full pattern is no -1", "$FFFFFFFF"},
    {"hex high bit is no smallest", "$80000000"},
    {"binary 32 ones", "%11111111111111111111111111111111"},
    {"octal full pattern", "&37777777777"},
    {"negated hex pattern", "-$FFFFFFFF"},
    {"negated hex pattern of -128", "-$FFFFFF80"},
    {"binary past 32 bits", "%100000000000000000000000000000000"},
    {"0x alone", "0x"},
    {"dollar alone", "$"},
    {"percent alone", "%"},
    {"hex digit in decimal", "1A"},
    {"letter", "A"},
    {"digit 2 in binary", "%12"},
    {"digit 8 in octal", "&18"},
    {"hex digit past F", "$G"},
    {"sign after prefix", "$-5"},
    {"two prefixes", "$$1"},
    {"full-width digit five", "\xEF\xBC\x95"},
    {"leading line feed", "\n5"},
    {"leading carriage return", "\r5"},
    {"decimal point", "1.0"},
};

/// The 32-bit signed limits written in one base: its largest value, one past it (the magnitude of the smallest),
/// the magnitude one below the smallest, and all 32 bits set.
struct Limits {
    const char* name;
    std::string_view prefix;
    std::string_view largest;
    std::string_view pastLargest;
    std::string_view pastSmallest;
    std::string_view allBits;
};

// Per base, pastLargest is 2^31 and pastSmallest is 2^31+1. In hex these are 80000000 and
// 80000001, in octal 20000000000 and 20000000001. allBits is 2^32-1.
const Limits limitsInEveryBase[] = {
    {"decimal", "", "2147483647", "2147483648", "2147483649", "4294967295"},
    {"hex after $", "$", "7FFFFFFF", "80000000", "80000001", "FFFFFFFF"},
    {"hex after x", "x", "7fffffff", "80000000", "80000001", "ffffffff"},
    {"hex after X", "X", "7FFFFFFF", "80000000", "80000001", "FFFFFFFF"},
    {"hex after 0x", "0x", "7FFFFFFF", "80000000", "80000001", "FFFFFFFF"},
    {"hex after 0X", "0X", "7FFFFFFF", "80000000", "80000001", "FFFFFFFF"},
    {"binary after %", "%", "1111111111111111111111111111111", "10000000000000000000000000000000",
     "10000000000000000000000000000001", "11111111111111111111111111111111"},
    {"octal after &", "&", "17777777777", "20000000000", "20000000001", "37777777777"},
};

} // namespace

TEST(IntegerReader, ValueFitsThirtyTwoBitsSignedInEveryBase)
{
    for (const Limits& c : limitsInEveryBase) {
        SCOPED_TRACE(c.name);
        // Joins sign, prefix and digits in that order, so the sign always comes before the prefix,
        // as the reader requires.
        const auto text = [&](std::string_view sign, std::string_view digits) {
            return std::string(sign) + std::string(c.prefix) + std::string(digits);
        };
        EXPECT_EQ(INT32_MAX, StrToInt(text("", c.largest)));
        EXPECT_EQ(INT32_MAX, StrToInt(text("+", c.largest)));
        EXPECT_EQ(-INT32_MAX, StrToInt(text("-", c.largest)));
        // 2^31 is the one magnitude past INT32_MAX that is accepted, and only with a minus, giving
        // INT32_MIN.
        EXPECT_EQ(INT32_MIN, StrToInt(text("-", c.pastLargest)));
        // Zeros go between prefix and digits. In decimal this reads " \t-0002147483648"; in hex it
        // reads " \t-$00080000000". Both give INT32_MIN.
        EXPECT_EQ(INT32_MIN, StrToInt(" \t-" + text("", "000") + std::string(c.pastLargest)))
            << "leading zeros and blanks do not count";

        // Each text is out of range: 2^31 without a minus, 2^31+1 with one, and 2^32-1 with either
        // sign.
        for (const std::string& refused : {text("", c.pastLargest), text("+", c.pastLargest),
                                           text("-", c.pastSmallest), text("", c.allBits), text("-", c.allBits)}) {
            SCOPED_TRACE(refused);
            // 12345 is a marker: a refused text must leave it as it was.
            std::int32_t value = 12345;
            EXPECT_FALSE(TryStrToInt(refused, value));
            EXPECT_EQ(12345, value);
            EXPECT_THROW(StrToInt(refused), EConvertError);
        }
    }
}

TEST(IntegerReader, AcceptsNumbersWithTheirValues)
{
    for (const Accepted& c : acceptedCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value, StrToInt(c.text));
        std::int32_t value = 12345;
        EXPECT_TRUE(TryStrToInt(c.text, value));
        EXPECT_EQ(c.value, value);
    }
}

TEST(IntegerReader, RefusesWithTheTextInTheMessage)
{
    for (const Refused& c : refusedCases) {
        SCOPED_TRACE(c.name);
        std::int32_t value = 12345;
        EXPECT_FALSE(TryStrToInt(c.text, value));
        EXPECT_EQ(12345, value) << "a refused text leaves the value alone";
        try {
            StrToInt(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const EConvertError& e) {
            // The message keeps the text byte for byte, including trailing blanks, inside the
            // quotes.
            EXPECT_EQ("\"" + std::string(c.text) + "\" is an invalid integer", std::string(e.what()));
        }
    }
}

TEST(IntegerReader, RefusesAZeroByte)
{
    // A zero byte does not end the text: what follows it is still read, and refused.
    std::int32_t value = 0;
    // The length is passed explicitly so the view keeps the zero byte; a C string would end at it
    // and read "5".
    EXPECT_FALSE(TryStrToInt(std::string_view("5\0" "1", 3), value));
    EXPECT_FALSE(TryStrToInt(std::string_view("5\0", 2), value));
}

TEST(IntegerReader, MessageShowsTheTextAsGiven)
{
    // The inner catch checks the message, then rethrows so that EXPECT_THROW still sees an
    // EConvertError.
    EXPECT_THROW(
        {
            try {
                StrToInt("5 ");
            } catch (const EConvertError& e) {
                EXPECT_STREQ("\"5 \" is an invalid integer", e.what());
                throw;
            }
        },
        EConvertError);
}
