// Reading any text as cipher text: the digits hold no blank or CR, the indicator ends the trimmed text, and the
// page part begins the indicator.
#include "CipherText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string joined = RemoveLineBreakPairs(text);
    const CipherReading reading = ReadCipherText(joined);
    const std::string trimmed = TrimControls(joined);

    if (reading.digits.find_first_of(" \r") != std::string::npos)
        std::abort();
    if (!trimmed.ends_with(reading.indicator) || reading.indicator.size() > 6)
        std::abort();
    if (!reading.indicator.starts_with(reading.pagePart) || reading.digits.size() > trimmed.size())
        std::abort();
    // A text of whole pages and an indicator gives whole pages of digits.
    if (trimmed.find_first_of(" \r") == std::string::npos && trimmed.size() > 6 && trimmed.size() % 100 == 5
        && reading.digits.size() % 100 != 0)
        std::abort();

    // Matching never fails on what was read.
    (void)IndicatorMatchesHeader(reading.pagePart, trimmed);
    return 0;
}
