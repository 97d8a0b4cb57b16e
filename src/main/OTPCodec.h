#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// The straddling checkerboard: "ESTONIA" take one digit each (0 to 6); every other board character takes two, the
// row digit 7, 8 or 9 and the column digit. Decimal digits of a message stand in numeric fields between two "#"
// (code 89), each digit d written dd.

/// Board character of each code number: "ESTONIA" at 0 to 6, the rows at 70 to 99, "~" where no code exists.
inline constexpr std::array<char, 100> CodeToChar = [] {
    std::array<char, 100> table{};
    table.fill('~');
    constexpr std::string_view topRow = "ESTONIA";
    constexpr std::string_view lowerRows = "BCDFGHJKLM" "PQRUVWXYZ#" " .,'?$+-=:";
    for (std::size_t i = 0; i < topRow.size(); ++i)
        table[i] = topRow[i];
    for (std::size_t i = 0; i < lowerRows.size(); ++i)
        table[70 + i] = lowerRows[i];
    return table;
}();

/// First code digit of each character up to "Z"; "^" for the one-digit letters, "~" for a character with no code.
inline constexpr std::array<char, 91> RowDigit = [] {
    std::array<char, 91> table{};
    table.fill('~');
    for (std::size_t code = 0; code < CodeToChar.size(); ++code) {
        const auto c = static_cast<unsigned char>(CodeToChar[code]);
        if (CodeToChar[code] != '~')
            table[c] = code < 10 ? '^' : static_cast<char>('0' + code / 10);
    }
    return table;
}();

/// Last code digit of each character up to "Z"; "~" for a character with no code.
inline constexpr std::array<char, 91> ColDigit = [] {
    std::array<char, 91> table{};
    table.fill('~');
    for (std::size_t code = 0; code < CodeToChar.size(); ++code) {
        const auto c = static_cast<unsigned char>(CodeToChar[code]);
        if (CodeToChar[code] != '~')
            table[c] = static_cast<char>('0' + code % 10);
    }
    return table;
}();

/// Each decimal digit itself, "~" for every other character up to "9".
inline constexpr std::array<char, 58> DigitTable = [] {
    std::array<char, 58> table{};
    table.fill('~');
    for (char d = '0'; d <= '9'; ++d)
        table[static_cast<unsigned char>(d)] = d;
    return table;
}();

/// Character of each digit pair inside a numeric field: dd is the digit d, 90 to 98 (not 94) punctuation, else "~".
/// The pair 89 closes the field and is never looked up.
inline constexpr std::array<char, 100> NumericPairToChar = [] {
    std::array<char, 100> table{};
    table.fill('~');
    for (int d = 0; d <= 9; ++d)
        table[static_cast<std::size_t>(d * 11)] = static_cast<char>('0' + d);
    constexpr std::string_view punctuation = " .,'~$+-="; // pairs 90 to 98
    for (std::size_t i = 0; i < punctuation.size(); ++i)
        table[90 + i] = punctuation[i];
    return table;
}();

/// The filler digits cut to pad a code to whole pad pages; each pair of them decodes as ":".
inline constexpr std::string_view FillerNines = "9999999999" "9999999999" "9999999999" "9999999999" "9999999999"
                                                "9999999999" "9999999999" "9999999999" "9999999999" "9999999999";
static_assert(FillerNines.size() == 100 && FillerNines.find_first_not_of('9') == std::string_view::npos);

/// Makes a message ready for wrapping: each CR (with the LF after it) becomes a blank, a to z are upper-cased, "#" removed.
std::string NormalizeOTPText(std::string_view text);

/// Puts a "#" before and after every run of decimal digits.
std::string WrapNumericFields(std::string_view text);

/// The code of a wrapped text; a character that has no code gives "~~", which the key arithmetic refuses.
std::string EncodeOTPText(std::string_view text);

/// The text of a string of decimal digits, with the filler's trailing ":" run and the numeric-field marks removed.
std::string DecodeOTPDigits(std::string_view digits);
