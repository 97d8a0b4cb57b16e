#pragma once

#include <ostream>
#include <span>

/// Exit statuses of the generator.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1; ///< the seed or the output file failed
inline constexpr int kExitUsage = 2;   ///< bad or missing arguments

/// Runs the generator on the arguments after the program name: reads the seed
/// (from stdinFd for -r-), writes the pad lines over the output file, syncs it.
/// The output must be a regular file (or missing); it ends owner-only. A failed
/// write removes the output, and nothing else.
/// Problems go to err, never with the seed. A seed given in an argument is
/// overwritten there once it has been read.
int runGenerator(std::span<char*> arguments, int stdinFd, std::ostream& err);
