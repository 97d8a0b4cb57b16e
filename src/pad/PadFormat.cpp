#include "PadFormat.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr std::size_t kKeyLineLength = 23;
constexpr std::size_t kKeyLineStep = 24;  // a key line and the blank dropped after it
constexpr int kKeyLines = 5;

/// The line without the line number: through the first ")" and the character after it, or only the first
/// character when there is no ")".
std::string dropLineNumber(const std::string& raw)
{
    const std::size_t bracket = raw.find(')');
    if (bracket == std::string::npos)
        return raw.empty() ? raw : raw.substr(1);
    return bracket + 2 <= raw.size() ? raw.substr(bracket + 2) : std::string();
}

/// Removes "blank ... )" spans while a blank stands before the first ")".
void dropBracketedPrefixes(std::string& line)
{
    for (;;) {
        const std::size_t bracket = line.find(')');
        if (bracket == std::string::npos)
            return;
        const std::size_t blank = line.find(' ');
        if (blank == std::string::npos || blank > bracket)
            return;
        line.erase(blank, bracket - blank + 1);
    }
}

/// Blanks removed two at a time from the left: an even run vanishes, an odd run leaves one.
std::string dropBlankPairs(const std::string& line)
{
    std::string out(line.size(), ' ');
    std::size_t kept = 0;
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] == ' ' && i + 1 < line.size() && line[i + 1] == ' ') {
            i += 2;
            continue;
        }
        out[kept++] = line[i++];
    }
    out.resize(kept);
    return out;
}

/// A raw line as the pad pages are cut from it: line number, bracketed prefixes, "-" and blank pairs dealt with.
std::string cleanRawLine(const std::string& raw)
{
    std::string line = dropLineNumber(raw);
    dropBracketedPrefixes(line);
    for (char& c : line) {
        if (c == '-')
            c = ' ';
    }
    return dropBlankPairs(line);
}

/// Digits in groups as the generator writes them: a blank before every group but the first, nothing else.
bool isGroupedDigits(std::string_view line, const PadOutputShape& shape)
{
    const auto digits = static_cast<std::size_t>(shape.digits);
    const auto group = static_cast<std::size_t>(shape.groupDigits);
    if (shape.digits < 1 || shape.groupDigits < 1 || line.size() != digits + (digits - 1) / group)
        return false;
    std::size_t at = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        if (i > 0 && i % group == 0 && line[at++] != ' ')
            return false;
        const char c = line[at++];
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

std::string header(long long page)
{
    char text[32];
    std::snprintf(text, sizeof text, "OTP %.3lld", page);
    return text;
}

} // namespace

std::vector<std::string> SplitRawLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        // A plain scan: find_first_of tries each character against the set through the generic search.
        std::size_t end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        lines.emplace_back(text.substr(start, end - start));
        if (end == text.size())
            break;
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

std::vector<std::string> FormatPadMemo(const std::vector<std::string>& Lines, std::int32_t FirstPage)
{
    std::vector<std::string> pages;
    pages.reserve(Lines.size() * (1 + kKeyLines));
    long long page = FirstPage;
    for (const std::string& raw : Lines) {
        const std::string line = cleanRawLine(raw);

        pages.push_back(header(page++));
        for (int k = 0; k < kKeyLines; ++k) {
            const std::size_t from = static_cast<std::size_t>(k) * kKeyLineStep;
            pages.push_back(from < line.size() ? line.substr(from, kKeyLineLength) : std::string());
        }
    }
    return pages;
}

std::optional<std::string> CheckPadOutput(std::string_view raw, const PadOutputShape& shape)
{
    const std::vector<std::string> lines = SplitRawLines(raw);
    if (lines.size() != static_cast<std::size_t>(std::max(shape.lines, 0)))
        return "the pad generator gave " + std::to_string(lines.size()) + (lines.size() == 1 ? " line" : " lines")
            + " where " + std::to_string(shape.lines) + (shape.lines == 1 ? " was asked" : " were asked");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!isGroupedDigits(cleanRawLine(lines[i]), shape))
            return "line " + std::to_string(i + 1) + " of the pad generator's output is not "
                + std::to_string(shape.digits) + " digits in groups of " + std::to_string(shape.groupDigits);
    }
    return std::nullopt;
}
