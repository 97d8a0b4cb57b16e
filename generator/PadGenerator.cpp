#include "PadGenerator.h"

#include "GeneratorArgs.h"
#include "PadDigitStream.h"
#include "PadLines.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kProgram = "otp.exe: ";

struct IoError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string errnoText(int error)
{
    return std::strerror(error);
}

// The seed line from standard input, without its CR/LF. Byte by byte, so that
// nothing after the line is consumed and no copy is left in a stream buffer.
enum class SeedRead { Ok, Empty, TooLong, Failed };

SeedRead readSeedLine(int fd, SecretBytes& seed, int& error)
{
    seed = SecretBytes(kMaxSeedBytes);
    for (;;) {
        char c = 0;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return SeedRead::Failed;
        }
        if (n == 0 || c == '\n' || c == '\r')
            break;
        const bool fits = seed.append(std::string_view(&c, 1));
        explicit_bzero(&c, 1);
        if (!fits)
            return SeedRead::TooLong;
    }
    return seed.empty() ? SeedRead::Empty : SeedRead::Ok;
}

void writeAll(int fd, std::span<const char> data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw IoError(errnoText(errno));
        }
        data = data.subspan(static_cast<std::size_t>(n));
    }
}

// Overwrites a "-r<seed>" argument in place, once it has been copied.
void wipeSeedArguments(std::span<char*> arguments)
{
    for (char* arg : arguments) {
        if (arg && arg[0] == '-' && arg[1] == 'r' && std::strcmp(arg, "-r-") != 0)
            explicit_bzero(arg + 2, std::strlen(arg + 2));
    }
}

// Unlinks the output only while the name still leads to the file we opened:
// whatever has taken its place since is not ours to remove.
void removeOwnOutput(const std::string& path, const struct stat& opened)
{
    struct stat now {};
    if (::lstat(path.c_str(), &now) == 0 && S_ISREG(now.st_mode) && now.st_dev == opened.st_dev &&
        now.st_ino == opened.st_ino)
        ::unlink(path.c_str());
}

} // namespace

int runGenerator(std::span<char*> arguments, int stdinFd, std::ostream& err)
{
    std::vector<std::string_view> views(arguments.begin(), arguments.end());
    ParsedArgs parsed = parseArguments(views);
    views.clear();
    wipeSeedArguments(arguments);
    if (!parsed.args) {
        err << kProgram << parsed.error << '\n' << usageText();
        return kExitUsage;
    }
    GeneratorArgs& args = *parsed.args;

    if (args.seedFromStdin) {
        int error = 0;
        switch (readSeedLine(stdinFd, args.seed, error)) {
        case SeedRead::Ok:
            break;
        case SeedRead::Empty:
            err << kProgram << "no seed on standard input\n" << usageText();
            return kExitUsage;
        case SeedRead::TooLong:
            err << kProgram << "the seed on standard input is too long\n";
            return kExitUsage;
        case SeedRead::Failed:
            err << kProgram << "cannot read the seed from standard input: " << errnoText(error) << '\n';
            return kExitFailure;
        }
    }

    // Never through a symbolic link, and no wait on a FIFO or device before fstat can refuse it.
    const int fd = ::open(args.path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0) {
        err << kProgram << "cannot write " << args.path << ": " << errnoText(errno) << '\n';
        return kExitFailure;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        err << kProgram << "cannot write " << args.path << ": not a regular file\n";
        return kExitFailure;
    }
    // Another name of the file would receive the pad.
    if (opened.st_nlink > 1) {
        ::close(fd);
        err << kProgram << "cannot write " << args.path << ": it has other links\n";
        return kExitFailure;
    }

    bool open = true;
    try {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
            throw IoError(errnoText(errno));
        // Key material: owner only, also when the file existed with a looser mode.
        if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0 || ::ftruncate(fd, 0) != 0)
            throw IoError(errnoText(errno));
        PadDigitStream digits(args.seed.bytes());
        writePadLines(args.layout, digits, [fd](std::span<const char> chunk) { writeAll(fd, chunk); });
        if (::fsync(fd) != 0)
            throw IoError(errnoText(errno));
        open = false;
        if (::close(fd) != 0)
            throw IoError(errnoText(errno));
    } catch (const std::exception& e) {
        // A partial output must not pass for a whole one: remove it, so that the
        // file is missing rather than holding some of the lines.
        if (open)
            ::close(fd);
        removeOwnOutput(args.path, opened);
        err << kProgram << "cannot write " << args.path << ": " << e.what() << '\n';
        return kExitFailure;
    }
    return kExitOk;
}
