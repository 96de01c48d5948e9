/*
 * Turns a path, an openat relative to a folder descriptor, or a caller's descriptor into one DIR
 * stream through adopt(), then hands out entries one by one from next(), skipping "." and "..", in
 * a single entry record reused for each read.
 */
#include "platform/posix/DirectoryReader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <utility>

namespace platform {

namespace {

// name[2] is read only after name[1] was '.', so a one-character name is never read past its NUL.
bool isDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

}  // namespace

DirectoryReader::DirectoryReader(const QByteArray& path)
{
    adopt(posix::openDirectory(path));
}

DirectoryReader::DirectoryReader(int dirFd, const char* name, Links links)
{
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (links == Links::Refuse ? O_NOFOLLOW : 0);
    adopt(posix::Fd(::openat(dirFd, name, flags)));
}

DirectoryReader::DirectoryReader(posix::Fd fd)
{
    adopt(std::move(fd));
}

DirectoryReader::~DirectoryReader()
{
    close();
}

DirectoryReader::DirectoryReader(DirectoryReader&& other) noexcept
    : m_dir(std::exchange(other.m_dir, nullptr))
    , m_fd(std::exchange(other.m_fd, -1))
    , m_error(other.m_error)
    , m_ended(other.m_ended)
    , m_entry(std::exchange(other.m_entry, {}))
{
}

DirectoryReader& DirectoryReader::operator=(DirectoryReader&& other) noexcept
{
    if (this != &other) {
        // Closes this reader's own stream first; taking over the other's without it would leak it.
        close();
        m_dir = std::exchange(other.m_dir, nullptr);
        m_fd = std::exchange(other.m_fd, -1);
        m_error = other.m_error;
        m_ended = other.m_ended;
        m_entry = std::exchange(other.m_entry, {});
    }
    return *this;
}

void DirectoryReader::adopt(posix::Fd fd)
{
    if (!fd) {
        // Falls back to EBADF so that a failed open always leaves a nonzero error().
        m_error = errno ? errno : EBADF;
        return;
    }
    m_dir = ::fdopendir(fd.get());
    if (!m_dir) {
        m_error = errno;
        return;  // `fd` closes the descriptor
    }
    // Once fdopendir succeeds, closedir closes the descriptor, so the Fd must give it up rather
    // than close it a second time.
    m_fd = fd.release();  // the stream owns it now
}

void DirectoryReader::close()
{
    if (m_dir)
        ::closedir(m_dir);
    m_dir = nullptr;
    m_fd = -1;
}

const DirectoryEntry* DirectoryReader::next()
{
    if (!m_dir || m_ended)
        return nullptr;
    for (;;) {
        // readdir answers NULL both at the end and on a failure; only errno
        // tells them apart, so it must be clear before the call.
        errno = 0;
        const dirent* entry = ::readdir(m_dir);
        if (!entry) {
            // errno is still 0 at a clean end, so error() stays 0 then.
            m_error = errno;
            m_entry = {};
            m_ended = true;
            return nullptr;
        }
        if (isDotOrDotDot(entry->d_name))
            continue;
        m_entry.name = entry->d_name;
        m_entry.nameSize = qsizetype(std::strlen(entry->d_name));
        m_entry.type = entry->d_type;
        m_entry.inode = entry->d_ino;
        return &m_entry;
    }
}

}  // namespace platform
