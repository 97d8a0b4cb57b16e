#pragma once

#include <string>

// One running program per program folder and per pad folder: advisory locks on a file in each, held while the
// process lives. The system drops them when the process ends in any way, so a crash never leaves a folder locked.

/// The lock file in the program folder: one name for every program file that runs from the folder.
inline constexpr const char* ProgramLockFileName = "otp.lock";

/// The lock file in the pad folder, relative to the program folder. It is opened through the folder's path, so
/// two program folders whose "OTP" is the same folder (through a link) lock the same file.
inline constexpr const char* PadFolderLockFileName = "OTP/otp-pads.lock";

enum class ProgramLockResult { Locked, Busy, Failed };

/// Takes the lock on the program folder's lock file, then on the pad folder's (each created owner-only when
/// missing). A missing pad folder is passed over: the pads then fail to read as usual. Busy when another process
/// holds either lock; Failed with the system's reason in error when a lock file cannot be used. Holds neither
/// lock unless it returns Locked.
ProgramLockResult LockProgramFolder(const std::string& programFolder, std::string& error);

/// Gives the locks back (at program exit, and between the program folders of one test process).
void ReleaseProgramLock();
