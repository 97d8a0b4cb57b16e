#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Cipher text: the cipher digits in groups of five, a blank after every group, eleven groups to a line and " \r"
// (blank, CR, no LF) ending each full line, then the indicator group: the first page's number ("%.3d") and "00".
// Key pages come from a working copy of a live pad, six lines each (header and five digit lines).

/// Encryption's key taking: key := lines 1 to 5 of each page (blanks removed), the pages removed from workingCopy,
/// while key is shorter than codeLength and 9 lines remain; false when they run short (workingCopy unchanged, key empty).
bool TakeSendKey(std::vector<std::string>& workingCopy, std::size_t codeLength, std::string& key);

/// Decryption's key taking: as TakeSendKey with a page taken while 7 lines remain and key is shorter than digitCount.
bool TakeReceiveKey(std::vector<std::string>& workingCopy, std::size_t digitCount, std::string& key);

/// Appends the filler digit "9" while code is shorter than keyLength.
void AppendFiller(std::string& code, std::size_t keyLength);

/// (c - k) mod 10 for each code digit c and key digit k; throws EConvertError naming the first non-digit.
std::string SubtractKey(std::string_view code, std::string_view key);

/// The cipher text of the cipher digits with the indicator of the header's page; throws EConvertError without digits.
std::string FormatCipherText(std::string_view cipherDigits, std::string_view header);

/// The text with every CR LF pair removed.
std::string RemoveLineBreakPairs(std::string_view text);

/// The text without the characters 0 to 32 at both ends.
std::string TrimControls(std::string_view text);

struct CipherReading {
    std::string indicator; // the indicator group as read
    std::string pagePart;  // its page number characters: the indicator without its last two
    std::string digits;    // the cipher digits: the cleaned text without the indicator
};

/// The length of the indicator that names the page of this pad header as encryption writes it: the digits of its page
/// number (at least three) and two; 5 for a header without a page number, such as the empty header of an empty pad.
std::size_t IndicatorLength(std::string_view header);

/// Reads a cipher text as the bottom window holds it, before or after its CR LF pairs are removed. Against a pad below page 1000 (indicatorLength 5) the indicator is the last five characters of
/// the text trimmed of characters 0 to 32. A longer indicatorLength is a pad from page 1000 on; there the indicator is
/// what follows the trimmed text's last blank or line break (CR, LF, CR LF) when that is 5 to indicatorLength
/// characters; else the 5 to indicatorLength characters that leave whole pages of 100 digits, when just one length
/// does; else the last indicatorLength characters when all are digits, or the last five. Its page part is all of it
/// but its last two characters; the digits are the rest without CR LF pairs, CRs and blanks. indicatorLength is at
/// least 3.
CipherReading ReadCipherText(std::string_view memoText, std::size_t indicatorLength);

/// Whether the pad header ("OTP " and a page number, trailing blanks ignored) names the page of the indicator.
bool IndicatorMatchesHeader(std::string_view pagePart, std::string_view header);

/// (c + k) mod 10 for each cipher digit c and key digit k; throws EConvertError naming the first non-digit met.
std::string AddKey(std::string_view cipherDigits, std::string_view key);
