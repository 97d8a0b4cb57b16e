/*
 * Tests the one-time-pad cipher text helpers: grouping digits with a page indicator, taking key
 * pages from send and receive pads, digit-wise key arithmetic, reading cipher text back out of
 * window text, and matching its indicator against the receive pad's header. The
 * anonymous-namespace helpers build pads, strip layout, and replay the encrypt and decrypt
 * handlers' pure steps in the same order. The round-trip tests can then check that both sides
 * consume the same pad pages and recover the message. Each pad page is six lines, and its first
 * line is a header such as "OTP 123".
 */
#include "CipherText.h"
#include "IntegerReader.h"
#include "OTPCodec.h"
#include "OTPTextChecks.h"
#include "PadPages.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Pad = std::vector<std::string>;

Pad makePad(int firstPage, int pages, unsigned seed)
{
    return MakePadLines(firstPage, pages, seed);
}

// Drops only spaces and keeps CR, tab and any other character. The expected-key helper therefore
// mirrors the rule that only blanks leave the key.
std::string withoutBlanks(std::string_view line)
{
    std::string digits;
    for (const char c : line)
        if (c != ' ')
            digits += c;
    return digits;
}

// Cycles 0 to 9, so count 12 gives "012345678901". Each five-digit group is then easy to recognise
// in an expected string.
std::string repeatedDigits(std::size_t count)
{
    std::string digits;
    for (std::size_t i = 0; i < count; ++i)
        digits += static_cast<char>('0' + i % 10);
    return digits;
}

/// The message of the conversion failure that f raises, or "" when it raises none.
std::string conversionFailure(const std::function<void()>& f)
{
    // Only EConvertError is caught, so any other exception still fails the calling test.
    try {
        f();
    } catch (const EConvertError& e) {
        return e.what();
    }
    return {};
}

/// The text with every blank and CR removed, as a program that drops layout leaves it.
std::string withoutLayout(std::string_view text)
{
    // Keeps line feeds, so a CR LF pair becomes a lone LF, as another program might leave it.
    std::string digits;
    for (const char c : text)
        if (c != ' ' && c != '\r')
            digits += c;
    return digits;
}

/// A cipher text whose separator before its indicator group of indicatorSize characters became separator.
std::string separatorBeforeIndicator(std::string text, std::size_t indicatorSize, std::string_view separator)
{
    // The character just before the indicator is the blank FormatCipherText wrote. For a page-234
    // text ending "1 23400" with indicatorSize 5, it is the blank before "23400". A two-character
    // separator such as "\r\n" makes the text one character longer.
    return text.replace(text.size() - indicatorSize - 1, 1, separator);
}

struct Outcome {
    std::string message; // what the handler shows, or "" when it decrypts
    // Pages taken from the working copy, counted as removed lines divided by six; it is 0 whenever
    // message is set.
    std::size_t pagesUsed;
};

/// Decryption as the handler runs it on the bottom window's text, up to the pages it takes.
Outcome decryptOutcome(std::string_view memoText, const Pad& receivePad)
{
    // An empty pad gives an empty header, which IndicatorLength reads as a five-character
    // indicator.
    const std::string header = receivePad.empty() ? std::string() : receivePad[0];
    // Unlike decrypt, CR LF pairs are not removed first, so ReadCipherText itself meets them,
    // including the trailing pair every caller appends.
    const CipherReading reading = ReadCipherText(memoText, IndicatorLength(header));
    if (!IndicatorMatchesHeader(reading.pagePart, header)) {
        const std::string page = IsAllDigits(reading.pagePart) ? reading.pagePart : "???";
        return {"OTP " + page + " key for this message not found or out of sequence.", 0};
    }
    // Works on a copy so receivePad keeps its size for the page count below.
    Pad workingCopy = receivePad;
    std::string key;
    if (!TakeReceiveKey(workingCopy, reading.digits.size(), key))
        return {"OTP - not enough numbers.  Note able to decrypt message.", 0};
    (void)AddKey(reading.digits, key);
    // For example, an 18-line pad left with 12 lines used one page.
    return {"", (receivePad.size() - workingCopy.size()) / 6};
}

struct Sent {
    std::string cipherText;
    // The send pad minus the pages the key was taken from.
    Pad sendPadAfter;
};

