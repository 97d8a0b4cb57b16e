#include "ProgramLock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int g_programLockFd = -1;
int g_padFolderLockFd = -1;

void release(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

/// Takes the lock on one file into fd. missingFolder is set when the file's folder does not exist.
ProgramLockResult lockFile(const std::string& lockPath, int& lockFd, std::string& error, bool& missingFolder)
{
    // Close-on-exec: a child that outlived us must not keep the folder locked.
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        missingFolder = errno == ENOENT || errno == ENOTDIR;
        error = std::strerror(errno);
        return ProgramLockResult::Failed;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "\"" + lockPath + "\" is not a regular file";
        ::close(fd);
        return ProgramLockResult::Failed;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        const int reason = errno;
        ::close(fd);
        if (reason == EWOULDBLOCK)
            return ProgramLockResult::Busy;
        error = std::strerror(reason);
        return ProgramLockResult::Failed;
    }
    lockFd = fd;
    return ProgramLockResult::Locked;
}

} // namespace

ProgramLockResult LockProgramFolder(const std::string& programFolder, std::string& error)
{
    ReleaseProgramLock();
    bool missingFolder = false;
    const ProgramLockResult program =
        lockFile(programFolder + ProgramLockFileName, g_programLockFd, error, missingFolder);
    if (program != ProgramLockResult::Locked)
        return program;
    // Pads that are the same files must never serve two programs, whichever program folders they run from.
    const ProgramLockResult pads =
        lockFile(programFolder + PadFolderLockFileName, g_padFolderLockFd, error, missingFolder);
    if (pads == ProgramLockResult::Locked || (pads == ProgramLockResult::Failed && missingFolder))
        return ProgramLockResult::Locked;
    release(g_programLockFd);
    return pads;
}

void ReleaseProgramLock()
{
    release(g_padFolderLockFd);
    release(g_programLockFd);
}
