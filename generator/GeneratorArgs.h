#pragma once

#include "PadLines.h"
#include "SecretBytes.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

/// Longest seed accepted, on the command line or on standard input.
inline constexpr std::size_t kMaxSeedBytes = 1024 * 1024;
inline constexpr int kMaxDigits = 1000000;
inline constexpr int kMaxLineCount = 999999;

/// The generator's command line: -d<digits> -s<group> -n<count> -r<seed> <path>,
/// with -r- for a seed on standard input.
struct GeneratorArgs {
    PadLayout layout;
    bool seedFromStdin = false;
    SecretBytes seed; ///< empty when seedFromStdin
    std::string path;
};

struct ParsedArgs {
    std::optional<GeneratorArgs> args;
    std::string error; ///< set when args is empty; never holds the seed
};

/// Reads the arguments after the program name.
ParsedArgs parseArguments(std::span<const std::string_view> arguments);

/// One-line usage text.
std::string usageText();
