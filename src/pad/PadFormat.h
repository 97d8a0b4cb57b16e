#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The generator's raw output cut into pad pages: one raw line gives one page of a header and five key lines.

/// The raw lines of a text: CR LF, a lone LF and a lone CR each end a line; a break at the very end starts no
/// further line, an empty line anywhere else is a line.
std::vector<std::string> SplitRawLines(std::string_view text);

/// The pages of the raw lines, numbered from FirstPage: "OTP " with the number in at least three digits, then
/// the key lines cut from characters 1-23, 25-47, 49-71, 73-95 and 97-119 of the cleaned line.
std::vector<std::string> FormatPadMemo(const std::vector<std::string>& Lines, std::int32_t FirstPage);

/// The digits of a raw line and their group size, as the program asks the generator for them.
inline constexpr int PadLineDigits = 100;
inline constexpr int PadGroupDigits = 5;

/// What the generator is asked for: lines of digits, the digits in groups separated by single blanks.
struct PadOutputShape {
    int lines = 0;
    int digits = PadLineDigits;
    int groupDigits = PadGroupDigits;
};

/// Why the generator's raw output is not what was asked, or nothing when it is: exactly shape.lines raw lines, each
/// of which the cleaning of FormatPadMemo turns into exactly shape.digits digits in groups of shape.groupDigits
/// separated by single blanks. The reason names a line by its number, never its content.
std::optional<std::string> CheckPadOutput(std::string_view raw, const PadOutputShape& shape);
