// Reading any text as cipher text against any pad header (the input's first line): the digits hold no blank or CR,
// the indicator ends the trimmed text, and the page part begins the indicator. Past page 999 a five-character group
// after a blank or line break is read as five, and whole pages of digits leave the indicator over. The same input
// also picks a genuine cipher text, a way of mangling it and a pad, and the text must name its own page.
#include "CipherText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool isBreak(char c)
{
    return c == ' ' || c == '\r' || c == '\n';
}

void checkAnyText(std::string_view header, std::string_view text)
{
    const std::size_t length = IndicatorLength(header);
    if (length < 5 || (length > 5 && length > header.size() + 2))
        std::abort();

    const CipherReading reading = ReadCipherText(text, length);
    const std::string trimmed = TrimControls(RemoveLineBreakPairs(text));
    std::string cleaned;
    for (const char c : RemoveLineBreakPairs(trimmed))
        if (c != ' ' && c != '\r')
            cleaned += c;

    if (reading.digits.find_first_of(" \r") != std::string::npos)
        std::abort();
    if (!trimmed.ends_with(reading.indicator) || reading.indicator.size() > length)
        std::abort();
    if (!reading.indicator.starts_with(reading.pagePart) || reading.pagePart.size() > length - 2)
        std::abort();
    // The digits are the cleaned text without as many characters as the indicator has.
    const std::size_t read = reading.indicator.size();
    if (!cleaned.starts_with(reading.digits) || reading.digits.size() != (cleaned.size() > read ? cleaned.size() - read : 0))
        std::abort();
    // An indicator is never shorter than five unless the text is.
    if (read < 5 && read != trimmed.size())
        std::abort();
    // Below page 1000 the last five, whatever they are.
    if (length == 5 && read != std::min<std::size_t>(trimmed.size(), 5))
        std::abort();

    if (length > 5) {
        // Five characters after a blank or line break (a CR LF pair ends in LF) are the indicator.
        std::string_view end = text;
        while (!end.empty() && static_cast<unsigned char>(end.back()) <= 32)
            end.remove_suffix(1);
        if (end.size() >= 6 && trimmed.size() > 5 && isBreak(end[end.size() - 6])
            && end.substr(end.size() - 5).find_first_of(" \r\n") == std::string_view::npos && read != 5)
            std::abort();
        // Without any, whole pages of digits and five or length characters over them give that indicator.
        if (TrimControls(text).find_first_of(" \r\n") == std::string::npos && length < 105) {
            if (cleaned.size() >= 5 && (cleaned.size() - 5) % 100 == 0 && read != 5)
                std::abort();
            if (cleaned.size() >= length && (cleaned.size() - length) % 100 == 0 && read != length)
                std::abort();
        }
    }

    // Matching never fails on what was read.
    (void)IndicatorMatchesHeader(reading.pagePart, header);
}

/// A cipher text of whole pages from a page, mangled as other programs do, read against a pad whose indicators are
/// at least as long as its own: the reading names the page and gives the digits back.
void checkGenuineText(std::string_view recipe)
{
    if (recipe.size() < 8)
        return;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(recipe[i]); };
    const int page = 1 + static_cast<int>((byte(0) | byte(1) << 8 | byte(2) << 16) % 9999999);
    const int padPage = 1 + static_cast<int>((byte(3) | byte(4) << 8 | byte(5) << 16) % 9999999);
    const std::size_t pageCount = byte(6) % 4;
    const unsigned mangling = byte(7);
    const std::string pageHeader = "OTP " + std::to_string(page);
    const std::string padHeader = "OTP " + std::to_string(padPage);

    const std::string_view seed = recipe.substr(8);
    std::string digits(100 * pageCount, '1');
    for (std::size_t i = 0; i < digits.size() && !seed.empty(); ++i)
        digits[i] = static_cast<char>('0' + static_cast<unsigned char>(seed[i % seed.size()]) % 10);

    std::string text = FormatCipherText(digits, pageHeader);
    const std::size_t indicator = IndicatorLength(pageHeader);
    if (indicator > IndicatorLength(padHeader))
        return;
    if (mangling & 4)
        std::erase(text, '\r');
    if (mangling & 2)
        std::erase(text, ' ');
    // A line wrap before the indicator: in place of its blank or CR, or where the blanks were.
    const std::size_t at = text.size() - indicator;
    if ((mangling & 1) && at > 0) {
        const bool separated = text[at - 1] == ' ' || text[at - 1] == '\r';
        text.replace(separated ? at - 1 : at, separated ? 1 : 0, "\r\n");
    }
    if (mangling & 8)
        text = RemoveLineBreakPairs(text);
    if (mangling & 16)
        text = "\r\n \t" + text + " \r\n";

    const CipherReading reading = ReadCipherText(text, IndicatorLength(padHeader));
    if (!IndicatorMatchesHeader(reading.pagePart, pageHeader) || reading.digits != digits)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = input.find('\n');
    const std::string_view header = input.substr(0, lineEnd);
    const std::string_view text = lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1);
    checkAnyText(header, text);
    checkGenuineText(input);
    return 0;
}
