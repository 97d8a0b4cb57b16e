/*
 * Checks and reads the swap pattern "a,b;c,d;...". ParseSwapPattern cuts the text at each ';',
 * splits each item at its first ',', reads both sides with TryStrToInt and accepts only positions
 * 1 to 128. The first refused item ends the reading with an empty pair list and an error kind,
 * which SwapPatternMessage turns into the window's message text.
 */
#include "SwapPattern.h"

#include "IntegerReader.h"

#include <cstdint>

namespace {

constexpr std::size_t kItemLimit = 10;

bool inRange(std::int32_t position)
{
    return position >= 1 && position <= SwapPositionLimit;
}

} // namespace

bool IsIntegerText(std::string_view text)
{
    std::int32_t value = 0;
    return TryStrToInt(text, value);
}

bool IsBlankPattern(std::string_view text)
{
    for (const char c : text) {
        // Every byte up to the space counts as blank, so tabs, line breaks and NUL do too.
        if (static_cast<unsigned char>(c) > ' ')
            return false;
    }
    return true;
}

bool RemoveFinalSemicolon(std::string& text)
{
    if (text.empty() || text.back() != ';')
        return false;
    text.pop_back();
    return true;
}

SwapPatternResult ParseSwapPattern(std::string_view text)
{
    SwapPatternResult result;
    while (!text.empty()) {
        std::string_view item;
        const std::size_t semicolon = text.find(';');
        if (semicolon != std::string_view::npos) {
            item = text.substr(0, semicolon);
            text.remove_prefix(semicolon + 1);
        } else {
            // Without a ';' only the first 10 bytes count: "5,000000007" reads as "5,00000000".
            item = text.substr(0, kItemLimit);
            text = {};
        }

        const std::size_t comma = item.find(',');
        // An item without a comma, such as the empty one between the two ';' of "1,2;;", is a
        // syntax error.
        if (comma == std::string_view::npos)
            return {SwapPatternError::Syntax, {}};
        std::int32_t first = 0;
        std::int32_t second = 0;
        // The second number also counts only its first 10 bytes: "3,00000000042;" reads it as
        // "0000000004".
        if (!TryStrToInt(item.substr(0, comma), first) || !TryStrToInt(item.substr(comma + 1, kItemLimit), second))
            return {SwapPatternError::Syntax, {}};
        if (!inRange(first) || !inRange(second))
            return {SwapPatternError::Position, {}};
        // Repeated pairs and pairs with equal positions are kept as written.
        result.pairs.push_back({first, second});
    }
    return result;
}

std::string SwapPatternMessage(SwapPatternError error)
{
    switch (error) {
    case SwapPatternError::Syntax:
        return SwapSyntaxMessage;
    case SwapPatternError::Position:
        return SwapPositionMessage;
    case SwapPatternError::None:
        break;
    }
    return {};
}
