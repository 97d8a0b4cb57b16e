#pragma once

#include <string>

// One running program per program folder: an advisory lock on a file in the folder, held while the process lives.
// The system drops it when the process ends in any way, so a crash never leaves the folder locked.

/// The lock file in the program folder: one name for every program file that runs from the folder.
inline constexpr const char* ProgramLockFileName = "otp.lock";

enum class ProgramLockResult { Locked, Busy, Failed };

/// Takes the lock on the file (created owner-only when missing). Busy when another process holds it; Failed with
/// the system's reason in error when the file cannot be used.
ProgramLockResult LockProgramFolder(const std::string& lockPath, std::string& error);

/// Gives the lock back (at program exit, and between the program folders of one test process).
void ReleaseProgramLock();
