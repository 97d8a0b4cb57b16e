#include "ProgramLock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int g_lockFd = -1;

} // namespace

ProgramLockResult LockProgramFolder(const std::string& lockPath, std::string& error)
{
    ReleaseProgramLock();
    // Close-on-exec: a child that outlived us must not keep the folder locked.
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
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
    g_lockFd = fd;
    return ProgramLockResult::Locked;
}

void ReleaseProgramLock()
{
    if (g_lockFd >= 0)
        ::close(g_lockFd);
    g_lockFd = -1;
}
