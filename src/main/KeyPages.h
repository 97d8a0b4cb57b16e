#pragma once

#include <cstddef>
#include <functional>
#include <string>

// Key pages taken from the front of a live pad in place: only the pages used are read, and the caller drops the
// lines counted off once the key has done its work. The same pages and key as TakeSendKey and TakeReceiveKey.

/// Line i of a pad, counted from 0.
using PadLineReader = std::function<std::string(std::size_t index)>;

/// Encryption's key taking on a pad of lineCount lines: key := lines 1 to 5 of each page (blanks removed) while key
/// is shorter than codeLength and 9 lines remain; linesTaken := 6 for each page. False when they run short (key
/// empty, linesTaken 0).
bool TakeSendKeyPages(std::size_t lineCount, const PadLineReader& line, std::size_t codeLength, std::string& key,
                      std::size_t& linesTaken);

/// Decryption's key taking: as TakeSendKeyPages with a page taken while 7 lines remain.
bool TakeReceiveKeyPages(std::size_t lineCount, const PadLineReader& line, std::size_t digitCount, std::string& key,
                         std::size_t& linesTaken);
