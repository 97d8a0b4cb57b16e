/*
 * Builds a one-time-pad key from whole six-line pages at the front of a pad, read line by line
 * through a callback. Encryption and decryption differ only in how many lines must remain before a
 * page is taken.
 */
#include "KeyPages.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr std::size_t LinesPerPage = 6;

bool takeKeyPages(std::size_t lineCount, const PadLineReader& line, std::size_t length, std::size_t fewestLines,
                  std::string& key, std::size_t& linesTaken)
{
    key.clear();
    std::size_t first = 0;
    while (key.size() < length) {
        // Checked before each page. With 14 lines and 9 needed, page 0 is taken and the 8 lines
        // left fail; with 7 needed, both pages are taken.
        if (lineCount - first < fewestLines) {
            key.clear();
            linesTaken = 0;
            return false;
        }
        // Each page's first line adds nothing to the key.
        for (std::size_t i = first + 1; i < first + LinesPerPage; ++i) {
            const std::string text = line(i);
            std::copy_if(text.begin(), text.end(), std::back_inserter(key), [](char c) { return c != ' '; });
        }
        first += LinesPerPage;
    }
    linesTaken = first;
    return true;
}

} // namespace

bool TakeSendKeyPages(std::size_t lineCount, const PadLineReader& line, std::size_t codeLength, std::string& key,
                      std::size_t& linesTaken)
{
    // A page is taken only while another follows it: the last page of a send pad is never used.
    return takeKeyPages(lineCount, line, codeLength, 9, key, linesTaken);
}

bool TakeReceiveKeyPages(std::size_t lineCount, const PadLineReader& line, std::size_t digitCount, std::string& key,
                         std::size_t& linesTaken)
{
    return takeKeyPages(lineCount, line, digitCount, 7, key, linesTaken);
}
