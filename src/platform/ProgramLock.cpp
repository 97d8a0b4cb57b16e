#include "ProgramLock.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/// The pad folder as locked: the folder itself stays open, so its identity cannot pass to a new folder while the
/// program runs, even when it is deleted.
struct PadFolderLock {
    int folderFd = -1;
    int lockFd = -1;
    dev_t device = 0;
    ino_t inode = 0;
};

int g_programLockFd = -1;
PadFolderLock g_padFolder;

void release(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

void release(PadFolderLock& lock)
{
    release(lock.lockFd);
    release(lock.folderFd);
    lock = PadFolderLock();
}

constexpr const char* kAlreadyRunning = "OTP Encryption is already running from this folder.";

std::string cannotLock(const std::string& folder, const std::string& reason)
{
    return "OTP Encryption cannot lock its folder \"" + folder + "\": " + reason;
}

std::string padFolderPath(const std::string& programFolder)
{
    return programFolder + PadFolderName;
}

/// The program folder as messages name it: without its trailing separator.
std::string folderName(const std::string& folder)
{
    if (folder.size() > 1 && folder.back() == '/')
        return folder.substr(0, folder.size() - 1);
    return folder;
}

/// Takes the lock on the lock file fileName in the open folder folderFd into lockFd. On Failed, reason holds why.
ProgramLockResult lockFileIn(int folderFd, const char* fileName, int& lockFd, std::string& reason)
{
    // Close-on-exec: a child that outlived us must not keep the folder locked.
    const int fd =
        ::openat(folderFd, fileName, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        reason = std::strerror(errno);
        return ProgramLockResult::Failed;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        reason = std::string("\"") + fileName + "\" is not a regular file";
        ::close(fd);
        return ProgramLockResult::Failed;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return ProgramLockResult::Busy;
        reason = std::strerror(error);
        return ProgramLockResult::Failed;
    }
    lockFd = fd;
    return ProgramLockResult::Locked;
}

/// Opens the folder (links followed); missing is set when nothing usable as a folder stands there.
int openFolder(const std::string& folder, std::string& reason, bool& missing)
{
    // A path descriptor: enough to lock a file in the folder and to know the folder, without read permission.
    const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        missing = errno == ENOENT || errno == ENOTDIR;
        reason = std::strerror(errno);
    }
    return fd;
}

ProgramLockResult lockProgramFolder(const std::string& programFolder, std::string& message)
{
    std::string reason;
    bool missing = false;
    const int folderFd = openFolder(programFolder, reason, missing);
    if (folderFd < 0) {
        message = cannotLock(folderName(programFolder), reason);
        return ProgramLockResult::Failed;
    }
    const ProgramLockResult result = lockFileIn(folderFd, ProgramLockFileName, g_programLockFd, reason);
    ::close(folderFd);
    if (result == ProgramLockResult::Busy)
        message = kAlreadyRunning;
    else if (result == ProgramLockResult::Failed)
        message = cannotLock(folderName(programFolder), reason);
    return result;
}

/// Locks the folder at the pad folder's path into lock. missing is set when there is no folder there.
ProgramLockResult lockPadFolder(const std::string& programFolder, PadFolderLock& lock, std::string& message,
                                bool& missing)
{
    const std::string path = padFolderPath(programFolder);
    std::string reason;
    PadFolderLock taken;
    taken.folderFd = openFolder(path, reason, missing);
    struct stat info {};
    if (taken.folderFd >= 0 && ::fstat(taken.folderFd, &info) != 0) {
        reason = std::strerror(errno);
        release(taken);
    }
    if (taken.folderFd < 0) {
        message = cannotLock(path, reason);
        return ProgramLockResult::Failed;
    }
    taken.device = info.st_dev;
    taken.inode = info.st_ino;
    switch (lockFileIn(taken.folderFd, PadFolderLockFileName, taken.lockFd, reason)) {
    case ProgramLockResult::Locked:
        break;
    case ProgramLockResult::Busy:
    case ProgramLockResult::PadFolderBusy:
        release(taken);
        // The program folder is ours, so the other program runs from another folder that reaches these pads.
        message = "OTP Encryption is already running from another folder with the same pad folder "
            + PadFolderDisplayName(programFolder) + ".";
        return ProgramLockResult::PadFolderBusy;
    case ProgramLockResult::Failed:
        release(taken);
        message = cannotLock(path, reason);
        return ProgramLockResult::Failed;
    }
    release(lock);
    lock = taken;
    return ProgramLockResult::Locked;
}

} // namespace

ProgramLockResult LockProgramFolder(const std::string& programFolder, std::string& message)
{
    ReleaseProgramLock();
    const ProgramLockResult program = lockProgramFolder(programFolder, message);
    if (program != ProgramLockResult::Locked)
        return program;
    // Pads that are the same files must never serve two programs, whichever program folders they run from.
    bool missing = false;
    const ProgramLockResult pads = lockPadFolder(programFolder, g_padFolder, message, missing);
    if (pads == ProgramLockResult::Locked || (pads == ProgramLockResult::Failed && missing)) {
        message.clear();
        return ProgramLockResult::Locked;
    }
    release(g_programLockFd);
    return pads;
}

ProgramLockResult LockPadFolder(const std::string& programFolder, std::string& message)
{
    bool missing = false;
    return lockPadFolder(programFolder, g_padFolder, message, missing);
}

PadFolderState PadFolderStateNow(const std::string& programFolder, std::string& reason)
{
    struct stat info {};
    if (::stat(padFolderPath(programFolder).c_str(), &info) != 0) {
        reason = std::strerror(errno);
        return PadFolderState::Missing;
    }
    if (!S_ISDIR(info.st_mode)) {
        reason = std::strerror(ENOTDIR);
        return PadFolderState::Missing;
    }
    if (g_padFolder.folderFd < 0)
        return PadFolderState::NotLocked;
    if (info.st_dev == g_padFolder.device && info.st_ino == g_padFolder.inode)
        return PadFolderState::Held;
    struct stat held {};
    if (::fstat(g_padFolder.folderFd, &held) == 0 && held.st_nlink == 0)
        return PadFolderState::Removed;
    return PadFolderState::Moved;
}

std::string HeldPadFolderPath()
{
    if (g_padFolder.folderFd < 0)
        return {};
    return "/proc/self/fd/" + std::to_string(g_padFolder.folderFd) + "/";
}

std::string PadFolderDisplayName(const std::string& programFolder)
{
    const std::string path = padFolderPath(programFolder);
    std::string name = "\"" + path + "\"";
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        if (path != real)
            name += std::string(" (that is \"") + real + "\")";
        std::free(real);
    }
    return name;
}

void ReleaseProgramLock()
{
    release(g_padFolder);
    release(g_programLockFd);
}
