#pragma once

#include <string>

// Where the program lives. Every file the program uses is the program folder followed by a fixed relative path.

/// The full path of the running program file.
std::string ProgramFilePath();

/// The folder of the program file, with its trailing separator.
std::string ProgramFolder();

/// Makes the program behave as if its file were at this path (tests run many program folders in one process).
void SetProgramFilePath(const std::string& path);
