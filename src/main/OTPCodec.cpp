#include "OTPCodec.h"

#include <cassert>

std::string NormalizeOTPText(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            result += ' ';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c >= 'a' && c <= 'z') {
            result += static_cast<char>(c - 'a' + 'A');
        } else if (c != '#') {
            // A user's "#" would open a numeric field that is not there.
            result += c;
        }
    }
    return result;
}

std::string WrapNumericFields(std::string_view text)
{
    std::string result;
    result.reserve(text.size() + text.size() / 2 + 2);
    bool inside = false;
    for (const char c : text) {
        const bool digit = c >= '0' && c <= '9';
        if (digit != inside) {
            result += '#';
            inside = digit;
        }
        result += c;
    }
    if (inside)
        result += '#';
    return result;
}

std::string EncodeOTPText(std::string_view text)
{
    std::string code;
    code.reserve(2 * text.size());
    for (const char c : text) {
        const auto index = static_cast<unsigned char>(c);
        if (index < DigitTable.size() && DigitTable[index] != '~') {
            code += DigitTable[index];
            code += DigitTable[index];
        } else if (index < RowDigit.size()) {
            if (RowDigit[index] != '^')
                code += RowDigit[index];
            code += ColDigit[index];
        } else {
            code += "~~";
        }
    }
    return code;
}

namespace {

int pairAt(std::string_view digits, std::size_t i)
{
    return (digits[i] - '0') * 10 + (digits[i + 1] - '0');
}

} // namespace

std::string DecodeOTPDigits(std::string_view digits)
{
    assert(digits.find_first_not_of("0123456789") == std::string_view::npos);
    constexpr int FieldMark = 89;

    std::string text;
    text.reserve(digits.size());
    const std::size_t n = digits.size();
    std::size_t i = 0;
    while (i < n) {
        if (digits[i] <= '6') {
            text += CodeToChar[static_cast<std::size_t>(digits[i] - '0')];
            ++i;
            continue;
        }
        if (i + 1 == n)
            break; // a lone row digit at the end: half a code, or the odd filler digit
        const int pair = pairAt(digits, i);
        i += 2;
        if (pair != FieldMark) {
            text += CodeToChar[static_cast<std::size_t>(pair)];
            continue;
        }
        // A field without its closing mark runs to the end; a lone digit left there is not decoded.
        text += '#';
        while (i + 1 < n && pairAt(digits, i) != FieldMark) {
            text += NumericPairToChar[static_cast<std::size_t>(pairAt(digits, i))];
            i += 2;
        }
        text += '#';
        i += 2;
    }

    // The filler decodes to a run of ":" at the end; a message's own trailing ":" cannot be told apart from it.
    const std::size_t end = text.find_last_not_of(':');
    text.erase(end == std::string::npos ? 0 : end + 1);

    // An empty field ("##") reads as a blank; every other mark goes.
    std::string result;
    result.reserve(text.size());
    for (std::size_t j = 0; j < text.size(); ++j) {
        if (text[j] != '#') {
            result += text[j];
        } else if (j + 1 < text.size() && text[j + 1] == '#') {
            result += ' ';
            ++j;
        }
    }
    return result;
}
