// Reading the trash folders of a slow volume in a child process.
#include "platform/fileops/SlowTrashRead_p.h"

#include <QList>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform::trash {

namespace {

constexpr qint64 kInfoLimit = 64 * 1024;  // as readTrashInfo takes them
constexpr char kEnd = 'E';                // the last record: the answer is whole
constexpr char kEntry = 'N';

// ---- the child: system calls only ---------------------------------------
// The child is a copy of a many-threaded process: a lock another thread held
// at the fork stays held, and the allocator (a sanitizer's above all) may be
// one. So nothing here allocates: buffers are on the stack and records go
// to the pipe as they are made.

struct PipeWriter {
    explicit PipeWriter(int out) : fd(out) {}

    int fd;
    char buffer[16384];
    std::size_t used = 0;

    void flush()
    {
        for (std::size_t done = 0; done < used;) {
            const ssize_t n = ::write(fd, buffer + done, used - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                ::_exit(1);
            done += std::size_t(n);
        }
        used = 0;
    }
    void put(const void* data, std::size_t size)
    {
        const char* bytes = static_cast<const char*>(data);
        while (size > 0) {
            if (used == sizeof buffer)
                flush();
            const std::size_t step = std::min(size, sizeof buffer - used);
            std::memcpy(buffer + used, bytes, step);
            used += step;
            bytes += step;
            size -= step;
        }
    }
    void putNumber(std::int64_t value) { put(&value, sizeof value); }
    void putBytes(const char* data, std::size_t size)
    {
        putNumber(std::int64_t(size));
        put(data, size);
    }
};

bool isRealFolderAt(int dirFd, const char* path, bool sticky = false)
{
    struct stat st;
    return ::fstatat(dirFd, path, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)
           && (!sticky || (st.st_mode & S_ISVTX));
}

void readInfo(int infoFd, const char* name, PipeWriter& out)
{
    static char text[kInfoLimit];
    char infoName[NAME_MAX + 16];
    const std::size_t length = std::strlen(name);
    int fd = -1;
    if (infoFd >= 0 && length + sizeof ".trashinfo" <= sizeof infoName) {
        std::memcpy(infoName, name, length);
        std::memcpy(infoName + length, ".trashinfo", sizeof ".trashinfo");
        fd = ::openat(infoFd, infoName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    }
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kInfoLimit) {
        if (fd >= 0)
            ::close(fd);
        out.putNumber(-1);
        return;
    }
    std::size_t size = 0;
    while (size < sizeof text) {
        const ssize_t n = ::read(fd, text + size, sizeof text - size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        size += std::size_t(n);
    }
    ::close(fd);
    out.putBytes(text, size);
}

void readCandidate(std::int64_t index, const std::string& trashDir, const std::string& stickyParent, PipeWriter& out)
{
    if (!stickyParent.empty() && !isRealFolderAt(AT_FDCWD, stickyParent.c_str(), true))
        return;
    if (!isRealFolderAt(AT_FDCWD, trashDir.c_str()))
        return;
    const int trashFd = ::open(trashDir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (trashFd < 0)
        return;
    const int filesFd = isRealFolderAt(trashFd, "files")
                            ? ::openat(trashFd, "files", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                            : -1;
    const int infoFd = ::openat(trashFd, "info", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(trashFd);
    if (filesFd < 0) {
        if (infoFd >= 0)
            ::close(infoFd);
        return;
    }
    alignas(8) char entries[32768];
    for (;;) {
        const long got = ::syscall(SYS_getdents64, filesFd, entries, sizeof entries);
        if (got <= 0)
            break;
        for (long at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(entries + at);
            at += entry->d_reclen;
            const char* name = entry->d_name;
            if (!std::strcmp(name, ".") || !std::strcmp(name, ".."))
                continue;
            out.put(&kEntry, 1);
            out.putNumber(index);
            out.putBytes(name, std::strlen(name));
            struct stat st;
            if (::fstatat(filesFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
                out.putNumber(S_ISDIR(st.st_mode) ? 1 : 0);
                out.putNumber(S_ISDIR(st.st_mode) ? -1 : std::int64_t(st.st_size));
            } else {
                out.putNumber(0);
                out.putNumber(-1);
            }
            readInfo(infoFd, name, out);
        }
    }
    ::close(filesFd);
    if (infoFd >= 0)
        ::close(infoFd);
}

[[noreturn]] void childMain(int pipeOut, const std::vector<std::pair<std::string, std::string>>& candidates)
{
    // Nothing of the parent's stays open here: a child stuck on the server
    // must not hold the program's output or any other file.
    for (int fd = 0; fd < pipeOut; ++fd)
        ::close(fd);
    ::close_range(unsigned(pipeOut) + 1, ~0u, 0);
    PipeWriter out(pipeOut);
    for (std::size_t i = 0; i < candidates.size(); ++i)
        readCandidate(std::int64_t(i), candidates[i].first, candidates[i].second, out);
    out.put(&kEnd, 1);
    out.flush();
    ::_exit(0);
}

// ---- this side -----------------------------------------------------------

struct Reader {
    const QByteArray& data;
    qsizetype at = 0;
    bool ok = true;

    std::int64_t number()
    {
        std::int64_t value = 0;
        if (at + qsizetype(sizeof value) > data.size()) {
            ok = false;
            return 0;
        }
        std::memcpy(&value, data.constData() + at, sizeof value);
        at += sizeof value;
        return value;
    }
    QByteArray bytes(std::int64_t size)
    {
        if (size < 0 || size > data.size() - at) {
            ok = false;
            return {};
        }
        const QByteArray out = data.mid(at, qsizetype(size));
        at += qsizetype(size);
        return out;
    }
};

}  // namespace

bool readSlowTrashFolders(const SlowTrashVolume& volume, std::vector<SlowTrashEntry>& found)
{
    const QList<TrashFolderCandidate> candidates = trashFolderCandidates(volume);
    std::vector<std::pair<std::string, std::string>> paths;
    for (const TrashFolderCandidate& candidate : candidates)
        paths.emplace_back(candidate.location.trashDir.toStdString(), candidate.stickyParent.toStdString());
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    const pid_t child = ::fork();
    if (child == 0)
        childMain(fds[1], paths);
    ::close(fds[1]);
    if (child < 0) {
        ::close(fds[0]);
        return false;
    }
    QByteArray data;
    char block[65536];
    for (;;) {
        const ssize_t n = ::read(fds[0], block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        data.append(block, qsizetype(n));
    }
    ::close(fds[0]);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }

    std::vector<SlowTrashEntry> entries;
    Reader in{data};
    while (in.ok && in.at < data.size()) {
        const char kind = data.at(in.at++);
        if (kind == kEnd) {
            std::sort(entries.begin(), entries.end(),
                      [](const SlowTrashEntry& a, const SlowTrashEntry& b) { return a.entryPath < b.entryPath; });
            found = std::move(entries);
            return true;
        }
        const std::int64_t index = in.number();
        const QByteArray name = in.bytes(in.number());
        SlowTrashEntry entry;
        entry.isFolder = in.number() == 1;
        entry.size = in.number();
        const std::int64_t infoSize = in.number();
        const QByteArray info = infoSize < 0 ? QByteArray() : in.bytes(infoSize);
        if (kind != kEntry || index < 0 || index >= candidates.size()) {
            in.ok = false;
            break;
        }
        const TrashFolderLocation& location = candidates[qsizetype(index)].location;
        entry.entryPath = location.trashDir + "/files/" + name;
        entry.infoText = info;
        entry.topDir = location.topDir;
        entries.push_back(std::move(entry));
    }
    return false;
}

}  // namespace platform::trash
