// The pad generator "otp.exe": writes lines of uniform decimal digits derived
// from a seed (see PadDigitStream.h) over an output file.
#include "PadGenerator.h"

#include <iostream>
#include <span>
#include <unistd.h>

int main(int argc, char** argv)
{
    return runGenerator(std::span<char*>(argv + 1, argv + argc), STDIN_FILENO, std::cerr);
}
