#pragma once

#include <cstdint>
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