/// Encryption's pure steps, in the handler's order.
Sent encrypt(std::string_view message, const Pad& sendPad)
{
    // Normalising runs before wrapping and encoding. The round-trip test shows "meet at\r\n10"
    // arriving as "MEET AT 10".
    std::string code = EncodeOTPText(WrapNumericFields(NormalizeOTPText(message)));
    const std::string header = sendPad.empty() ? std::string() : sendPad[0];
    Pad workingCopy = sendPad;
    std::string key;
    // Throws instead of returning a partial result, so a pad that is too short fails the test
    // loudly.
    if (!TakeSendKey(workingCopy, code.size(), key))
        throw std::runtime_error("send pad too short");
    // Pads the code with nines up to the key's length. A 44-digit code with a 100-digit key gains
    // 56 nines, so the cipher digits fill whole pages.
    AppendFiller(code, key.size());
    // The indicator comes from the send pad's first header, the page the key was taken from.
    return {FormatCipherText(SubtractKey(code, key), header), workingCopy};
}

struct Received {
    std::string text;
    Pad receivePadAfter;
};

/// Decryption's pure steps, in the handler's order; the memo holds the cipher text and a line break.
Received decrypt(std::string_view memoText, const Pad& receivePad)
{
    const std::string header = receivePad.empty() ? std::string() : receivePad[0];
    // CR LF pairs are joined first, then the text is read with the indicator length the receive
    // pad's header implies.
    const CipherReading reading = ReadCipherText(RemoveLineBreakPairs(memoText), IndicatorLength(header));
    // A mismatch throws, so a wrong page cannot reach key taking.
    if (!IndicatorMatchesHeader(reading.pagePart, header))
        throw std::runtime_error("indicator mismatch");
    Pad workingCopy = receivePad;
    std::string key;
    if (!TakeReceiveKey(workingCopy, reading.digits.size(), key))
        throw std::runtime_error("receive pad too short");
    // Adding the key undoes SubtractKey digit by digit, and DecodeOTPDigits then turns the code
    // back into text.
    return {DecodeOTPDigits(AddKey(reading.digits, key)), workingCopy};
}

} // namespace

// One page of 100 digits needs 20 groups plus the indicator. The first line has 11 groups of six
// characters (66), then CR (67). Nine more groups add 54 (121), and "00700" makes 126. The blank
// before each CR is part of the expected text.
TEST(CipherText, OnePageByteExact)
{
    const std::string text = FormatCipherText(repeatedDigits(100), "OTP 007");
    EXPECT_EQ("01234 56789 01234 56789 01234 56789 01234 56789 01234 56789 01234 \r"
              "56789 01234 56789 01234 56789 01234 56789 01234 56789 00700",
              text);
    EXPECT_EQ(126u, text.size());
}

