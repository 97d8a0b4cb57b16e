#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

// Pad files on disk: reading, writing and wiping. Paths are byte strings.

inline constexpr const char* SendPadFileName = "OTP/sotpfile.txt";
inline constexpr const char* ReceivePadFileName = "OTP/rotpfile.txt";

/// An input or output error of a file; the message names the file and the system's reason.
class EInOutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The whole content of a file, byte for byte. Throws EInOutError when it cannot be read.
std::string ReadPadFile(const std::string& path);

/// Creates or truncates the file (owner read and write only when created) and writes the text, then flushes it
/// to the device. Throws EInOutError on the first failure.
void WritePadFile(const std::string& path, std::string_view text);

/// Overwrites the file in place 70 times with as many 0xFF bytes as it holds, flushing each pass to the device,
/// then truncates it to 0 bytes. A missing file in an existing folder ends as a new empty file.
/// Throws EInOutError on the first failure; the file stays as that step left it.
void WipeFile(const std::string& path);

/// Called after each completed overwrite pass (1 to 70) with the file's path; for tests. Pass {} to remove.
void SetWipePassObserver(std::function<void(int pass, const std::string& path)> observer);
