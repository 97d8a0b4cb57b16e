/*
 * Tests the path a message takes to digits and back. NormalizeOTPText comes first, then
 * WrapNumericFields marks each digit run with #, then EncodeOTPText writes the digits, and
 * DecodeOTPDigits reverses them. encodeMessage chains the three encoding steps. padToWholeHundreds
 * appends nines up to a whole hundred digits, as a coded message would carry before decoding.
 * Tables pin the board codes, normalising, wrapping and decoding edge cases. A seeded random round
 * trip checks that decoding returns the message with typed # removed and any trailing colons lost
 * in the filler.
 */
#include "OTPCodec.h"
#include "OTPTextChecks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

namespace {

std::string encodeMessage(std::string_view message)
{
    return EncodeOTPText(WrapNumericFields(NormalizeOTPText(message)));
}

std::string padToWholeHundreds(std::string code)
{
    // Rounds up to a multiple of 100. A 44-digit code gives (44+99)/100*100 = 100, so 56 nines are
    // appended; 100 digits stay 100, and an empty code stays empty.
    const std::size_t length = (code.size() + 99) / 100 * 100;
    code += std::string(FillerNines.substr(0, length - code.size()));
    return code;
}

struct TextCase {
    const char* name;
    std::string_view input;
    std::string_view expected;
};

} // namespace

TEST(Codec, WorkedExample)
{
    const std::string wrapped = WrapNumericFields(NormalizeOTPText("CALL 0930 AT DOCK 4."));
    EXPECT_EQ("CALL #0930# AT DOCK #4#.", wrapped);
    const std::string code = EncodeOTPText(wrapped);
    // Outside a field each character has its board code: C=71, A=6, L=78, blank=90, #=89. Inside a
    // field each digit is written twice, so "#0930#" becomes 89 00 99 33 00 89 and "#4#" becomes
    // 89 44 89.
    EXPECT_EQ("71678789089009933008990629072371779089448991", code);
    // The decoder needs no length: the nines that pad to 100 digits decode to nothing.
    EXPECT_EQ("CALL 0930 AT DOCK 4.", DecodeOTPDigits(padToWholeHundreds(code)));
}

TEST(Codec, BoardCodes)
{
    // Row by row, as the manual-method window shows the board.
    constexpr std::string_view board = "ESTONIABCDFGHJKLMPQRUVWXYZ# .,'?$+-=:";
    // ESTONIA take the single digits 0 to 6, and every other character takes a pair from 70 to 99.
    // A leading 7, 8 or 9 therefore always starts a pair.
    const std::string_view codes[] = {"0",  "1",  "2",  "3",  "4",  "5",  "6",  "70", "71", "72", "73", "74", "75",
                                      "76", "77", "78", "79", "80", "81", "82", "83", "84", "85", "86", "87", "88",
                                      "89", "90", "91", "92", "93", "94", "95", "96", "97", "98", "99"};
    ASSERT_EQ(board.size(), std::size(codes));
    for (std::size_t i = 0; i < board.size(); ++i) {
        SCOPED_TRACE(std::string(1, board[i]));
        EXPECT_EQ(codes[i], EncodeOTPText(board.substr(i, 1)));
    }
    // Digits with no field marks also come out doubled, each digit written twice.
    EXPECT_EQ("00112233445566778899", EncodeOTPText("0123456789"));
}

TEST(Codec, EveryMessageCharacterHasACodeOrIsADigit)
{
    // Every byte is tried alone. A member of ValidOTPChars must code to digits only, and any other
    // byte must yield something that is not all digits.
    for (int c = 0; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        const std::string code = EncodeOTPText(std::string_view(&ch, 1));
        const bool digitsOnly = code.find_first_not_of("0123456789") == std::string::npos;
        EXPECT_EQ(ValidOTPChars.contains(ch), digitsOnly) << "byte " << c << " codes as " << code;
    }
}

TEST(Codec, Normalize)
{
    // CR LF and a lone CR each become one blank, so CR CR LF gives two blanks; a lone LF is kept.
    const TextCase cases[] = {
        {"empty", "", ""},
        {"CR LF becomes one blank", "AB\r\nCD", "AB CD"},
        {"lone CR becomes a blank", "AB\rCD", "AB CD"},
        {"CR CR LF", "A\r\r\nB", "A  B"},
        {"lone LF stays", "A\nB", "A\nB"},
        {"lower case upper-cased", "meet at 10", "MEET AT 10"},
        {"typed # removed", "A#B##", "AB"},
        {"non-ASCII bytes stay", "\xC3\xA9", "\xC3\xA9"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, NormalizeOTPText(c.input));
    }
}

