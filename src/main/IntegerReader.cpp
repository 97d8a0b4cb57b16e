/*
 * Reads text as a signed 32-bit integer in one pass: skip blanks and tabs, take a sign, choose a
 * base from a prefix, then add up digits into a 64-bit magnitude checked against the limit for
 * that sign. StrToInt calls TryStrToInt and turns its false into a thrown EConvertError.
 */
#include "IntegerReader.h"

#include <string>

namespace {

/// Value of a digit of any base up to 16; 16 for a character that is no digit.
unsigned digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<unsigned>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned>(c - 'a' + 10);
    // 16 is not below any base used, so the base check refuses every non-digit.
    return 16;
}

} // namespace

bool TryStrToInt(std::string_view text, std::int32_t& value)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;

    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }

    unsigned base = 10;
    if (i < text.size()) {
        switch (text[i]) {
        case '$':
        case 'x':
        case 'X':
            base = 16;
            ++i;
            break;
        case '%':
            base = 2;
            ++i;
            break;
        case '&':
            base = 8;
            ++i;
            break;
        // A bare leading "0", or "0" before other digits, stays decimal and is read as a digit.
        case '0':
            if (i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
                base = 16;
                i += 2;
            }
            break;
        default:
            break;
        }
    }
    // Nothing left after blanks, sign and prefix, as in "", "-" or "$", is refused.
    if (i == text.size())
        return false;

    // The value, not a bit pattern, must fit 32 bits signed in every base: "$FFFFFFFF" is no -1.
    const std::uint64_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const unsigned digit = digitValue(text[i]);
        if (digit >= base)
            return false;
        magnitude = magnitude * base + digit;
        // Checked after each digit, so magnitude stays below limit times 16 plus 16 and cannot
        // wrap 64 bits.
        if (magnitude > limit)
            return false;
    }

    const auto pattern = static_cast<std::uint32_t>(magnitude);
    // Negating in unsigned avoids signed overflow: for "-$80000000", pattern 0x80000000 negates to
    // 0x80000000, which reads as -2147483648.
    value = static_cast<std::int32_t>(negative ? 0u - pattern : pattern);
    return true;
}

std::int32_t StrToInt(std::string_view text)
{
    std::int32_t value = 0;
    if (!TryStrToInt(text, value))
        throw EConvertError("\"" + std::string(text) + "\" is an invalid integer");
    return value;
}
