#include "platform/FileOperationEngineIo.h"

#include "platform/PosixPath.h"

#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace platform::fileops {

namespace {

using posix::Fd;

constexpr qint64 kReadWriteBuffer = 1 << 20;

bool retryable(int error) { return error == EINTR; }

// Errors after which copy_file_range will not work for this pair of files
// at all, so the plain read/write loop takes over.
bool noKernelCopy(int error)
{
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP
           || error == EBADF || error == EPERM;
}

// Below this size a reflink is not worth its extra call: copy_file_range
// shares blocks by itself where the file system can.
constexpr qint64 kReflinkThreshold = 256 * 1024;

int copyData(int in, int out, const struct stat& st, qint64 blockSize, const BlockProgress& progress)
{
    // A reflink shares the blocks: instant, whatever the size.
    if (st.st_size >= kReflinkThreshold && ::ioctl(out, FICLONE, in) == 0)
        return progress(st.st_size) ? 0 : ECANCELED;

    bool kernelCopy = true;
    qint64 copied = 0;
    while (kernelCopy) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, std::size_t(blockSize), 0);
        if (n < 0) {
            if (retryable(errno))
                continue;
            if (copied == 0 && noKernelCopy(errno)) {
                kernelCopy = false;
                break;
            }
            return errno;
        }
        if (n == 0)
            return 0;
        copied += n;
        if (!progress(n))
            return ECANCELED;
        // A short read of the size seen at the start ends the copy without
        // one more call; a file that grows meanwhile is copied as it was.
        if (n < blockSize && copied >= st.st_size)
            return 0;
    }

    std::vector<char> buffer(std::size_t(std::min(blockSize, kReadWriteBuffer)));
    qint64 sinceReport = 0;
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0) {
            if (retryable(errno))
                continue;
            return errno;
        }
        if (got == 0)
            return progress(sinceReport) ? 0 : ECANCELED;
        ssize_t written = 0;
        while (written < got) {
            const ssize_t put = ::write(out, buffer.data() + written, std::size_t(got - written));
            if (put < 0) {
                if (retryable(errno))
                    continue;
                return errno;
            }
            written += put;
        }
        sinceReport += got;
        if (sinceReport >= blockSize) {
            if (!progress(sinceReport))
                return ECANCELED;
            sinceReport = 0;
        }
    }
}

mode_t processUmask()
{
    static const mode_t mask = [] {
        const mode_t m = ::umask(022);
        ::umask(m);
        return m;
    }();
    return mask;
}

// Set-id bits are dropped: the copy belongs to whoever copies, and a set-id
// program of theirs is not what they asked for.
mode_t copiedMode(const struct stat& st)
{
    return st.st_mode & 07777 & ~mode_t(S_ISUID | S_ISGID);
}

int copyMetadata(int out, const struct stat& st, mode_t createdWith)
{
    // The file was created with the wanted mode; only a umask that took
    // bits away needs a second call.
    if ((createdWith & ~processUmask()) != copiedMode(st) && ::fchmod(out, copiedMode(st)) != 0)
        return errno;
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (::futimens(out, times) != 0)
        return errno;
    return 0;
}

int renameExchangeFlags(int dirFrom, const char* from, int dirTo, const char* to, unsigned flags)
{
#ifdef SYS_renameat2
    if (::syscall(SYS_renameat2, dirFrom, from, dirTo, to, flags) == 0)
        return 0;
    return errno;
#else
    (void)dirFrom; (void)from; (void)dirTo; (void)to; (void)flags;
    return ENOSYS;
#endif
}

