#include "PadFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kWipePasses = 70;
constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

std::function<void(int, const std::string&)> g_passObserver;

[[noreturn]] void fail(const char* what, const std::string& path)
{
    throw EInOutError(std::string(what) + " \"" + path + "\": " + std::strerror(errno));
}

/// A file descriptor that is closed on every path; an explicit close() reports its error.
class File {
public:
    File(const std::string& path, int flags)
        : m_path(path)
        , m_fd(::open(path.c_str(), flags | O_CLOEXEC, kOwnerOnly))
    {
        if (m_fd < 0)
            fail("Cannot open file", path);
    }
    ~File()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    void writeAll(const char* data, std::size_t size)
    {
        while (size > 0) {
            const ssize_t written = ::write(m_fd, data, size);
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                fail("Cannot write file", m_path);
            }
            data += written;
            size -= static_cast<std::size_t>(written);
        }
    }
    // Without the flush the overwrite passes would never leave the page cache.
    void sync()
    {
        if (::fdatasync(m_fd) != 0)
            fail("Cannot flush file", m_path);
    }
    void close()
    {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0)
            fail("Cannot close file", m_path);
    }

private:
    std::string m_path;
    int m_fd;
};

} // namespace

std::string ReadPadFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail("Cannot open file", path);
    std::string text;
    std::array<char, 65536> buffer;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            errno = error;
            fail("Cannot read file", path);
        }
        if (got == 0)
            break;
        text.append(buffer.data(), static_cast<std::size_t>(got));
    }
    ::close(fd);
    return text;
}

void WritePadFile(const std::string& path, std::string_view text)
{
    File file(path, O_WRONLY | O_CREAT | O_TRUNC);
    file.writeAll(text.data(), text.size());
    file.sync();
    file.close();
}

void WipeFile(const std::string& path)
{
    struct stat info {};
    const long long size = ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;

    std::array<char, 65536> ones;
    ones.fill(static_cast<char>(0xFF));
    for (int pass = 1; pass <= kWipePasses; ++pass) {
        // Overwrite in place: a truncated file would take the new bytes in fresh blocks and keep the old ones.
        File file(path, O_WRONLY | O_CREAT);
        for (long long left = size; left > 0;) {
            const std::size_t chunk = static_cast<std::size_t>(std::min<long long>(left, ones.size()));
            file.writeAll(ones.data(), chunk);
            left -= static_cast<long long>(chunk);
        }
        file.sync();
        file.close();
        if (g_passObserver)
            g_passObserver(pass, path);
    }
    File file(path, O_WRONLY | O_CREAT | O_TRUNC);
    file.sync();
    file.close();
}

void SetWipePassObserver(std::function<void(int pass, const std::string& path)> observer)
{
    g_passObserver = std::move(observer);
}
