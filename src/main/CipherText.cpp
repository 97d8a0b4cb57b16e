#include "CipherText.h"

#include "IntegerReader.h"
#include "KeyPages.h"
#include "OTPCodec.h"
#include "OTPTextChecks.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t GroupSize = 5;
constexpr std::size_t DigitsPerLine = 55;
constexpr std::size_t ShortestIndicator = 5;  // "%.3d" and "00"
constexpr std::size_t DigitsPerPage = 100;

/// Key taking on a line list: the pages are counted off in place and removed at the end, so a pad that runs short
/// stays whole.
template <typename TakePages>
bool takeKey(std::vector<std::string>& workingCopy, std::size_t length, std::string& key, TakePages takePages)
{
    std::size_t linesTaken = 0;
    const PadLineReader line = [&workingCopy](std::size_t i) { return workingCopy[i]; };
    if (!takePages(workingCopy.size(), line, length, key, linesTaken))
        return false;
    workingCopy.erase(workingCopy.begin(), workingCopy.begin() + static_cast<std::ptrdiff_t>(linesTaken));
    return true;
}

/// A digit of cipher text or key, read as the integer reader reads it: a non-digit fails with its own text.
int digitValue(std::string_view text, std::size_t i)
{
    if (i >= text.size())
        return StrToInt({});
    const char c = text[i];
    if (c >= '0' && c <= '9')
        return c - '0';
    return StrToInt(std::string_view(&c, 1));
}

bool isControlOrBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

/// The page number's digits of a pad header "OTP " and a number; empty when the header is not of that form.
std::string_view headerPage(std::string_view header)
{
    constexpr std::string_view Prefix = "OTP ";
    if (!header.starts_with(Prefix))
        return {};
    // A blank left after the number (a hand-edited pad) does not hide the page.
    std::string_view page = header.substr(Prefix.size());
    while (page.ends_with(' '))
        page.remove_suffix(1);
    return IsAllDigits(page) ? page : std::string_view();
}

/// The digits without their leading zeros: the number as a text.
std::string_view significantDigits(std::string_view digits)
{
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view() : digits.substr(first);
}

/// The indicator's length in a trimmed cipher text read against a pad from page 1000 on, whose own indicators have
/// padLength characters. The text may hold an indicator of five (a page below 1000) as well as one of padLength.
std::size_t pastPage999IndicatorLength(std::string_view trimmed, const std::vector<std::size_t>& pairsAt,
                                       std::size_t trimStart, std::size_t cleanedSize, std::size_t padLength)
{
    // What follows the last blank or line break, when it has an indicator's length; a removed CR LF pair inside the
    // trimmed text counts as a line break.
    std::size_t tail = trimmed.size();
    const std::size_t lastBreak = trimmed.find_last_of(" \r\n");
    if (lastBreak != std::string_view::npos)
        tail = trimmed.size() - lastBreak - 1;
    for (const std::size_t at : pairsAt)
        if (at > trimStart && at < trimStart + trimmed.size())
            tail = std::min(tail, trimStart + trimmed.size() - at);
    if (tail < trimmed.size() && tail >= ShortestIndicator && tail <= padLength)
        return tail;

    // Cipher digits are whole pages: the indicator is what is left over, when only one length leaves it.
    std::size_t fitting = 0;
    std::size_t fits = 0;
    for (std::size_t length = ShortestIndicator; length <= padLength && length <= cleanedSize; ++length)
        if ((cleanedSize - length) % DigitsPerPage == 0) {
            fitting = length;
            ++fits;
        }
    if (fits == 1)
        return fitting;

    // Neither tells: the pad's length where the text ends in that many digits.
    if (trimmed.size() >= padLength && IsAllDigits(trimmed.substr(trimmed.size() - padLength)))
        return padLength;
    return ShortestIndicator;
}

} // namespace

bool TakeSendKey(std::vector<std::string>& workingCopy, std::size_t codeLength, std::string& key)
{
    return takeKey(workingCopy, codeLength, key, TakeSendKeyPages);
}

bool TakeReceiveKey(std::vector<std::string>& workingCopy, std::size_t digitCount, std::string& key)
{
    return takeKey(workingCopy, digitCount, key, TakeReceiveKeyPages);
}

void AppendFiller(std::string& code, std::size_t keyLength)
{
    while (code.size() < keyLength)
        code.append(FillerNines.substr(0, std::min(FillerNines.size(), keyLength - code.size())));
}