// The unnamed-file route: the data never has a name until it is complete.
int copyThroughTmpfile(int in, const struct stat& st, const QByteArray& destDir, const QByteArray& name,
                       bool replace, qint64 blockSize, const BlockProgress& progress, bool* unsupported)
{
    *unsupported = false;
    // Made with the final mode: the file has no name, so nobody can open it
    // meanwhile, and no fchmod is needed in the usual case.
    Fd out(::open(destDir.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, copiedMode(st)));
    if (!out) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOENT) {
            // ENOENT: a kernel without O_TMPFILE takes it as O_DIRECTORY|... and
            // fails on the folder; the caller tries the named route, which
            // reports a real ENOENT properly.
            *unsupported = true;
            return 0;
        }
        return errno;
    }
    if (const int error = copyData(in, out.get(), st, blockSize, progress))
        return error;
    if (const int error = copyMetadata(out.get(), st, copiedMode(st)))
        return error;
    const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(out.get());
    const QByteArray target = posix::joinPath(destDir, name);
    if (!replace) {
        if (::linkat(AT_FDCWD, procPath.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) == 0)
            return 0;
        if (errno == ENOENT && ::access("/proc/self/fd", X_OK) != 0) {
            *unsupported = true;  // no /proc: the named route works without it
            return 0;
        }
        return errno;
    }
    // Replacing: give it a hidden name first, then swap it in atomically.
    const QByteArray temp = posix::joinPath(destDir, temporaryName(destDir));
    if (::linkat(AT_FDCWD, procPath.constData(), AT_FDCWD, temp.constData(), AT_SYMLINK_FOLLOW) != 0) {
        if (errno == ENOENT && ::access("/proc/self/fd", X_OK) != 0) {
            *unsupported = true;
            return 0;
        }
        return errno;
    }
    if (const int error = renameReplacing(temp, target)) {
        ::unlink(temp.constData());
        return error;
    }
    return 0;
}

int copyThroughNamedTemp(int in, const struct stat& st, const QByteArray& destDir, const QByteArray& name,
                         bool replace, qint64 blockSize, const BlockProgress& progress)
{
    QByteArray temp;
    Fd out;
    for (int attempt = 0; attempt < 16 && !out; ++attempt) {
        temp = posix::joinPath(destDir, temporaryName(destDir));
        out = Fd(::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!out && errno != EEXIST)
            return errno;
    }
    if (!out)
        return EEXIST;
    int error = copyData(in, out.get(), st, blockSize, progress);
    if (!error)
        error = copyMetadata(out.get(), st, 0600);
    if (!error && ::close(out.release()) != 0)
        error = errno;
    if (!error) {
        const QByteArray target = posix::joinPath(destDir, name);
        error = replace ? renameReplacing(temp, target) : renameNoReplace(temp, target);
    }
    if (error)
        ::unlink(temp.constData());
    return error;
}

int removeAt(int dirFd, const char* name, QByteArray* failedPath, const QByteArray& path)
{
    if (::unlinkat(dirFd, name, 0) == 0)
        return 0;
    if (errno != EISDIR && errno != EPERM) {
        if (failedPath)
            *failedPath = path;
        return errno;
    }
    Fd sub(::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!sub) {
        if (failedPath)
            *failedPath = path;
        return errno == ENOTDIR ? EPERM : errno;
    }
    DIR* dir = ::fdopendir(::dup(sub.get()));
    if (!dir) {
        if (failedPath)
            *failedPath = path;
        return errno;
    }
    std::vector<QByteArray> names;
    errno = 0;
    while (dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    for (const QByteArray& child : names)
        if (const int error = removeAt(sub.get(), child.constData(), failedPath, posix::joinPath(path, child)))
            return error;
    if (::unlinkat(dirFd, name, AT_REMOVEDIR) != 0) {
        if (failedPath)
            *failedPath = path;
        return errno;
    }
    return 0;
}

}  // namespace