TEST(Codec, WrapNumericFields)
{
    const TextCase cases[] = {
        {"empty", "", ""},
        {"no digits", "ABC", "ABC"},
        {"digit alone", "4", "#4#"},
        {"digits at both ends", "12AB34", "#12#AB#34#"},
        {"worked example", "DOCK 4, 0930.", "DOCK #4#, #0930#."},
        {"separated runs", "1 2", "#1# #2#"},
        {"digits only", "0930", "#0930#"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, WrapNumericFields(c.input));
    }
    EXPECT_EQ("894489", EncodeOTPText(WrapNumericFields("4")));
    EXPECT_EQ("670", encodeMessage("A#B"));
    EXPECT_EQ("", encodeMessage(""));
}

TEST(Codec, Decode)
{
    // Inside a field, pairs are doubled digits, 89 closes the field and 99 means 9. Outside a
    // field, 99 is a colon, so a trailing run of 99s cannot be told from filler and is dropped, as
    // the colon rows show. A colon run followed by more text decodes in full.
    const TextCase cases[] = {
        {"empty", "", ""},
        {"empty field reads as a blank", "8989", " "},
        {"ends with a one-digit letter", "340", "ONE"},
        {"lone row digit at the end is dropped", "37", "O"},
        {"field without its closing mark", "6894455", "A45"},
        {"lone digit left in an open field", "68944557", "A45"},
        {"99 inside a field is the digit 9", "89998990", "9 "},
        {"99 outside a field is a colon", "6996", "A:A"},
        {"punctuation pairs in a field", "899091929395969798890", " .,'$+-=E"},
        {"unknown pairs in a field read as tilde", "8994701289", "~~~"},
        {"filler: odd digit is not decoded", "69", "A"},
        {"filler: two digits, one colon", "699", "A"},
        {"filler: four digits, two colons", "69999", "A"},
        {"message colon lost with the filler", "6" "99" "9999", "A"},
        {"double colon inside decodes whole",
         "6" "9999" "6" "0000000000000000000000000000000000000000000000000000000000" "9999",
         "A::A" "EEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEE"},
        {"double colon at the start", "99996", "::A"},
        {"colons only", "9999", ""},
        {"third mark opens a field closed at the end", "898989", "  "},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, DecodeOTPDigits(c.input));
    }
}

TEST(Codec, AnyFillerLengthDecodesToNothing)
{
    // Up to 99 nines, after a one-digit letter and after a closed field holding 9 ("899989"),
    // decode to nothing extra.
    for (std::size_t k = 0; k < 100; ++k) {
        SCOPED_TRACE(k);
        const std::string filler(k, '9');
        EXPECT_EQ("A", DecodeOTPDigits(std::string("6").append(filler)));
        EXPECT_EQ("9", DecodeOTPDigits(std::string("899989").append(filler)));
    }
}

TEST(Codec, RoundTripOfRandomMessages)
{
    // The message as the program gives it back: typed "#" gone and the trailing ":" run lost with the filler.
    const auto asDecoded = [](std::string_view message) {
        std::string expected;
        for (const char c : message)
            if (c != '#')
                expected += c;
        while (!expected.empty() && expected.back() == ':')
            expected.pop_back();
        return expected;
    };

    constexpr std::string_view repertoire = " #$'+,-.0123456789:=?ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    constexpr std::string_view pieces[] = {"0", "9", "99", "0930", ":", "::", ":::", "#", "##", " ", "E", "Z", "ONE"};
    // A fixed seed makes any failing message come back on every run.
    std::mt19937 random(20240611);
    const std::size_t lengths[] = {0, 1, 2, 3, 5, 10, 49, 50, 51, 99, 100, 101, 500, 4999, 10000};

    int checked = 0;
    for (int round = 0; round < 40; ++round) {
        for (const std::size_t length : lengths) {
            std::string message;
            // About one step in four adds a piece with digit runs, nines, colons or #; the other
            // steps add one character from the repertoire.
            while (message.size() < length) {
                // Mix single characters with pieces that stress fields, filler and colons.
                if (random() % 4 == 0)
                    message += pieces[random() % std::size(pieces)];
                else
                    message += repertoire[random() % repertoire.size()];
            }
            // A piece can overshoot the target, so the message is cut back to it.
            message.resize(length);
            // Rounds rotate through extras: plain, digits at the start, digits at the end, and a
            // colon run at the end.
            if (round % 4 == 1)
                message = "12" + message; // digits at the start
            if (round % 4 == 2)
                message += "345"; // digits at the end
            if (round % 4 == 3)
                message += "::"; // a colon run at the end

            const std::string code = encodeMessage(message);
            ASSERT_EQ(std::string::npos, code.find_first_not_of("0123456789")) << message;
            // ASSERT stops at the first message that fails and prints it.
            ASSERT_EQ(asDecoded(message), DecodeOTPDigits(padToWholeHundreds(code))) << message;
            ++checked;
        }
    }
    // 40 rounds of 15 lengths give 600 messages, which shows that no round ended early.
    EXPECT_EQ(40 * static_cast<int>(std::size(lengths)), checked);
}