std::string SubtractKey(std::string_view code, std::string_view key)
{
    std::string cipher(code.size(), '0');
    for (std::size_t i = 0; i < code.size(); ++i) {
        const int c = digitValue(code, i);
        const int k = digitValue(key, i);
        cipher[i] = static_cast<char>('0' + (c >= k ? c - k : c - k + 10));
    }
    return cipher;
}

std::string AddKey(std::string_view cipherDigits, std::string_view key)
{
    std::string plain(cipherDigits.size(), '0');
    for (std::size_t i = 0; i < cipherDigits.size(); ++i) {
        const int c = digitValue(cipherDigits, i);
        const int k = digitValue(key, i);
        const int sum = c + k;
        plain[i] = static_cast<char>('0' + (sum > 9 ? sum - 10 : sum));
    }
    return plain;
}

std::string FormatCipherText(std::string_view cipherDigits, std::string_view header)
{
    const std::int32_t page = StrToInt(ExtractDigits(header));
    char indicator[16];
    std::snprintf(indicator, sizeof indicator, "%.3d00", page);

    std::string text;
    text.reserve(cipherDigits.size() + cipherDigits.size() / GroupSize + cipherDigits.size() / DigitsPerLine + 8);
    std::size_t inLine = 0;
    std::size_t inGroup = 0;
    for (const char digit : cipherDigits) {
        text += digit;
        ++inLine;
        ++inGroup;
        if (inLine == DigitsPerLine) {
            // No line feed: the receiving side joins lines by removing CR LF pairs and CRs alike.
            text += " \r";
            inLine = 0;
            inGroup = 0;
        } else if (inGroup == GroupSize) {
            text += ' ';
            inGroup = 0;
        }
    }
    text += indicator;
    return text;
}

std::string RemoveLineBreakPairs(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        else
            result += text[i];
    }
    return result;
}

std::string TrimControls(std::string_view text)
{
    const auto first = std::find_if_not(text.begin(), text.end(), isControlOrBlank);
    const auto last = std::find_if_not(text.rbegin(), std::string_view::reverse_iterator(first), isControlOrBlank);
    return std::string(first, last.base());
}

std::size_t IndicatorLength(std::string_view header)
{
    const std::string_view page = headerPage(header);
    if (page.empty())
        return ShortestIndicator;
    // Encryption writes the page number with "%.3d" and appends "00".
    return std::max(ShortestIndicator, significantDigits(page).size() + 2);
}

CipherReading ReadCipherText(std::string_view memoText, std::size_t indicatorLength)
{
    // Joined as decryption joins the bottom window, noting where the pairs were: a line wrap put there parts the
    // indicator from the digits as a blank does, though the joined text no longer shows it.
    std::string joined;
    joined.reserve(memoText.size());
    std::vector<std::size_t> pairsAt;
    for (std::size_t i = 0; i < memoText.size(); ++i) {
        if (memoText[i] == '\r' && i + 1 < memoText.size() && memoText[i + 1] == '\n') {
            pairsAt.push_back(joined.size());
            ++i;
        } else {
            joined += memoText[i];
        }
    }
    const auto first = std::find_if_not(joined.begin(), joined.end(), isControlOrBlank);
    const auto last = std::find_if_not(joined.rbegin(), std::string::reverse_iterator(first), isControlOrBlank).base();
    const auto trimStart = static_cast<std::size_t>(first - joined.begin());
    const std::string_view trimmed(joined.data() + trimStart, static_cast<std::size_t>(last - first));

    std::string cleaned;
    cleaned.reserve(trimmed.size());
    for (const char c : RemoveLineBreakPairs(trimmed))
        if (c != '\r' && c != ' ')
            cleaned += c;

    assert(indicatorLength > 2);
    std::size_t length = indicatorLength;
    if (length > ShortestIndicator)
        length = pastPage999IndicatorLength(trimmed, pairsAt, trimStart, cleaned.size(), indicatorLength);
    CipherReading reading;
    reading.indicator = std::string(trimmed.substr(trimmed.size() > length ? trimmed.size() - length : 0));
    reading.pagePart = reading.indicator.substr(0, length - 2);
    reading.digits = cleaned.substr(0, cleaned.size() > length ? cleaned.size() - length : 0);
    return reading;
}

bool IndicatorMatchesHeader(std::string_view pagePart, std::string_view header)
{
    const std::string_view page = headerPage(header);
    if (page.empty() || pagePart.empty() || !IsAllDigits(pagePart))
        return false;
    // Compared as numbers without reading them, so no page number is too long.
    return significantDigits(page) == significantDigits(pagePart);
}
