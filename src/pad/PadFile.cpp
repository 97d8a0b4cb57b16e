#include "PadFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kWipePasses = 70;
constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

std::function<void(int, const std::string&)> g_passObserver;
std::function<void(const char*, const std::string&)> g_stepHook;

void stepDone(const char* step, const std::string& path)
{
    if (g_stepHook)
        g_stepHook(step, path);
}

[[noreturn]] void fail(const char* what, const std::string& path)
{
    throw EInOutError(std::string(what) + " \"" + path + "\": " + std::strerror(errno));
}

[[noreturn]] void notRegular(const std::string& path, mode_t mode)
{
    const char* what = S_ISLNK(mode) ? "it is a symbolic link"
        : S_ISDIR(mode)              ? "it is a folder"
                                     : "it is not a regular file";
    throw EInOutError("Cannot use file \"" + path + "\": " + what);
}

/// A second name of the file (a hard link) would take every write and wipe meant for this one.
[[noreturn]] void otherLinks(const std::string& path)
{
    throw EInOutError("Cannot use file \"" + path + "\": it has other links");
}

/// False when nothing stands at the path; throws for anything but a regular file with this one name.
bool regularFileExists(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return false;
        fail("Cannot use file", path);
    }
    if (!S_ISREG(info.st_mode))
        notRegular(path, info.st_mode);
    if (info.st_nlink > 1)
        otherLinks(path);
    return true;
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

/// A rename is durable only once its folder is flushed. The step names the sync for the step hook.
void syncFolder(const std::string& path, const char* step = "fsync folder")
{
    const std::string folder = folderOf(path);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        fail("Cannot open folder", folder);
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        fail("Cannot flush folder", folder);
    }
    ::close(fd);
    stepDone(step, folder);
}

void renameFile(const std::string& from, const std::string& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0)
        fail("Cannot rename file", from);
    stepDone("rename", to);
}

void removeEntry(const std::string& path)
{
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        fail("Cannot remove file", path);
    stepDone("unlink", path);
}

/// A regular file's descriptor that is closed on every path; an explicit close() reports its error.
class File {
public:
    File(const std::string& path, int flags)
        : m_path(path)
        , m_fd(OpenRegularFile(path, flags))
    {
        stepDone("open", path);
    }
    ~File()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    long long size() const
    {
        struct stat info {};
        if (::fstat(m_fd, &info) != 0)
            fail("Cannot read the size of file", m_path);
        return static_cast<long long>(info.st_size);
    }
    void makeOwnerOnly()
    {
        if (::fchmod(m_fd, kOwnerOnly) != 0)
            fail("Cannot set the mode of file", m_path);
        stepDone("chmod", m_path);
    }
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
            stepDone("write", m_path);
        }
    }
    // Without the flush the overwrite passes would never leave the page cache.
    void sync()
    {
        if (::fdatasync(m_fd) != 0)
            fail("Cannot flush file", m_path);
        stepDone("fdatasync", m_path);
    }
    void close()
    {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0)
            fail("Cannot close file", m_path);
        stepDone("close", m_path);
    }

private:
    std::string m_path;
    int m_fd;
};

void discardQuietly(const std::string& path)
{
    try {
        DiscardFile(path);
    } catch (const EInOutError&) {
        // The save's own error is the one to report; the next start tries again.
    }
}

} // namespace

std::string PadPartPath(const std::string& padPath)
{
    return padPath + ".part";
}

std::string PadDonePath(const std::string& padPath)
{
    return padPath + ".done";
}

std::string PadRawPath(const std::string& padPath)
{
    return padPath + ".raw";
}

