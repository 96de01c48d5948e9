/*
 * Makes a read-only snapshot of a regular file. The source is opened and checked, then a free name
 * is claimed in a private per-user folder. The bytes are streamed across by copyContent and
 * writeAll, and the copy's permissions are then dropped to 0444. Any failure after the name is
 * claimed unlinks it again, so the caller gets either a complete copy's path or an errno.
 */
#include "platform/uiobjects/ReadOnlyCopy.h"

#include "platform/base/UniqueName.h"
#include "platform/posix/PosixPath.h"
#include "platform/uiobjects/NewFileTemplates.h"

#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Loops because write may accept fewer bytes than asked: each partial write moves data forward and
// shrinks size, and an interrupted call is simply retried.
int writeAll(int fd, const char* data, ssize_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, std::size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        size -= written;
    }
    return 0;
}

int copyContent(int from, int to)
{
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            return 0;
        if (const int error = writeAll(to, buffer, got))
            return error;
    }
}

}  // namespace

QByteArray readOnlyCopyFolder()
{
    QByteArray base = qgetenv("XDG_RUNTIME_DIR");
    // An unset or relative variable is skipped, falling back to the cache folder and then to
    // ~/.cache.
    if (base.isEmpty() || !base.startsWith('/')) {
        base = qgetenv("XDG_CACHE_HOME");
        if (base.isEmpty() || !base.startsWith('/'))
            base = QDir::homePath().toLocal8Bit() + "/.cache";
    }
    const QByteArray folder = base + "/vantrelfd/readonly";
    // The chmod that follows applies 0700 on every call, also to a folder that already existed.
    QDir().mkpath(QString::fromLocal8Bit(folder));
    ::chmod(folder.constData(), 0700);
    return folder;
}

int makeReadOnlyCopy(const QByteArray& rawPath, QByteArray& copy)
{
    copy.clear();
    const QByteArray name = posix::lastComponent(rawPath);
    if (!rawPath.startsWith('/') || name.isEmpty() || name == "/")
        return EINVAL;
    // O_NONBLOCK: a FIFO named like a document must not hold the caller.
    posix::Fd source(::open(rawPath.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!source)
        return errno;
    struct stat st {};
    if (::fstat(source.get(), &st) != 0)
        return errno;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    // Devices, FIFOs and sockets are refused here; once the file is known to be regular, the
    // non-blocking flag is cleared so the copy's reads block normally.
    if (!S_ISREG(st.st_mode))
        return EINVAL;
    ::fcntl(source.get(), F_SETFL, ::fcntl(source.get(), F_GETFL) & ~O_NONBLOCK);

    const QByteArray folder = readOnlyCopyFolder();
    posix::Fd dir = posix::openDirectory(folder);
    if (!dir)
        return errno;
    QByteArray stem, extension;
    splitFileName(name, stem, extension);
    posix::Fd target;
    QByteArray chosen;
    // For "/docs/report.pdf" the names are built from the stem "report (read-only)" and ".pdf".
    // O_EXCL makes openat fail on an existing name instead of truncating it.
    const int error = firstFreeName(stem + " (read-only)", extension, 1,
                                    [&](const QByteArray& candidate) {
                                        target = posix::Fd(::openat(dir.get(), candidate.constData(),
                                                                    O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
                                        return target ? 0 : errno;
                                    },
                                    chosen);
    if (error)
        return error;
    int failed = copyContent(source.get(), target.get());
    if (!failed && ::fchmod(target.get(), 0444) != 0)
        failed = errno;
    // release() hands the descriptor over so it is not closed twice; close is checked because a
    // write error may first surface there.
    if (!failed && ::close(target.release()) != 0)
        failed = errno;
    // Any failure removes the half-made copy by its name through the folder descriptor.
    if (failed) {
        ::unlinkat(dir.get(), chosen.constData(), 0);
        return failed;
    }
    copy = posix::joinPath(folder, chosen);
    return 0;
}

}  // namespace platform
