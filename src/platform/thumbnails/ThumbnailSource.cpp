#include "platform/thumbnails/ThumbnailSource.h"

#include "platform/posix/FileNameCodec.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

ThumbnailError errorOfErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return ThumbnailError::NotFound;
    case ELOOP:
        return ThumbnailError::NotRegularFile;
    default:
        return ThumbnailError::CannotOpen;
    }
}

}  // namespace

ThumbnailSource::~ThumbnailSource()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool ThumbnailSource::open(const QString& path)
{
    // Linux names are bytes: encodeFileName gives back exactly the bytes
    // that decodeFileName turned into this QString, so names that are not
    // UTF-8 are found.
    const QByteArray name = encodeFileName(path);
    if (name.isEmpty()) {
        m_error = ThumbnailError::NotFound;
        return false;
    }
    struct stat st {};
    // stat follows links: an image behind a symlink gets its thumbnail, a
    // dangling link or a link loop (ELOOP) gets none.
    if (::stat(name.constData(), &st) != 0) {
        m_error = errorOfErrno(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        m_error = ThumbnailError::NotRegularFile;
        return false;
    }
    if (st.st_size == 0) {
        m_error = ThumbnailError::Empty;
        return false;
    }
    // The last component is opened without following a link, so a link
    // planted after the stat above cannot redirect the read. A symlinked
    // image is therefore opened through its resolved path.
    QByteArray target = name;
    struct stat lst {};
    if (::lstat(name.constData(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        char* resolved = ::realpath(name.constData(), nullptr);
        if (!resolved) {
            m_error = errorOfErrno(errno);
            return false;
        }
        target = QByteArray(resolved);
        std::free(resolved);
    }
    // O_NONBLOCK: should the name have become a FIFO since the stat, open()
    // still returns at once, and the fstat below refuses it.
    const int fd = ::open(target.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        m_error = errorOfErrno(errno);
        return false;
    }
    struct stat fst {};
    if (::fstat(fd, &fst) != 0 || !S_ISREG(fst.st_mode)) {
        ::close(fd);
        m_error = ThumbnailError::NotRegularFile;
        return false;
    }
    if (fst.st_size == 0) {
        ::close(fd);
        m_error = ThumbnailError::Empty;
        return false;
    }
    // Regular files ignore O_NONBLOCK, but clear it so later reads behave
    // the same whatever file system this is.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    m_fd = fd;
    m_size = fst.st_size;
    m_error = ThumbnailError::None;
    return true;
}

std::int64_t ThumbnailSource::readAt(std::int64_t offset, void* buffer, std::int64_t count) const
{
    if (m_fd < 0 || count <= 0)
        return 0;
    auto* out = static_cast<char*>(buffer);
    std::int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(m_fd, out + done, static_cast<size_t>(count - done), offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

}  // namespace platform
