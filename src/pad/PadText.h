#pragma once

#include <string>
#include <string_view>
#include <vector>

// The text model shared by the live pads, the pad views and the memos: lines joined by CR LF.

/// The lines of a whole text: CR LF ends a line, a lone CR stays inside its line, and the empty remainder after
/// the last line break is no line ("" gives none, "\r\n" one empty line).
std::vector<std::string> SplitLines(std::string_view text);

/// The whole text of a line list: every line followed by CR LF.
std::string JoinLines(const std::vector<std::string>& lines);
