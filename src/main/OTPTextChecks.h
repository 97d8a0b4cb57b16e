#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

/// A fixed set of byte values; a character outside ASCII is bytes from 128 up, which no set of messages holds.
class CharSet {
public:
    constexpr explicit CharSet(std::string_view members)
    {
        for (const char c : members)
            m_members[static_cast<unsigned char>(c)] = true;
    }

    /// Whether the byte belongs to the set.
    constexpr bool contains(char c) const { return m_members[static_cast<unsigned char>(c)]; }

    /// The number of members.
    constexpr std::size_t size() const
    {
        std::size_t count = 0;
        for (const bool member : m_members)
            count += member ? 1 : 0;
        return count;
    }

private:
    std::array<bool, 256> m_members{};
};

/// The 47 characters that a message may hold: exactly those the checkerboard codes, and the decimal digits.
inline constexpr CharSet ValidOTPChars{" #$'+,-.0123456789:=?ABCDEFGHIJKLMNOPQRSTUVWXYZ"};
/// The decimal digits.
inline constexpr CharSet DigitSet{"0123456789"};
/// Ctrl+C (3, which copies) and the message characters that are not digits.
inline constexpr CharSet OTPCharSet{"\x03" " #$'+,-.:=?ABCDEFGHIJKLMNOPQRSTUVWXYZ"};
inline constexpr char BackspaceKey = '\b';
inline constexpr char EnterKey = '\r';

/// Whether the key filter lets the (upper-cased) character through: a message character, Ctrl+C, Backspace or Enter.
bool IsAllowedChar(char c);

/// Whether every character of the text is a message character; true for the empty text.
bool ValidateOTPText(std::string_view text);

/// The text with each CR turned into a blank and LFs, tabs, "%" and every other non-message character removed.
std::string AutoCorrectOTPText(std::string_view text);

/// The characters "0" to "9" of the text, in order.
std::string ExtractDigits(std::string_view text);

/// Whether every character is one of "0" to "9"; true for the empty text.
bool IsAllDigits(std::string_view text);

/// The character with "a" to "z" upper-cased; every other byte unchanged.
char UpperCaseAscii(char c);

/// The text with "a" to "z" upper-cased; every other byte unchanged.
std::string UpperCaseAscii(std::string text);
