#pragma once

#include "platform/posix/PosixPath.h"

#include <QByteArray>

#include <dirent.h>

// One open directory, read entry by entry: the one place that calls
// readdir. It leaves out "." and "..", hands the name over as the kernel's
// bytes (never decoded) and the entry's d_type as the file system gave it:
// DT_UNKNOWN stays DT_UNKNOWN, for the caller to ask fstatat relative to
// fd() when it needs the type.
// Threads: one reader belongs to one thread at a time; fd() may be used for
// *at() calls from any thread while the reader lives.
// Failures: a failed open leaves the reader closed with the open's errno in
// error(); a readdir that fails ends the reading with its errno in error(),
// so an end and a failure are told apart. Nothing throws.
namespace platform {

struct DirectoryEntry {
    const char* name = nullptr;  // NUL-terminated; valid until the next read
    qsizetype nameSize = 0;
    unsigned char type = DT_UNKNOWN;
    unsigned long long inode = 0;  // as the file system reports it; 0 when unknown
    QByteArray nameBytes() const { return QByteArray(name, nameSize); }
};

class DirectoryReader {
public:
    enum class Links { Follow, Refuse };

    // Opens `path` (walked piece by piece beyond PATH_MAX).
    explicit DirectoryReader(const QByteArray& path);
    // Opens `name` relative to the directory `dirFd` (openat). Links::Refuse
    // adds O_NOFOLLOW: a link in the last component fails with ELOOP or
    // ENOTDIR instead of being entered.
    DirectoryReader(int dirFd, const char* name, Links links = Links::Follow);
    // Reads through a descriptor the caller opened, and owns it from now on.
    // An invalid one stands for an open that failed just before, whose errno
    // is still current (as openDirectory and openat leave it).
    explicit DirectoryReader(posix::Fd fd);
    ~DirectoryReader();
    DirectoryReader(DirectoryReader&& other) noexcept;
    DirectoryReader& operator=(DirectoryReader&& other) noexcept;
    DirectoryReader(const DirectoryReader&) = delete;
    DirectoryReader& operator=(const DirectoryReader&) = delete;

    bool isOpen() const { return m_dir != nullptr; }
    // The descriptor the entries belong to, for *at() calls; -1 when closed.
    int fd() const { return m_fd; }
    // 0 while reading and at a clean end; otherwise why the open or the
    // last read failed.
    int error() const { return m_error; }

    // The next entry; nullptr at the end or after a failed read (error()
    // tells which). Once it has answered nullptr it keeps doing so.
    const DirectoryEntry* next();

    // Lets the descriptor go before the reader itself goes, for walks that
    // hold only so many open folders; a closed reader reads nothing more.
    void close();

private:
    void adopt(posix::Fd fd);

    DIR* m_dir = nullptr;
    int m_fd = -1;
    int m_error = 0;
    bool m_ended = false;
    DirectoryEntry m_entry;
};

}  // namespace platform