int OpenRegularFile(const std::string& path, int flags)
{
    // Truncated only once the file is known to be ours alone: open(2) would truncate before any check.
    const bool truncate = (flags & O_TRUNC) != 0;
    const int fd = ::open(path.c_str(), (flags & ~O_TRUNC) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, kOwnerOnly);
    struct stat info {};
    if (fd < 0) {
        const int error = errno;
        if (::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
            notRegular(path, info.st_mode);
        errno = error;
        fail("Cannot open file", path);
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = errno;
        ::close(fd);
        if (S_ISREG(info.st_mode)) {
            errno = error;
            fail("Cannot open file", path);
        }
        notRegular(path, info.st_mode);
    }
    if (info.st_nlink > 1) {
        ::close(fd);
        otherLinks(path);
    }
    if (truncate && ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        fail("Cannot open file", path);
    }
    return fd;
}

namespace {

ssize_t readSome(int fd, char* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t got = ::read(fd, buffer, size);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

} // namespace

std::string ReadRegularFile(const std::string& path)
{
    const int fd = OpenRegularFile(path, O_RDONLY);
    // Pad text is key pages: the buffer is sized once from the file, so that no outgrown copy stays in freed
    // memory, and every buffer given up is wiped first.
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        fail("Cannot read the size of file", path);
    }
    std::string text(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t size = 0;
    std::array<char, 4096> probe;
    for (;;) {
        const bool full = size == text.size();
        const ssize_t got = full ? readSome(fd, probe.data(), probe.size())
                                 : readSome(fd, text.data() + size, text.size() - size);
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            explicit_bzero(text.data(), text.size());
            explicit_bzero(probe.data(), probe.size());
            errno = error;
            fail("Cannot read file", path);
        }
        if (got == 0)
            break;
        if (full) {
            // The file grew while being read.
            std::string grown(std::max(2 * text.size(), text.size() + probe.size()), '\0');
            std::memcpy(grown.data(), text.data(), size);
            std::memcpy(grown.data() + size, probe.data(), static_cast<std::size_t>(got));
            explicit_bzero(text.data(), text.size());
            explicit_bzero(probe.data(), probe.size());
            text.swap(grown);
        }
        size += static_cast<std::size_t>(got);
    }
    ::close(fd);
    text.resize(size);  // never shrinks the buffer: nothing is copied
    return text;
}

std::string ReadPadFile(const std::string& path)
{
    struct stat info {};
    if (::lstat(PadDonePath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode))
        throw EInOutError("Cannot read file \"" + path + "\": a save of it was interrupted and is not finished");
    return ReadRegularFile(path);
}

namespace {

/// Writes the text to the part file, flushed and owner-only, and renames it to target.
void writeThenRename(const std::string& part, std::string_view text, const std::string& target)
{
    try {
        File file(part, O_WRONLY | O_CREAT | O_TRUNC);
        file.makeOwnerOnly();
        file.writeAll(text.data(), text.size());
        file.sync();
        file.close();
        renameFile(part, target);
    } catch (const EInOutError&) {
        discardQuietly(part);
        throw;
    }
}

} // namespace

namespace {

/// Throws unless the done file reads whole. Only a part file written whole and flushed becomes a done file, so
/// its text is the save's, whatever the user made of the pad.
void checkDoneFile(const std::string& path, const std::string& done)
{
    try {
        std::string text = ReadRegularFile(done);
        explicit_bzero(text.data(), text.size());  // key pages
    } catch (const EInOutError& e) {
        throw EInOutError(e.what() + (". The interrupted save of \"" + path
                                      + "\" is not finished; both files are left as they are."));
    }
}

/// Puts a complete new text left by an interrupted or failed save in the pad's place: the old file is wiped first.
/// False when there is none; throws, leaving both files, when the done file cannot be trusted.
bool finishSave(const std::string& path)
{
    const std::string done = PadDonePath(path);
    struct stat info {};
    if (::lstat(done.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    checkDoneFile(path, done);
    if (regularFileExists(path))
        WipeFile(path);
    renameFile(done, path);
    syncFolder(path);
    return true;
}

} // namespace

void SavePadFile(const std::string& path, std::string_view text)
{
    // A save that failed after its text was complete left that text beside the pad: it takes the pad's place
    // first, so that it is wiped like any old text before the new one replaces it.
    finishSave(path);
    const bool oldFile = regularFileExists(path);
    const std::string done = PadDonePath(path);
    writeThenRename(PadPartPath(path), text, done);
    // Until the folder is flushed a power loss may undo the rename, and the next start would find the old text:
    // a failure here counts as one before the new text was complete. It is turned back into a part file, which
    // every start discards; should that fail too, the done file only takes the pages away for good.
    try {
        syncFolder(path, "fsync folder after commit");
    } catch (const EInOutError&) {
        try {
            renameFile(done, PadPartPath(path));
            discardQuietly(PadPartPath(path));
        } catch (const EInOutError&) {
            // The sync's error is the one to report.
        }
        throw;
    }
    // From here on the new text is complete on disk: a crash is finished by RecoverPadFile, and so is a failure.
    try {
        if (oldFile)
            WipeFile(path);
        renameFile(done, path);
        syncFolder(path);
    } catch (const EInOutError& e) {
        throw EPadSaveUnfinished(std::string(e.what()) + ". The new text of \"" + path
                                 + "\" is complete and takes its place at the next start.");
    }
}

void ReplaceFile(const std::string& path, std::string_view text)
{
    regularFileExists(path);
    writeThenRename(PadPartPath(path), text, path);
    syncFolder(path);
}

void RecoverPadFile(const std::string& path)
{
    if (!finishSave(path))
        DiscardFile(PadDonePath(path));  // a link or the like in its place: never followed
    DiscardFile(PadPartPath(path));
    DiscardFile(PadRawPath(path));
}

bool PadFileHolds(const std::string& path, std::string_view text)
{
    struct stat info {};
    const std::string done = PadDonePath(path);
    const bool waiting = ::lstat(done.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    try {
        std::string held = ReadRegularFile(waiting ? done : path);
        const bool same = held == text;
        explicit_bzero(held.data(), held.size());  // key pages
        return same;
    } catch (const EInOutError&) {
        return false;
    }
}

void DiscardFile(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return;
        fail("Cannot use file", path);
    }
    if (S_ISDIR(info.st_mode))
        notRegular(path, info.st_mode);
    // A file with other names is not ours to wipe: only this name goes.
    if (S_ISREG(info.st_mode) && info.st_nlink == 1)
        WipeFile(path);
    removeEntry(path);
}

void WipeFile(const std::string& path)
{
    long long size = -1;
    std::array<char, 65536> ones;
    ones.fill(static_cast<char>(0xFF));
    for (int pass = 1; pass <= kWipePasses; ++pass) {
        // Overwrite in place: a truncated file would take the new bytes in fresh blocks and keep the old ones.
        File file(path, O_WRONLY | O_CREAT);
        if (pass == 1)
            size = file.size();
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

void SetFileStepHook(std::function<void(const char* step, const std::string& path)> hook)
{
    g_stepHook = std::move(hook);
}
