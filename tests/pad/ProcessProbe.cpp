// Child program for the process runner's tests.
//   probe exit N           ends with exit status N
//   probe signal N         ends by signal N
//   probe stdin FILE       copies its standard input into FILE
//   probe fds FILE         writes its open descriptors into FILE, one number a line
//   probe args FILE ...    writes its arguments into FILE, one a line
//   probe sleep MS         ends after MS milliseconds
//   probe pidsleep FILE MS watches its parent as the generator does (ends at once when that parent is gone), writes
//                          its pid into FILE (whole, by a rename), then ends after MS milliseconds
//   probe signals FILE     writes its blocked signals and whether SIGPIPE is ignored into FILE
//   probe parent FILE      starts "probe pidsleep FILE 30000" through the runner and waits for it
//   probe stderr TEXT N    writes TEXT and then N bytes 'x' to its standard error, then ends with exit status 1
#include "ParentWatch.h"
#include "ProcessRunner.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <ctime>

#include <dirent.h>
#include <unistd.h>

#include <string_view>

// The runner and the generator must agree on the variable that names the parent.
static_assert(std::string_view(kParentPidVariable) == std::string_view(kParentVariable));

namespace {

void sleepFor(long ms)
{
    timespec left{ms / 1000, (ms % 1000) * 1000000};
    while (nanosleep(&left, &left) != 0) {
    }
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3)
        return 100;
    const std::string mode = argv[1];
    if (mode == "exit")
        return std::atoi(argv[2]);
    if (mode == "signal") {
        std::raise(std::atoi(argv[2]));
        return 101;
    }
    if (mode == "stdin") {
        FILE* out = std::fopen(argv[2], "wb");
        if (!out)
            return 102;
        int c;
        while ((c = std::getchar()) != EOF)
            std::fputc(c, out);
        return std::fclose(out) == 0 ? 0 : 103;
    }
    if (mode == "fds") {
        // List before opening the output file, leaving out the listing's own descriptor.
        DIR* dir = opendir("/proc/self/fd");
        if (!dir)
            return 104;
        std::string list;
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == dirfd(dir))
                continue;
            list += entry->d_name;
            list += '\n';
        }
        closedir(dir);
        FILE* out = std::fopen(argv[2], "wb");
        if (!out)
            return 105;
        std::fputs(list.c_str(), out);
        return std::fclose(out) == 0 ? 0 : 106;
    }
    if (mode == "args") {
        FILE* out = std::fopen(argv[2], "wb");
        if (!out)
            return 107;
        for (int i = 0; i < argc; ++i)
            std::fprintf(out, "%s\n", argv[i]);
        return std::fclose(out) == 0 ? 0 : 108;
    }
    if (mode == "sleep") {
        sleepFor(std::atol(argv[2]));
        return 0;
    }
    if (mode == "pidsleep" && argc >= 4) {
        if (WatchParent() != ParentCheck::Watching)
            return 115;
        const std::string part = std::string(argv[2]) + ".part";
        FILE* out = std::fopen(part.c_str(), "wb");
        if (!out)
            return 110;
        std::fprintf(out, "%ld\n", static_cast<long>(getpid()));
        if (std::fclose(out) != 0 || std::rename(part.c_str(), argv[2]) != 0)
            return 111;
        sleepFor(std::atol(argv[3]));
        return 0;
    }
    if (mode == "signals") {
        sigset_t blocked;
        sigprocmask(SIG_BLOCK, nullptr, &blocked);
        struct sigaction pipeAction {};
        sigaction(SIGPIPE, nullptr, &pipeAction);
        FILE* out = std::fopen(argv[2], "wb");
        if (!out)
            return 112;
        std::fprintf(out, "blocked:");
        for (int signal = 1; signal < NSIG; ++signal) {
            if (sigismember(&blocked, signal) == 1)
                std::fprintf(out, " %d", signal);
        }
        std::fprintf(out, "\nSIGPIPE %s\n", pipeAction.sa_handler == SIG_IGN ? "ignored" : "not ignored");
        return std::fclose(out) == 0 ? 0 : 113;
    }
    if (mode == "stderr" && argc >= 4) {
        std::fputs(argv[2], stderr);
        char xs[4096];
        std::memset(xs, 'x', sizeof xs);
        for (long left = std::atol(argv[3]); left > 0; left -= static_cast<long>(sizeof xs))
            std::fwrite(xs, 1, std::min<std::size_t>(sizeof xs, static_cast<std::size_t>(left)), stderr);
        return 1;
    }
    if (mode == "parent") {
        SpawnProcessRunner runner;
        const ProcessResult result = runner.Run(argv[0], {"pidsleep", argv[2], "30000"}, {});
        return result.Succeeded() ? 0 : 114;
    }
    return 109;
}
