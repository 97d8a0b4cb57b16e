// Reading any text as cipher text against any pad header (the input's first line): the digits hold no blank or CR,
// the indicator ends the trimmed text, and the page part begins the indicator.
#include "CipherText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = input.find('\n');
    const std::string_view header = input.substr(0, lineEnd);
    const std::string_view text = lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1);

    const std::size_t length = IndicatorLength(header);
    if (length < 5 || (length > 5 && length > header.size() + 2))
        std::abort();

    const std::string joined = RemoveLineBreakPairs(text);
    const CipherReading reading = ReadCipherText(joined, length);
    const std::string trimmed = TrimControls(joined);

    if (reading.digits.find_first_of(" \r") != std::string::npos)
        std::abort();
    if (!trimmed.ends_with(reading.indicator) || reading.indicator.size() > length)
        std::abort();
    if (!reading.indicator.starts_with(reading.pagePart) || reading.pagePart.size() > length - 2)
        std::abort();
    if (reading.digits.size() > trimmed.size())
        std::abort();
    // A longer indicator is read only where the text ends in that many digits; otherwise the last five.
    if (reading.indicator.size() != std::min(trimmed.size(), length)
        && (length <= 5 || reading.indicator.size() != std::min<std::size_t>(trimmed.size(), 5)))
        std::abort();
    // A text of whole pages and an indicator gives whole pages of digits.
    const std::size_t read = reading.indicator.size();
    if (trimmed.find_first_of(" \r") == std::string::npos && trimmed.size() > read
        && (trimmed.size() - read) % 100 == 0 && reading.digits.size() % 100 != 0)
        std::abort();

    // Matching never fails on what was read.
    (void)IndicatorMatchesHeader(reading.pagePart, header);
    return 0;
}
