#include "platform/uiobjects/NewFileTemplates.h"

#include "platform/base/UniqueName.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/posix/PosixPath.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Writes all of `size` bytes, resuming after short writes and signals.
bool writeAll(int fd, const char* data, ssize_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// Copies the rest of `from` into `to`; 0 or an errno.
int copyContents(int from, int to)
{
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got == 0)
            return 0;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (!writeAll(to, buffer, got))
            return errno;
    }
}

// Opens a template for reading: a regular file only (O_NONBLOCK, so a
// FIFO put in the Templates folder cannot block the open).
posix::Fd openTemplate(const QByteArray& path, int& error)
{
    posix::Fd fd(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st;
    if (!fd || ::fstat(fd.get(), &st) != 0) {
        error = errno;
        return {};
    }
    if (!S_ISREG(st.st_mode)) {
        error = EINVAL;
        return {};
    }
    // Reads of a regular file never block; the flag only guarded the open.
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    error = 0;
    return fd;
}

}  // namespace

void splitFileName(const QByteArray& name, QByteArray& stem, QByteArray& extension)
{
    const qsizetype dot = name.lastIndexOf('.');
    if (dot > 0) {
        stem = name.left(dot);
        extension = name.mid(dot);
    } else {
        stem = name;
        extension.clear();
    }
}

std::vector<NewFileTemplate> readNewFileTemplates(const QByteArray& templatesFolder)
{
    std::vector<NewFileTemplate> found;
    posix::Fd dirFd = posix::openDirectory(templatesFolder);
    if (!dirFd)
        return found;
    DIR* dir = ::fdopendir(dirFd.get());
    if (!dir)
        return found;
    dirFd.release();  // the stream owns it now
    std::vector<QByteArray> names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith('.'))
            continue;  // hidden, and "." and ".."
        // Links are followed to see whether they name a regular file; other
        // entries are typed by the directory itself when it can.
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st;
            regular = ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
        }
        if (regular)
            names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    for (const QByteArray& name : names) {
        QByteArray stem, extension;
        splitFileName(name, stem, extension);
        found.push_back({decodeFileName(name), decodeFileName(stem), decodeFileName(extension),
                         posix::joinPath(templatesFolder, name)});
    }
    return found;
}

int createNewFile(const QByteArray& folder, const QByteArray& stem, const QByteArray& extension,
                  const QByteArray& templatePath, QByteArray& made)
{
    posix::Fd source;
    if (!templatePath.isEmpty()) {
        int error = 0;
        source = openTemplate(templatePath, error);
        if (error)
            return error;
    }
    posix::Fd dir = posix::openDirectory(folder);
    if (!dir)
        return errno;
    posix::Fd target;
    QByteArray name;
    const int error = firstFreeName(stem, extension, 1, [&](const QByteArray& candidate) {
        const int fd = ::openat(dir.get(), candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
            return errno;
        target = posix::Fd(fd);
        return 0;
    }, name);
    if (error)
        return error;
    if (source) {
        int copyError = copyContents(source.get(), target.get());
        if (!copyError && ::close(target.release()) != 0)
            copyError = errno;
        if (copyError) {
            // The name was taken by us a moment ago: no one else's file goes.
            ::unlinkat(dir.get(), name.constData(), 0);
            return copyError;
        }
    }
    made = posix::joinPath(folder, name);
    return 0;
}

}  // namespace platform
