/*
 * Tests and cleans message text against the fixed character sets of the header: key filtering,
 * validation, auto-correction, digit extraction and ASCII upper-casing, each a single pass over
 * the bytes.
 */
#include "OTPTextChecks.h"

#include <algorithm>
#include <iterator>

bool IsAllowedChar(char c)
{
    // Lower-case letters are in no set and fail here. Backspace and Enter are in neither set, so
    // they are checked apart.
    return c == BackspaceKey || c == EnterKey || DigitSet.contains(c) || OTPCharSet.contains(c);
}

bool ValidateOTPText(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return ValidOTPChars.contains(c); });
}

std::string AutoCorrectOTPText(std::string_view text)
{
    // A line break (CR LF) becomes one blank; LF, tab and "%" fall out with every other non-message byte.
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        const char corrected = c == '\r' ? ' ' : c;
        if (ValidOTPChars.contains(corrected))
            result += corrected;
    }
    return result;
}

std::string ExtractDigits(std::string_view text)
{
    std::string digits;
    // Any byte outside 0 to 9 is skipped, bytes from 128 up included.
    std::copy_if(text.begin(), text.end(), std::back_inserter(digits), [](char c) { return DigitSet.contains(c); });
    return digits;
}

bool IsAllDigits(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return DigitSet.contains(c); });
}

char UpperCaseAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperCaseAscii(std::string text)
{
    for (char& c : text)
        c = UpperCaseAscii(c);
    return text;
}
