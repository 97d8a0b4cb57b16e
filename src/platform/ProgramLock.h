#pragma once

#include <string>

// One running program per program folder and per pad folder: advisory locks on a file in each, held while the
// process lives. The system drops them when the process ends in any way, so a crash never leaves a folder locked.
// The pad folder's lock belongs to one folder, not to its path: the program keeps that folder open and notes its
// identity, so that it can tell when another folder has taken the path (moved, replaced, linked elsewhere).

/// The lock file in the program folder: one name for every program file that runs from the folder.
inline constexpr const char* ProgramLockFileName = "otp.lock";

/// The pad folder, relative to the program folder. It is opened through its path, links followed as when the pad
/// files are opened, so two program folders whose "OTP" is the same folder lock the same file.
inline constexpr const char* PadFolderName = "OTP";

/// The lock file in the pad folder.
inline constexpr const char* PadFolderLockFileName = "otp-pads.lock";

/// Busy: another process holds the program folder; PadFolderBusy: another process (of another program folder)
/// holds the pad folder.
enum class ProgramLockResult { Locked, Busy, PadFolderBusy, Failed };

/// Takes the lock on the program folder's lock file, then on the pad folder's (each created owner-only when
/// missing). A missing pad folder is passed over: the program then holds no pad-folder lock and the pads fail to
/// read as usual; LockPadFolder takes it later. Unless Locked, message receives the text that refuses the start:
/// "OTP Encryption is already running from this folder." (Busy), the same words naming the pad folder
/// (PadFolderBusy), or "OTP Encryption cannot lock its folder "<folder>": <reason>" (Failed). Holds neither lock
/// unless it returns Locked.
ProgramLockResult LockProgramFolder(const std::string& programFolder, std::string& message);

/// Takes the lock of the folder that stands at the pad folder's path now and notes that folder as the program's
/// pad folder, in place of the one held before; Locked, PadFolderBusy or Failed with message as LockProgramFolder.
/// On failure the pad-folder lock held before (if any) stays as it was.
ProgramLockResult LockPadFolder(const std::string& programFolder, std::string& message);

/// The pad folder's path now against the folder whose lock the program holds:
/// Held: the same folder; NotLocked: the program holds no pad-folder lock (it started without the folder);
/// Missing: no folder at the path (reason receives the system's reason); Moved: another folder is at the path
/// while the held one still exists elsewhere; Removed: another folder is at the path and the held one is deleted.
enum class PadFolderState { Held, NotLocked, Missing, Moved, Removed };
PadFolderState PadFolderStateNow(const std::string& programFolder, std::string& reason);

/// A path that reaches the held pad folder wherever it now stands (through the descriptor the program keeps open),
/// ending in "/"; empty when the program holds no pad-folder lock.
std::string HeldPadFolderPath();

/// How messages name the pad folder: its path in double quotes and, when links lead elsewhere, the folder it is.
std::string PadFolderDisplayName(const std::string& programFolder);

/// Gives the locks back (at program exit, and between the program folders of one test process).
void ReleaseProgramLock();
