#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

// Pad files on disk: reading, wiping and crash-safe saving. Paths are byte strings. Only regular files with one name
// are read or written: a symbolic link, FIFO, device or folder in a file's place, or a file with other (hard) links,
// is refused, never followed or written through.

inline constexpr const char* SendPadFileName = "OTP/sotpfile.txt";
inline constexpr const char* ReceivePadFileName = "OTP/rotpfile.txt";

/// An input or output error of a file; the message names the file and the system's reason.
class EInOutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A save that failed after its new text was complete on disk: the next start puts that text in place, so the
/// caller must treat it as the pad's text.
class EPadSaveUnfinished : public EInOutError {
public:
    using EInOutError::EInOutError;
};

/// Beside a pad file: its new text while being written, the complete new text waiting to take the pad's name,
/// and the generator's raw output.
std::string PadPartPath(const std::string& padPath);
std::string PadDonePath(const std::string& padPath);
std::string PadRawPath(const std::string& padPath);

/// The whole content of a regular file, byte for byte. Throws EInOutError when it cannot be read.
std::string ReadRegularFile(const std::string& path);

/// The whole content of a pad file. Throws EInOutError when it cannot be read, and while a save of it that a crash
/// interrupted is not finished (its text is then not the pad's).
std::string ReadPadFile(const std::string& path);

/// Replaces a pad file's text so that a crash at any instant leaves its whole old text or, once recovered, its
/// whole new text: the text goes to the part file, is flushed and renamed to the done file, and the folder is
/// flushed (the commit); the old pad file is wiped in place (WipeFile); the done file takes the pad's name; the
/// folder is flushed. The pad ends owner-only. Throws EInOutError on the first failure: EPadSaveUnfinished once
/// the commit is done; a failed commit leaves the old text as the pad's.
void SavePadFile(const std::string& path, std::string_view text);

/// Replaces a small file's text in one step: the text goes to the part file, is flushed and renamed onto the
/// file; the folder is flushed. Refuses anything but a regular file in the file's place. Throws EInOutError.
void ReplaceFile(const std::string& path, std::string_view text);

/// Start-up: finishes a save that a crash interrupted after its new text was complete (wiping the old file first),
/// and wipes and removes an incomplete new text and a leftover generator output. The done file's text is the
/// save's, whatever its form; one that cannot be read whole is not trusted: both files are left and EInOutError
/// says so. Throws EInOutError.
void RecoverPadFile(const std::string& path);

/// Whether the next start reads exactly this text as the pad: the text of a done file that a save left beside it,
/// else the pad file's. False when that file cannot be read.
bool PadFileHolds(const std::string& path, std::string_view text);

/// Wipes a regular file (WipeFile) and removes it; removes a link, a file with other names (not wiped) or other
/// non-folder in its place; a missing file is no error. Throws EInOutError.
void DiscardFile(const std::string& path);

/// Overwrites the file in place 70 times with as many 0xFF bytes as it holds, flushing each pass to the device,
/// then truncates it to 0 bytes. A missing file in an existing folder ends as a new empty file.
/// Throws EInOutError on the first failure; the file stays as that step left it.
void WipeFile(const std::string& path);

/// Opens a regular file with one name without following a link and without blocking (flags as for open(2);
/// O_NOFOLLOW, O_NONBLOCK and O_CLOEXEC are added; O_TRUNC takes effect only after the checks; created
/// owner-only). Throws EInOutError naming what stands there instead.
int OpenRegularFile(const std::string& path, int flags);

/// Called after each completed overwrite pass (1 to 70) with the file's path; for tests. Pass {} to remove.
void SetWipePassObserver(std::function<void(int pass, const std::string& path)> observer);

/// Called after every system call by which the file layer changes the disk (open, write, sync, close, rename,
/// remove), with the call's name and path; a test stops the routine there as a crash would, or fails the call by
/// throwing EInOutError. The folder sync that commits a save is "fsync folder after commit", the others
/// "fsync folder". Pass {} to remove.
void SetFileStepHook(std::function<void(const char* step, const std::string& path)> hook);
