// Child program for the process runner's tests.
//   probe exit N           ends with exit status N
//   probe signal N         ends by signal N
//   probe stdin FILE       copies its standard input into FILE
//   probe fds FILE         writes its open descriptors into FILE, one number a line
//   probe args FILE ...    writes its arguments into FILE, one a line
//   probe sleep MS         ends after MS milliseconds
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <ctime>

#include <dirent.h>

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
        const long ms = std::atol(argv[2]);
        timespec left{ms / 1000, (ms % 1000) * 1000000};
        while (nanosleep(&left, &left) != 0) {
        }
        return 0;
    }
    return 109;
}