int copyRegularFile(const QByteArray& source, const struct stat& sourceStat, const QByteArray& destDir,
                    const QByteArray& name, bool replace, qint64 blockSize, const BlockProgress& progress)
{
    // O_NONBLOCK: should the object have become a FIFO since it was listed,
    // opening it must not hang; it is refused below.
    Fd in(::open(source.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!in)
        return errno;
    struct stat st;
    if (::fstat(in.get(), &st) != 0)
        return errno;
    if (!S_ISREG(st.st_mode))
        return EINVAL;
    (void)sourceStat;
    if (!replace) {
        struct stat existing;
        if (::lstat(posix::joinPath(destDir, name).constData(), &existing) == 0)
            return EEXIST;
    }
    bool unsupported = false;
    if (const int error = copyThroughTmpfile(in.get(), st, destDir, name, replace, blockSize, progress, &unsupported))
        return error;
    if (!unsupported)
        return 0;
    if (::lseek(in.get(), 0, SEEK_SET) != 0)
        return errno;
    return copyThroughNamedTemp(in.get(), st, destDir, name, replace, blockSize, progress);
}

int copyRegularFileDirect(const QByteArray& source, const QByteArray& destDir, const QByteArray& name,
                          qint64 blockSize, const BlockProgress& progress)
{
    Fd in(::open(source.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!in)
        return errno;
    struct stat st;
    if (::fstat(in.get(), &st) != 0)
        return errno;
    if (!S_ISREG(st.st_mode))
        return EINVAL;
    const QByteArray target = posix::joinPath(destDir, name);
    Fd out(::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, copiedMode(st)));
    if (!out)
        return errno;
    int error = copyData(in.get(), out.get(), st, blockSize, progress);
    if (!error)
        error = copyMetadata(out.get(), st, copiedMode(st));
    if (!error && ::close(out.release()) != 0)
        error = errno;
    if (error)
        ::unlink(target.constData());
    return error;
}

int copySymlink(const QByteArray& source, const QByteArray& destDir, const QByteArray& name, bool replace)
{
    std::vector<char> buffer(PATH_MAX + 1);
    for (;;) {
        const ssize_t n = ::readlink(source.constData(), buffer.data(), buffer.size());
        if (n < 0)
            return errno;
        if (std::size_t(n) < buffer.size()) {
            buffer[std::size_t(n)] = '\0';
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    const QByteArray temp = posix::joinPath(destDir, temporaryName(destDir));
    if (::symlink(buffer.data(), temp.constData()) != 0)
        return errno;
    const QByteArray target = posix::joinPath(destDir, name);
    const int error = replace ? renameReplacing(temp, target) : renameNoReplace(temp, target);
    if (error)
        ::unlink(temp.constData());
    return error;
}

int removeTree(const QByteArray& path, QByteArray* failedPath)
{
    return removeAt(AT_FDCWD, path.constData(), failedPath, path);
}

int renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    const int error = renameExchangeFlags(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), 1u /* RENAME_NOREPLACE */);
    if (error != EINVAL && error != ENOSYS)
        return error;
    // File systems without RENAME_NOREPLACE: check, then rename. The window
    // between the two is the best such a file system allows.
    struct stat st;
    if (::lstat(to.constData(), &st) == 0)
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

int renameReplacing(const QByteArray& from, const QByteArray& to)
{
    struct stat fromStat, toStat;
    if (::lstat(from.constData(), &fromStat) != 0)
        return errno;
    if (::lstat(to.constData(), &toStat) != 0)
        return errno == ENOENT ? renameNoReplace(from, to) : errno;
    if (!S_ISDIR(fromStat.st_mode) && !S_ISDIR(toStat.st_mode))
        return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
    const QByteArray aside = posix::joinPath(posix::parentPath(to), temporaryName(posix::parentPath(to)));
    if (::rename(to.constData(), aside.constData()) != 0)
        return errno;
    if (const int error = renameNoReplace(from, to)) {
        ::rename(aside.constData(), to.constData());
        return error;
    }
    return removeTree(aside);
}

QByteArray temporaryName(const QByteArray& dir)
{
    for (;;) {
        const QByteArray name = ".vantrel-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + ".part";
        struct stat st;
        if (::lstat(posix::joinPath(dir, name).constData(), &st) != 0)
            return name;
    }
}

QByteArray keepBothName(const QByteArray& dir, const QByteArray& name, bool isFolder)
{
    QByteArray stem = name, extension;
    const qsizetype dot = name.lastIndexOf('.');
    if (!isFolder && dot > 0) {
        stem = name.left(dot);
        extension = name.mid(dot);
    }
    for (int n = 2;; ++n) {
        const QByteArray candidate = stem + " (" + QByteArray::number(n) + ")" + extension;
        struct stat st;
        if (::lstat(posix::joinPath(dir, candidate).constData(), &st) != 0 && errno == ENOENT)
            return candidate;
    }
}

bool isSameOrInside(const QByteArray& inner, const QByteArray& outer)
{
    auto resolved = [](const QByteArray& path) {
        // The inner path may not exist yet (a destination to be created):
        // resolve its longest existing ancestor and keep the rest.
        QByteArray head = path, tail;
        for (;;) {
            char* real = ::realpath(head.constData(), nullptr);
            if (real) {
                QByteArray out(real);
                std::free(real);
                return tail.isEmpty() ? out : posix::joinPath(out, tail);
            }
            if (head == "/" || head.isEmpty())
                return path;
            const QByteArray last = posix::lastComponent(head);
            tail = tail.isEmpty() ? last : last + "/" + tail;
            head = posix::parentPath(head);
        }
    };
    const QByteArray a = resolved(inner), b = resolved(outer);
    return a == b || (a.startsWith(b) && (b.endsWith('/') || a.at(b.size()) == '/'));
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace platform::fileops
