#pragma once

#include <string>
#include <string_view>
#include <vector>

// The swap pattern of the pad window: pairs of positions in the 128-character digest text whose characters are
// exchanged before the text becomes a seed. Written "a,b;c,d;..." with one optional final ';'.

/// One exchange; positions count from 1.
struct SwapPair {
    int first = 0;
    int second = 0;
    bool operator==(const SwapPair&) const = default;
};

enum class SwapPatternError { None, Syntax, Position };

struct SwapPatternResult {
    SwapPatternError error = SwapPatternError::None;
    std::vector<SwapPair> pairs;  // the accepted pairs, in order; empty after an error
};

inline constexpr int SwapPositionLimit = 128;
inline constexpr const char* SwapSyntaxMessage = "C*Invalid Scramble Shared PW parameter!";
inline constexpr const char* SwapPositionMessage = "C>Invalid Scramble Shared PW parameter! (Position > 128)";

/// True when the integer reader accepts the text as a whole number; never throws.
bool IsIntegerText(std::string_view text);

/// True when the text holds nothing but blanks and control characters: then there is no pattern to check or apply.
bool IsBlankPattern(std::string_view text);

/// Removes one final ';' from the text; true when there was one.
bool RemoveFinalSemicolon(std::string& text);

/// Reads the pairs of a pattern whose final ';' has been dealt with. Items end at ';', the last one after
/// 10 bytes; the first refused item ends the reading.
SwapPatternResult ParseSwapPattern(std::string_view text);

/// The pad window's message for a refused pattern; empty for None.
std::string SwapPatternMessage(SwapPatternError error);
