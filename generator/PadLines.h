#pragma once

#include "PadDigitStream.h"

#include <functional>
#include <span>

/// Shape of the generator's output lines.
struct PadLayout {
    int digits = 100;   ///< -d: digits on a line
    int groupSize = 5;  ///< -s: digits in a group
    int lineCount = 1;  ///< -n: lines
};

/// Receives the output in chunks; throws to stop.
using PadSink = std::function<void(std::span<const char>)>;

/// Writes layout.lineCount lines, each "k) " (k from 1) and layout.digits
/// digits from the stream in groups of layout.groupSize separated by single
/// blanks, ended by CR LF. The chunk buffer is wiped before returning.
void writePadLines(const PadLayout& layout, PadDigitStream& digits, const PadSink& sink);
