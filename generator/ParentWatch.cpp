/*
 * Reads the parent's process id from the environment, asks the kernel to kill this process when
 * its parent dies, then checks that the parent is still the one named.
 */
#include "ParentWatch.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <sys/prctl.h>
#include <unistd.h>

ParentCheck WatchParent()
{
    const char* text = std::getenv(kParentVariable);
    if (!text)
        return ParentCheck::NotAsked;
    char* end = nullptr;
    errno = 0;
    const long named = std::strtol(text, &end, 10);
    // The id must be all digits, positive and representable as pid_t.
    if (errno != 0 || end == text || *end != '\0' || named < 1 || static_cast<pid_t>(named) != named)
        return ParentCheck::BadVariable;
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
        return ParentCheck::Failed;
    return ::getppid() == static_cast<pid_t>(named) ? ParentCheck::Watching : ParentCheck::ParentGone;
}
