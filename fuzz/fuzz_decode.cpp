// Decoding accepts every string of decimal digits: no crash, and the text holds no numeric-field mark.
#include "OTPCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string digits(size, '0');
    for (std::size_t i = 0; i < size; ++i)
        digits[i] = static_cast<char>('0' + data[i] % 10);

    const std::string text = DecodeOTPDigits(digits);
    // At most one character for every digit, no mark left, and never a ":" at the end.
    if (text.size() > digits.size() || text.find('#') != std::string::npos || (!text.empty() && text.back() == ':'))
        std::abort();
    return 0;
}