// Eleven groups to a line, the indicator counting as a group. For two pages, 200 digits make 40
// groups plus the indicator, which is 41: three full lines of 11, then 7 groups and the indicator.
// Eleven pages make exactly 20 full lines, so the indicator starts a line of its own.
TEST(CipherText, LinesOfElevenGroups)
{
    const struct {
        const char* name;
        std::size_t pages;
        std::size_t fullLines;
        std::size_t groupsOnLastLine;
    } cases[] = {
        {"one page", 1, 1, 9},
        {"two pages", 2, 3, 7},
        {"eleven pages: indicator on its own line", 11, 20, 0},
        {"twelve pages", 12, 21, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string digits = repeatedDigits(c.pages * 100);
        const std::string text = FormatCipherText(digits, "OTP 101");

        std::string expected;
        std::size_t next = 0;
        // Appends count groups of five digits, each followed by a blank, and advances next past
        // them.
        const auto groups = [&](std::size_t count) {
            for (std::size_t g = 0; g < count; ++g, next += 5)
                expected += digits.substr(next, 5) + ' ';
        };
        for (std::size_t line = 0; line < c.fullLines; ++line) {
            groups(11);
            // A full line ends with its trailing blank and then CR, with no LF.
            expected += '\r';
        }
        groups(c.groupsOnLastLine);
        expected += "10100";
        // Every digit must have been placed, which guards the case table's line and group counts.
        ASSERT_EQ(digits.size(), next);
        EXPECT_EQ(expected, text);
    }
}

// The indicator is the header's page number, zero-padded to at least three digits, followed by
// "00". "OTP 7" gives "00700" and "OTP 1000" gives "100000".
TEST(CipherText, IndicatorGroup)
{
    const struct {
        const char* header;
        const char* indicator;
    } cases[] = {
        {"OTP 007", "00700"}, {"OTP 101", "10100"}, {"OTP 999", "99900"},
        {"OTP 1000", "100000"}, {"OTP 7", "00700"}, {"OTP 001", "00100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        EXPECT_EQ(c.indicator, FormatCipherText("", c.header));
        // Ten digits make two groups, and the indicator follows on the same line after a blank.
        EXPECT_EQ(std::string("01234 56789 ") + c.indicator, FormatCipherText("0123456789", c.header));
    }
    // A header without a number raises EConvertError quoting an empty text. An empty header does
    // the same, and so does the over-long number below.
    EXPECT_EQ("\"\" is an invalid integer", conversionFailure([] { FormatCipherText("0123456789", "OTP "); }));
    EXPECT_EQ("\"\" is an invalid integer", conversionFailure([] { FormatCipherText("", ""); }));
    EXPECT_EQ("\"99999999999\" is an invalid integer",
              conversionFailure([] { FormatCipherText("", "OTP 99999999999"); }));
}

TEST(CipherText, TakeKeyPageByPage)
{
    const struct {
        const char* name;
        // TakeSendKey and TakeReceiveKey share this signature, so one table drives both.
        bool (*take)(Pad&, std::size_t, std::string&);
        int pages;
        std::size_t needed;
        bool taken;
        int pagesTaken;
    } cases[] = {
        {"send: nothing needed", TakeSendKey, 1, 0, true, 0},
        {"send: one page pad serves nothing", TakeSendKey, 1, 1, false, 0},
        {"send: two pages, one needed", TakeSendKey, 2, 100, true, 1},
        {"send: two pages, two needed", TakeSendKey, 2, 101, false, 0},
        {"send: three pages, two needed", TakeSendKey, 3, 200, true, 2},
        {"send: three pages, three needed", TakeSendKey, 3, 201, false, 0},
        {"receive: nothing needed", TakeReceiveKey, 1, 0, true, 0},
        {"receive: one page pad serves nothing", TakeReceiveKey, 1, 1, false, 0},
        {"receive: two pages, one needed", TakeReceiveKey, 2, 100, true, 1},
        {"receive: two pages, two needed", TakeReceiveKey, 2, 200, false, 0},
        {"receive: three pages, two needed", TakeReceiveKey, 3, 101, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same pad is rebuilt for every case from start page 101 and seed 1. The cases show
        // each page yielding 100 key digits: 100 needed takes one page, and 101 needs two.
        const Pad pad = makePad(101, c.pages, 1);
        Pad workingCopy = pad;
        // The key starts non-empty, so the empty expected key on failure or zero need shows that
        // the key is reset, not left stale.
        std::string key = "stale";
        ASSERT_EQ(c.taken, c.take(workingCopy, c.needed, key));

        std::string expectedKey;
        // The expected key is every non-header line of the taken pages with its blanks removed;
        // line % 6 == 0 is each page's header.
        for (int line = 0; line < 6 * c.pagesTaken; ++line)
            if (line % 6 != 0)
                expectedKey += withoutBlanks(pad[static_cast<std::size_t>(line)]);
        EXPECT_EQ(expectedKey, key);
        // Success removes exactly the taken pages from the front, and failure leaves the pad
        // unchanged.
        EXPECT_EQ(Pad(pad.begin() + 6 * c.pagesTaken, pad.end()), workingCopy);
    }
}

TEST(CipherText, TakeKeyLineCountTests)
{
    // A page and a partial next page: the send test wants 9 lines, the receive test 7.
    for (std::size_t lines = 6; lines <= 10; ++lines) {
        SCOPED_TRACE(lines);
        // Two pages from page 1, cut to a first page plus 0 to 4 lines of the second.
        Pad pad = makePad(1, 2, 2);
        pad.resize(lines);
        Pad sendCopy = pad;
        Pad receiveCopy = pad;
        std::string key;
        EXPECT_EQ(lines >= 9, TakeSendKey(sendCopy, 100, key));
        EXPECT_EQ(lines >= 7, TakeReceiveKey(receiveCopy, 100, key));
        // Success removes one six-line page; a refusal leaves all the lines in place.
        EXPECT_EQ(lines >= 9 ? lines - 6 : lines, sendCopy.size());
        EXPECT_EQ(lines >= 7 ? lines - 6 : lines, receiveCopy.size());
    }
}

TEST(CipherText, TakeKeyKeepsDamagedCharacters)
{
    // Only blanks leave the key; anything else reaches the arithmetic, which refuses it.
    Pad pad = makePad(1, 2, 3);
    pad[3] = "12345 6789X\t1111 22222";
    std::string key;
    // One digit is needed, so one page is taken. The pad has a second page, so the send side's
    // spare-page rule is met.
    ASSERT_TRUE(TakeSendKey(pad, 1, key));
    EXPECT_NE(std::string::npos, key.find("6789X\t1111"));
    EXPECT_EQ(100u, key.size());
}

// Nines are appended up to keyLength. A code already as long as the key, or longer (120 against
// 100), gains nothing.
TEST(CipherText, AppendFiller)
{
    const struct {
        const char* name;
        std::size_t codeLength;
        std::size_t keyLength;
        std::size_t filler;
    } cases[] = {
        {"worked example", 44, 100, 56}, {"exact page", 100, 100, 0}, {"one digit over", 101, 200, 99},
        {"empty code", 0, 0, 0},         {"more than 100", 0, 250, 250}, {"code longer than key", 120, 100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string code(c.codeLength, '1');
        AppendFiller(code, c.keyLength);
        EXPECT_EQ(std::string(c.codeLength, '1') + std::string(c.filler, '9'), code);
    }
}

// Subtraction is per digit modulo 10 with no borrow. For "7777" minus "2593": 7-2=5, 7-5=2, 7-9
// wraps to 8, 7-3=4, giving "5284". AddKey reverses it: 8+9=17 keeps 7.
TEST(CipherText, KeyArithmetic)
{
    EXPECT_EQ("1357900000", SubtractKey("1357901234", "0000001234"));
    EXPECT_EQ("0987654321", SubtractKey("0000000000", "0123456789"));
    EXPECT_EQ("5284", SubtractKey("7777", "2593"));
    EXPECT_EQ("7777", AddKey("5284", "2593"));
    EXPECT_EQ("9999", AddKey("4567", "5432"));
    // The result is as long as the cipher digits, and key characters beyond them are never
    // examined.
    EXPECT_EQ("12", AddKey("12", "00XX")) << "key digits past the cipher digits are not used";

    // Fixed seed, so the 100 random 200-digit round trips are the same on every run.
    std::mt19937 random(5);
    for (int round = 0; round < 100; ++round) {
        std::string code(200, '0');
        std::string key(200, '0');
        for (std::size_t i = 0; i < code.size(); ++i) {
            code[i] = static_cast<char>('0' + random() % 10);
            key[i] = static_cast<char>('0' + random() % 10);
        }
        ASSERT_EQ(code, AddKey(SubtractKey(code, key), key));
    }
}

// Each refusal is an EConvertError quoting the first offending character. A key that runs short
// quotes an empty text. At one position the code or cipher character is checked before the key
// character, but an earlier position is always checked first.
TEST(CipherText, KeyArithmeticRefusesNonDigits)
{
    const struct {
        const char* name;
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {"letter in the key", [] { SubtractKey("1234", "12A4"); }, "\"A\" is an invalid integer"},
        {"blank in the key", [] { SubtractKey("1234", "1 34"); }, "\" \" is an invalid integer"},
        {"key runs short", [] { SubtractKey("1234", "123"); }, "\"\" is an invalid integer"},
        {"uncoded character in the code", [] { SubtractKey("1~~4", "1234"); }, "\"~\" is an invalid integer"},
        {"letter among cipher digits", [] { AddKey("12A4", "1234"); }, "\"A\" is an invalid integer"},
        {"cipher character examined first", [] { AddKey("1A", "1B"); }, "\"A\" is an invalid integer"},
        {"damaged key line", [] { AddKey("1234", "1\t34"); }, "\"\t\" is an invalid integer"},
        {"first position first", [] { AddKey("1X", "Y1"); }, "\"Y\" is an invalid integer"},
        {"lone line feed among cipher digits", [] { AddKey("1\n", "12"); }, "\"\n\" is an invalid integer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.message, conversionFailure(c.call));
    }
}

// Only CR LF pairs are removed, in a single pass. In "\r\r\n\n" the middle pair goes and the CR
// and LF it separated are left joined as a new pair.
TEST(CipherText, LineBreaksAndTrimming)
{
    const struct {
        const char* name;
        std::string_view input;
        std::string_view expected;
    } pairCases[] = {
        {"CR LF pairs", "12\r\n34\r\n", "1234"},
        {"lone CR stays", "12 \r34", "12 \r34"},
        {"lone LF stays", "12\n34", "12\n34"},
        {"pairs are not rescanned", "\r\r\n\n", "\r\n"},
    };
    for (const auto& c : pairCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, RemoveLineBreakPairs(c.input));
    }

    const struct {
        const char* name;
        std::string_view input;
        std::string_view expected;
    } trimCases[] = {
        {"blanks and breaks", "  12 34 \r\n", "12 34"},
        {"all controls and zero bytes", std::string_view("\0\x01\t\x1F 12\x7F\0", 9), "12\x7F"},
        {"only controls", "\t \r\n", ""},
        {"non-ASCII is not trimmed", "\xC2\xA0" "1", "\xC2\xA0" "1"},
        {"empty", "", ""},
    };
    for (const auto& c : trimCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, TrimControls(c.input));
    }
}

TEST(CipherText, ReadingIgnoresLayoutNoise)
{
    const std::string digits = repeatedDigits(200);
    // 200 digits under page 123, followed by the CR LF a window adds at the end.
    const std::string clean = FormatCipherText(digits, "OTP 123") + "\r\n";

    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"as written", clean},
        {"extra blanks", "  " + std::string(clean).insert(40, "   ").insert(3, " ")},
        {"CR LF pairs inside and around", "\r\n\r\n" + std::string(clean).insert(20, "\r\n").insert(7, "\r\n") + "\r\n"},
        {"lone CRs", "\r" + std::string(clean).insert(30, "\r") + "\r"},
        {"trailing tab", FormatCipherText(digits, "OTP 123") + "\t"},
        {"leading and trailing controls", "\x01\t\x1F " + FormatCipherText(digits, "OTP 123") + "\x02\t\r\n" + std::string(1, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Five is the indicator length of a page-123 header. The page part is the indicator
        // without its trailing "00".
        const CipherReading reading = ReadCipherText(RemoveLineBreakPairs(c.text), 5);
        EXPECT_EQ("12300", reading.indicator);
        EXPECT_EQ("123", reading.pagePart);
        EXPECT_EQ(digits, reading.digits);
    }
}

// Text shorter than the indicator becomes the whole indicator, with no cipher digits. For a
// six-character indicator, a blank or line end among the last six characters narrows it to the
// last five.
TEST(CipherText, ReadingEdgeCases)
{
    const struct {
        const char* name;
        std::size_t indicatorLength;
        std::string_view text;
        std::string_view indicator;
        std::string_view pagePart;
        std::string_view digits;
    } cases[] = {
        {"indicator only", 5, "00700", "00700", "007", ""},
        {"indicator only, six digits", 6, "100000", "100000", "1000", ""},
        {"shorter than an indicator", 5, "12", "12", "12", ""},
        {"empty", 5, "", "", "", ""},
        {"letter in the indicator", 5, "1A300", "1A300", "1A3", ""},
        {"letter among the digits stays", 5, "12A45 12300", "12300", "123", "12A45"},
        {"lone LF stays", 5, "12\n45 12300", "12300", "123", "12\n45"},
        {"inner tab stays", 5, "12\t45 12300", "12300", "123", "12\t45"},
        {"six characters over a blank: the last five", 6, "12345 12300", "12300", "123", "12345"},
        {"six characters over a line end: the last five", 6, "12345 \r12300", "12300", "123", "12345"},
        {"six digits after a blank stay six", 6, "12345 100100", "100100", "1001", "12345"},
        {"five characters against six", 6, "12300", "12300", "123", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CipherReading reading = ReadCipherText(c.text, c.indicatorLength);
        EXPECT_EQ(c.indicator, reading.indicator);
        EXPECT_EQ(c.pagePart, reading.pagePart);
        EXPECT_EQ(c.digits, reading.digits);
    }
}

// The length is the page number's digit count, leading zeros ignored and at least three, plus two.
// "OTP 0999" gives 5, "OTP 01000" gives 6 and "OTP 10000" gives 7. Trailing blanks are accepted.
// Any other malformed header, including lower case or a leading blank, falls back to 5.
TEST(CipherText, IndicatorLengthFromTheReceivePadHeader)
{
    const struct {
        const char* header;
        std::size_t length;
    } cases[] = {
        {"OTP 001", 5},  {"OTP 101", 5},   {"OTP 999", 5},        {"OTP 1000", 6},  {"OTP 1997", 6},
        {"OTP 9999", 6}, {"OTP 10000", 7}, {"OTP 0999", 5},       {"OTP 01000", 6}, {"OTP 7", 5},
        {"OTP 000", 5},  {"OTP 1000  ", 6}, {"", 5},              {"OTP ", 5},      {"OTP 12X4", 5},
        {"otp 1000", 5}, {" OTP 1000", 5}, {"OTP 1000 1000", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        EXPECT_EQ(c.length, IndicatorLength(c.header));
    }

    // Whatever page encryption names, decryption against that page reads the indicator encryption wrote.
    for (int page = 1; page <= 9999; ++page) {
        char header[16];
        // "%.3d" zero-pads to three digits, as in "OTP 007". From 1000 up the header simply has
        // four digits.
        std::snprintf(header, sizeof header, "OTP %.3d", page);
        // The indicator FormatCipherText writes alone must be exactly as long as IndicatorLength
        // expects from the same header.
        ASSERT_EQ(FormatCipherText("", header).size(), IndicatorLength(header)) << header;
    }
}

TEST(CipherText, MalformedCipherTextsReadAgainstTheCurrentPage)
{
    // Below page 1000 the indicator's length follows the receive pad, never the text's length: a stray or lost
    // character stays among the cipher digits instead of shifting the indicator. From page 1000 on a text without
    // blanks or line breaks is read by its count where that tells.
    const std::string hundred = repeatedDigits(100);
    const struct {
        const char* name;
        std::string header;
        std::string text;
        std::string pagePart;
        bool matches;
        std::size_t digitCount;
    } cases[] = {
        {"106 characters: one stray digit, page 123", "OTP 123", hundred + "1" + "12300", "123", true, 101},
        {"106 characters laid out, page 123", "OTP 123", FormatCipherText(hundred + "1", "OTP 123"), "123", true, 101},
        {"6 characters, page 123", "OTP 123", "012300", "123", true, 1},
        {"106 characters: one stray digit, page 999", "OTP 999", hundred + "7" + "99900", "999", true, 101},
        {"6 characters, page 999", "OTP 999", "099900", "999", true, 1},
        {"6 characters of page 1000 against page 999", "OTP 999", "100000", "000", false, 1},
        {"page 999 text against page 1000", "OTP 1000", FormatCipherText(hundred, "OTP 999"), "999", false, 100},
        {"five-digit text against page 1001", "OTP 1001", "12345 67890 10100", "101", false, 10},
        {"five-digit text against page 1000", "OTP 1000", "12345 67890 10100", "101", false, 10},
        {"five-digit text of page 101 laid out, page 1001", "OTP 1001", FormatCipherText(hundred, "OTP 101"), "101",
         false, 100},
        {"six-digit text against page 1001", "OTP 1001", "12345 67890 100100", "1001", true, 10},
        {"letter in a six-digit indicator, page 1001", "OTP 1001", "12345 67890 1A0100", "1A01", false, 10},
        {"stray letter after a six-digit indicator, page 1001", "OTP 1001", "12345 100100X", "010", false, 7},
        {"five-digit indicator only, page 1001", "OTP 1001", "10100", "101", false, 0},
        {"page 1000", "OTP 1000", FormatCipherText(hundred, "OTP 1000"), "1000", true, 100},
        {"6 characters, page 1000: indicator only", "OTP 1000", "100000", "1000", true, 0},
        {"107 characters: one stray digit, page 1000", "OTP 1000", hundred + "3" + "100000", "1000", true, 101},
        {"105 characters: a lost digit reads as whole pages, page 1000", "OTP 1000", hundred.substr(1) + "100000", "000",
         false, 100},
        {"five-character indicator of page 234, page 1234", "OTP 1234", hundred + "23400", "234", false, 100},
        {"page 9999", "OTP 9999", FormatCipherText(hundred + hundred, "OTP 9999"), "9999", true, 200},
        {"6 characters, page 9999", "OTP 9999", "999900", "9999", true, 0},
        {"empty pad", "", FormatCipherText(hundred, "OTP 123"), "123", false, 100},
        {"empty pad, 6 characters", "", "012300", "123", false, 1},
        {"empty pad, letter in the indicator", "", "1A300", "1A3", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reads the way decrypt does: CR LF pairs are joined first, and the length comes from the
        // current receive page's header.
        const CipherReading reading = ReadCipherText(RemoveLineBreakPairs(c.text), IndicatorLength(c.header));
        EXPECT_EQ(c.pagePart, reading.pagePart);
        EXPECT_EQ(c.matches, IndicatorMatchesHeader(reading.pagePart, c.header));
        EXPECT_EQ(c.digitCount, reading.digits.size());
        // No blank or CR ever reaches the cipher digits, whatever the case's layout.
        EXPECT_EQ(std::string::npos, reading.digits.find_first_of(" \r"));
    }
}

TEST(CipherText, IndicatorsAgainstPadsPastPage999)
{
    // The last cipher digit is 1: with its blank gone, a page-234 text ends in "123400", a page-1 text in "100100".
    const std::string digits = repeatedDigits(99) + "1";
    // Each text below differs only in its indicator, written from the given page's header.
    const std::string page234 = FormatCipherText(digits, "OTP 234");
    const std::string page1 = FormatCipherText(digits, "OTP 001");
    const std::string page100 = FormatCipherText(digits, "OTP 100");
    const std::string page1000 = FormatCipherText(digits, "OTP 1000");
    const std::string page1001 = FormatCipherText(digits, "OTP 1001");
    const std::string page1234 = FormatCipherText(digits, "OTP 1234");
    // Checks the assumption the comment above relies on, so a change in formatting fails here
    // first.
    ASSERT_TRUE(page234.ends_with("1 23400"));
    // The blank before "23400" becomes CR LF, putting the indicator on a line of its own.
    const std::string page234CrLf = separatorBeforeIndicator(page234, 5, "\r\n");
    // The failure message decryptOutcome builds for a given page part.
    const auto notFound = [](const char* page) {
        return std::string("OTP ") + page + " key for this message not found or out of sequence.";
    };

    const struct {
        const char* name;
        int padPage;
        std::string text;
        std::string message;
        std::size_t pagesUsed;
    } cases[] = {
        {"page 234 as written", 1234, page234, notFound("234"), 0},
        {"page 234, blanks stripped", 1234, withoutBlanks(page234), notFound("234"), 0},
        {"page 234, blanks and CRs stripped", 1234, withoutLayout(page234), notFound("234"), 0},
        {"page 234, CR LF before the indicator", 1234, page234CrLf, notFound("234"), 0},
        {"page 234, CR LF before the indicator, read again once joined", 1234, RemoveLineBreakPairs(page234CrLf),
         notFound("234"), 0},
        {"page 234, blanks stripped, CR LF before the indicator", 1234, withoutBlanks(page234CrLf), notFound("234"), 0},
        {"page 234, lone CR before the indicator", 1234, separatorBeforeIndicator(page234, 5, "\r"), notFound("234"),
         0},
        {"page 234, line feed before the indicator", 1234, separatorBeforeIndicator(page234, 5, "\n"),
         notFound("234"), 0},
        {"page 1234 as written", 1234, page1234, "", 1},
        {"page 1234, blanks stripped", 1234, withoutBlanks(page1234), "", 1},
        {"page 1234, blanks and CRs stripped", 1234, withoutLayout(page1234), "", 1},
        {"page 1234, CR LF before the indicator", 1234, separatorBeforeIndicator(page1234, 6, "\r\n"), "", 1},
        {"page 1234, blanks stripped, CR LF before the indicator", 1234,
         withoutBlanks(separatorBeforeIndicator(page1234, 6, "\r\n")), "", 1},
        {"page 1234, CR LF inside the indicator: the count tells", 1234,
         std::string(page1234).insert(page1234.size() - 2, "\r\n"), "", 1},
        {"page 1234, a stray digit and no layout: neither tells, six digits", 1234, "7" + withoutLayout(page1234), "",
         2},
        {"page 234, a stray digit and no layout: the count cannot tell it from page 1234", 1234,
         "7" + withoutLayout(page234), "", 1},
        {"page 1235", 1234, FormatCipherText(digits, "OTP 1235"), notFound("1235"), 0},
        {"page 1000 as written", 1000, page1000, "", 1},
        {"page 1000, CR LF before the indicator", 1000, separatorBeforeIndicator(page1000, 6, "\r\n"), "", 1},
        {"page 1000, indicator alone", 1000, "100000", "", 0},
        {"page 100, indicator alone", 1000, "10000", notFound("100"), 0},
        {"page 100, blanks and CRs stripped", 1000, withoutLayout(page100), notFound("100"), 0},
        {"page 101 with blanks", 1001, "12345 67890 10100", notFound("101"), 0},
        {"page 1, blanks stripped", 1001, withoutBlanks(page1), notFound("001"), 0},
        {"page 1, CR LF before the indicator", 1001, separatorBeforeIndicator(page1, 5, "\r\n"), notFound("001"), 0},
        {"page 1001, blanks stripped", 1001, withoutBlanks(page1001), "", 1},
        {"page 1001, letter in the indicator", 1001, "12345 67890 1A0100", notFound("???"), 0},
        {"page 234 against its own pad, blanks stripped", 234, withoutBlanks(page234), "", 1},
        {"page 234 against its own pad, CR LF before the indicator", 234, page234CrLf, "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Three pages from padPage with seed 6 serve as the receive pad. The memo holds the text
        // and the CR LF a window adds. 100 cipher digits use one page.
        const Outcome outcome = decryptOutcome(c.text + "\r\n", makePad(c.padPage, 3, 6));
        EXPECT_EQ(c.message, outcome.message);
        EXPECT_EQ(c.pagesUsed, outcome.pagesUsed);
    }
}

// The page number must equal the header's number exactly. Trailing blanks after it are accepted,
// but trailing text, a leading blank or lower case is not. An empty page part or a header without
// a number never matches.
TEST(CipherText, IndicatorMatchesHeader)
{
    const struct {
        const char* name;
        std::string_view pagePart;
        std::string_view header;
        bool matches;
    } cases[] = {
        {"same page", "123", "OTP 123", true},
        {"first page", "101", "OTP 101", true},
        {"zero-padded page", "007", "OTP 007", true},
        {"other page", "124", "OTP 123", false},
        {"letter in the indicator", "1A3", "OTP 123", false},
        {"page 1000", "1000", "OTP 1000", true},
        {"page 100 is not page 1000", "100", "OTP 1000", false},
        {"page 1000 is not page 100", "1000", "OTP 100", false},
        {"header with trailing blanks", "123", "OTP 123  ", true},
        {"header with trailing text", "123", "OTP 123X", false},
        {"header with a leading blank", "123", " OTP 123", false},
        {"lower-case header", "123", "otp 123", false},
        {"no header: pad without lines", "123", "", false},
        {"header without a number", "123", "OTP ", false},
        {"empty indicator", "", "OTP 123", false},
        {"empty indicator, header without a number", "", "OTP ", false},
        {"blank in the indicator", "12 ", "OTP 12", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.matches, IndicatorMatchesHeader(c.pagePart, c.header));
    }
}

TEST(CipherText, IndicatorMatchForPagesUpTo999IsTheSubstringTest)
{
    // Well-formed headers and indicators of pages 1 to 999: the same answers as looking for "OTP " and the
    // indicator's page characters in the header.
    for (int page = 1; page <= 999; ++page) {
        char header[16];
        // Zero-padded headers from "OTP 001" to "OTP 999", checked against every zero-padded page
        // part, which is 998,001 comparisons.
        std::snprintf(header, sizeof header, "OTP %.3d", page);
        for (int read = 1; read <= 999; ++read) {
            char pagePart[8];
            std::snprintf(pagePart, sizeof pagePart, "%.3d", read);
            // The header contains "OTP " followed by the page part, checked directly as a
            // substring.
            const bool substring = std::string_view(header).find(std::string("OTP ") + pagePart) != std::string::npos;
            ASSERT_EQ(substring, IndicatorMatchesHeader(pagePart, header)) << header << " " << pagePart;
        }
    }
}

TEST(CipherText, EncryptThenDecrypt)
{
    const std::string longMessage = [] {
        std::string text;
        std::mt19937 random(11);
        // The long message is built only from these characters: blank, the punctuation listed,
        // digits and upper-case letters.
        constexpr std::string_view repertoire = " $'+,-.0123456789:=?ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        while (text.size() < 3000)
            text += repertoire[random() % repertoire.size()];
        return text + "X";
    }();

    const struct {
        const char* name;
        std::string message;
        std::string shown;
        int firstPage;
        int pagesUsed;
    } cases[] = {
        {"empty message: indicator alone", "", "", 5, 0},
        {"worked example", "CALL 0930 AT DOCK 4.", "CALL 0930 AT DOCK 4.", 101, 1},
        {"lower case and a line break", "meet at\r\n10", "MEET AT 10", 7, 1},
        {"code of exactly 100 digits", std::string(50, 'B'), std::string(50, 'B'), 1, 1},
        {"code of 101 digits", "E" + std::string(50, 'B'), "E" + std::string(50, 'B'), 1, 2},
        {"double colon inside", "A::B 12", "A::B 12", 42, 1},
        {"trailing colon lost", "DONE:", "DONE", 42, 1},
        {"long message", longMessage, longMessage, 900, -1},
        {"page 1000 on", "FROM PAGE 1000", "FROM PAGE 1000", 1000, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A 120-page pad from the case's first page, used for both sending and receiving.
        const Pad pad = makePad(c.firstPage, 120, 99);
        const Sent sent = encrypt(c.message, pad);
        const Received received = decrypt(sent.cipherText + "\r\n", pad);
        EXPECT_EQ(c.shown, received.text);
        EXPECT_EQ(sent.sendPadAfter, received.receivePadAfter) << "both sides consume the same pages";
        // -1 skips the page count for the long message, whose code length the test does not fix.
        if (c.pagesUsed >= 0) {
            EXPECT_EQ(pad.size() - 6 * static_cast<std::size_t>(c.pagesUsed), received.receivePadAfter.size());
        }

        // The same cipher text after passing through another program's window.
        std::string mangled = "\r\n  " + sent.cipherText;
        for (auto i = static_cast<std::ptrdiff_t>(mangled.size()) - 7; i > 4; i -= 37)
            mangled.insert(static_cast<std::size_t>(i), i % 2 ? "\r\n" : " ");
        // A trailing blank, tab and CR LF are added too, and the reading must ignore them.
        EXPECT_EQ(c.shown, decrypt(mangled + " \t\r\n", pad).text);
    }
}

TEST(CipherText, DecryptWithTheWrongPageOrAShortPad)
{
    const Pad sendPad = makePad(123, 3, 4);
    // "HELLO" from a three-page pad starting at page 123. The indicator names page 123.
    const Sent sent = encrypt("HELLO", sendPad);

    const CipherReading reading = ReadCipherText(RemoveLineBreakPairs(sent.cipherText), IndicatorLength(sendPad[0]));
    // The header of page 124 is a different page number, so it must not match.
    EXPECT_FALSE(IndicatorMatchesHeader(reading.pagePart, makePad(124, 3, 4)[0]));
    EXPECT_TRUE(IndicatorMatchesHeader(reading.pagePart, sendPad[0]));

    // The last page of a receive pad is never used.
    Pad lastPage(sendPad.begin(), sendPad.begin() + 6);
    std::string key;
    EXPECT_FALSE(TakeReceiveKey(lastPage, reading.digits.size(), key));
    EXPECT_EQ(6u, lastPage.size());
}
