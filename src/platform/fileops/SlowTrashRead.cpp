// Reading the trash folders of a slow volume in a child process.
#include "platform/fileops/SlowTrashRead_p.h"

#include <QList>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform::trash {

namespace {

constexpr qint64 kInfoLimit = 64 * 1024;  // as readTrashInfo takes them
constexpr char kEnd = 'E';                // the last record: the answer is whole
constexpr char kEntry = 'N';

// ---- the child: plain system calls, no lock another thread may hold ------

void putNumber(std::string& out, std::int64_t value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void putBytes(std::string& out, const char* data, std::size_t size)
{
    putNumber(out, std::int64_t(size));
    out.append(data, size);
}

bool isRealFolder(const char* path, bool sticky = false)
{
    struct stat st;
    return ::fstatat(AT_FDCWD, path, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)
           && (!sticky || (st.st_mode & S_ISVTX));
}

void readInfo(const std::string& path, std::string& out)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kInfoLimit) {
        if (fd >= 0)
            ::close(fd);
        putNumber(out, -1);
        return;
    }
    std::string text;
    char block[4096];
    ssize_t n;
    while (std::int64_t(text.size()) <= kInfoLimit && ((n = ::read(fd, block, sizeof block)) > 0 || (n < 0 && errno == EINTR)))
        if (n > 0)
            text.append(block, std::size_t(n));
    ::close(fd);
    putBytes(out, text.data(), std::min<std::size_t>(text.size(), kInfoLimit));
}

void readCandidate(std::int64_t index, const std::string& trashDir, const std::string& stickyParent, std::string& out)
{
    if (!stickyParent.empty() && !isRealFolder(stickyParent.c_str(), true))
        return;
    const std::string files = trashDir + "/files";
    if (!isRealFolder(trashDir.c_str()) || !isRealFolder(files.c_str()))
        return;
    DIR* dir = ::opendir(files.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        if (!std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, ".."))
            continue;
        out.push_back(kEntry);
        putNumber(out, index);
        putBytes(out, entry->d_name, std::strlen(entry->d_name));
        struct stat st;
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            putNumber(out, S_ISDIR(st.st_mode) ? 1 : 0);
            putNumber(out, S_ISDIR(st.st_mode) ? -1 : std::int64_t(st.st_size));
        } else {
            putNumber(out, 0);
            putNumber(out, -1);
        }
        readInfo(trashDir + "/info/" + entry->d_name + ".trashinfo", out);
    }
    ::closedir(dir);
}

[[noreturn]] void childMain(int pipeOut, const std::vector<std::pair<std::string, std::string>>& candidates)
{
    // Nothing of the parent's stays open here: a child stuck on the server
    // must not hold the program's output or any other file.
    for (int fd = 0; fd < pipeOut; ++fd)
        ::close(fd);
    ::close_range(unsigned(pipeOut) + 1, ~0u, 0);
    std::string out;
    for (std::size_t i = 0; i < candidates.size(); ++i)
        readCandidate(std::int64_t(i), candidates[i].first, candidates[i].second, out);
    out.push_back(kEnd);
    for (std::size_t done = 0; done < out.size();) {
        const ssize_t n = ::write(pipeOut, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ::_exit(1);
        done += std::size_t(n);
    }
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
