#pragma once

#include <cstdio>
#include <random>
#include <string>
#include <vector>

// Well-formed pad pages for tests and benchmarks, window-free: "OTP %.3d", then five lines of four five-digit
// groups. The digits follow from the seed.
inline std::vector<std::string> MakePadLines(int firstPage, int pages, unsigned seed = 1)
{
    std::mt19937 random(seed);
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(6 * pages));
    for (int page = firstPage; page < firstPage + pages; ++page) {
        char header[32];
        std::snprintf(header, sizeof header, "OTP %.3d", page);
        lines.emplace_back(header);
        for (int line = 0; line < 5; ++line) {
            std::string text;
            for (int group = 0; group < 4; ++group) {
                if (group > 0)
                    text += ' ';
                for (int digit = 0; digit < 5; ++digit)
                    text += static_cast<char>('0' + random() % 10);
            }
            lines.push_back(text);
        }
    }
    return lines;
}
