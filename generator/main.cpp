// The pad generator "otp.exe": writes lines of uniform decimal digits derived
// from a seed (see PadDigitStream.h) over an output file.
#include "PadGenerator.h"
#include "ParentWatch.h"

#include <iostream>
#include <span>
#include <unistd.h>

int main(int argc, char** argv)
{
    // Started by the program: die with it, and write nothing when it is gone already.
    switch (WatchParent()) {
    case ParentCheck::NotAsked:
    case ParentCheck::Watching:
        break;
    case ParentCheck::ParentGone:
        std::cerr << "otp.exe: the program that started it has ended\n";
        return kExitFailure;
    case ParentCheck::BadVariable:
        std::cerr << "otp.exe: " << kParentVariable << " holds no process id\n";
        return kExitUsage;
    case ParentCheck::Failed:
        std::cerr << "otp.exe: cannot ask to end with the program that started it\n";
        return kExitFailure;
    }
    return runGenerator(std::span<char*>(argv + 1, argv + argc), STDIN_FILENO, std::cerr);
}
