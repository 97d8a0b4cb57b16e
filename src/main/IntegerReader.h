#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

/// A text that does not read as a whole number; the message is the text in double quotes followed by " is an invalid integer".
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Reads a whole number: optional leading blanks or tabs, optional sign, then decimal digits, or hexadecimal after
/// "$", "x", "X", "0x", "0X", binary after "%", octal after "&"; the value must fit in 32 bits, signed, in every base
/// ("$FFFFFFFF" is refused, "-$80000000" is -2147483648). Throws EConvertError.
std::int32_t StrToInt(std::string_view text);

/// As StrToInt, but reports a refused text by returning false instead of throwing; value is then left as it was.
bool TryStrToInt(std::string_view text, std::int32_t& value);
