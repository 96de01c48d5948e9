#include "platform/fileops/FileOperationEngineIo_p.h"

#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace platform::fileops {

namespace {

using posix::Fd;

constexpr qint64 kReadWriteBuffer = 1 << 20;
// Room for the kernel's terminator: a path this long or longer is walked.
constexpr qsizetype kDirectPathLimit = PATH_MAX - 16;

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

int renameAt2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
#ifdef SYS_renameat2
    if (::syscall(SYS_renameat2, fromDir, from, toDir, to, flags) == 0)
        return 0;
    return errno;
#else
    (void)fromDir; (void)from; (void)toDir; (void)to; (void)flags;
    return ENOSYS;
#endif
}

// Links the unnamed file `fd` into `dir` as `name`. ENOENT with no /proc
// mounted sets `unsupported`: the named route works without it.
int linkUnnamed(int fd, int dir, const char* name, bool* unsupported)
{
    char procPath[40];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, procPath, dir, name, AT_SYMLINK_FOLLOW) == 0)
        return 0;
    const int error = errno;
    if (error == ENOENT && ::access("/proc/self/fd", X_OK) != 0) {
        *unsupported = true;
        return 0;
    }
    return error;
}

// The unnamed-file route: the data never has a name until it is complete.
int copyThroughTmpfile(int in, const struct stat& st, int destDir, const QByteArray& name, bool replace,
                       qint64 blockSize, const BlockProgress& progress, bool* unsupported)
{
    *unsupported = false;
    // Made with the final mode: the file has no name, so nobody can open it
    // meanwhile, and no fchmod is needed in the usual case.
    Fd out(::openat(destDir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, copiedMode(st)));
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
    if (!replace)
        return linkUnnamed(out.get(), destDir, name.constData(), unsupported);
    // Replacing: give it a hidden name first, then swap it in atomically.
    const QByteArray temp = temporaryName(destDir);
    if (const int error = linkUnnamed(out.get(), destDir, temp.constData(), unsupported))
        return error;
    if (*unsupported)
        return 0;
    if (const int error = renameReplacing(destDir, temp.constData(), destDir, name.constData())) {
        ::unlinkat(destDir, temp.constData(), 0);
        return error;
    }
    return 0;
}

int copyThroughNamedTemp(int in, const struct stat& st, int destDir, const QByteArray& name, bool replace,
                         qint64 blockSize, const BlockProgress& progress)
{
    QByteArray temp;
    Fd out;
    for (int attempt = 0; attempt < 16 && !out; ++attempt) {
        temp = temporaryName(destDir);
        out = Fd(::openat(destDir, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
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
        error = replace ? renameReplacing(destDir, temp.constData(), destDir, name.constData())
                        : renameNoReplace(destDir, temp.constData(), destDir, name.constData());
    }
    if (error)
        ::unlinkat(destDir, temp.constData(), 0);
    return error;
}

// Opens the source for reading. O_NONBLOCK: should the object have become a
// FIFO since it was listed, opening it must not hang; it is refused here.
int openSource(int srcDir, const char* srcName, Fd& in, struct stat& st)
{
    in = Fd(::openat(srcDir, srcName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!in)
        return errno;
    if (::fstat(in.get(), &st) != 0)
        return errno;
    return S_ISREG(st.st_mode) ? 0 : EINVAL;
}

}  // namespace

AtPath::AtPath(const QByteArray& path)
{
    if (path.size() < kDirectPathLimit) {
        m_name = path;
        return;
    }
    m_holder = posix::openDirectory(posix::parentPath(path));
    if (!m_holder) {
        m_error = errno;
        m_dir = -1;  // every call on it fails with EBADF rather than acting elsewhere
        return;
    }
    m_dir = m_holder.get();
    m_name = posix::lastComponent(path);
}

int lstatPath(const QByteArray& path, struct stat& st)
{
    const AtPath at(path);
    if (at.error())
        return at.error();
    return ::fstatat(at.dir(), at.name(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

int statPath(const QByteArray& path, struct stat& st)
{
    const AtPath at(path);
    if (at.error())
        return at.error();
    return ::fstatat(at.dir(), at.name(), &st, 0) == 0 ? 0 : errno;
}

Fd openFolder(const QByteArray& path, bool noFollow)
{
    const AtPath at(path);
    if (at.error()) {
        errno = at.error();
        return Fd();
    }
    return Fd(::openat(at.dir(), at.name(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0)));
}

Fd openFolderAt(int dir, const char* name)
{
    return Fd(::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

int copyRegularFile(int srcDir, const char* srcName, int destDir, const QByteArray& name, bool replace,
                    qint64 blockSize, const BlockProgress& progress)
{
    Fd in;
    struct stat st;
    if (const int error = openSource(srcDir, srcName, in, st))
        return error;
    if (!replace) {
        struct stat existing;
        if (::fstatat(destDir, name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0)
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

int copyRegularFileDirect(int srcDir, const char* srcName, int destDir, const char* name, qint64 blockSize,
                          const BlockProgress& progress)
{
    Fd in;
    struct stat st;
    if (const int error = openSource(srcDir, srcName, in, st))
        return error;
    Fd out(::openat(destDir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, copiedMode(st)));
    if (!out)
        return errno;
    int error = copyData(in.get(), out.get(), st, blockSize, progress);
    if (!error)
        error = copyMetadata(out.get(), st, copiedMode(st));
    if (!error && ::close(out.release()) != 0)
        error = errno;
    if (error)
        ::unlinkat(destDir, name, 0);
    return error;
}

int copySymlink(int srcDir, const char* srcName, int destDir, const QByteArray& name, bool replace)
{
    std::vector<char> buffer(PATH_MAX + 1);
    for (;;) {
        const ssize_t n = ::readlinkat(srcDir, srcName, buffer.data(), buffer.size());
        if (n < 0)
            return errno;
        if (std::size_t(n) < buffer.size()) {
            buffer[std::size_t(n)] = '\0';
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    const QByteArray temp = temporaryName(destDir);
    if (::symlinkat(buffer.data(), destDir, temp.constData()) != 0)
        return errno;
    const int error = replace ? renameReplacing(destDir, temp.constData(), destDir, name.constData())
                              : renameNoReplace(destDir, temp.constData(), destDir, name.constData());
    if (error)
        ::unlinkat(destDir, temp.constData(), 0);
    return error;
}

int makeFolderAt(int dir, const char* name, mode_t mode)
{
    return ::mkdirat(dir, name, mode) == 0 ? 0 : errno;
}

void setFolderMetadataAt(int dir, const char* name, const struct stat& source)
{
    // Best effort, as for any file manager: a folder whose mode or times
    // cannot be set is still a complete copy.
    ::fchmodat(dir, name, copiedMode(source), 0);
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    ::utimensat(dir, name, times, AT_SYMLINK_NOFOLLOW);
}

namespace {

// Folder levels whose descriptors a removal holds at once; below them it
// goes by path (see removeDeep).
constexpr int kHeldLevels = 16;

int failedAt(const QByteArray& path, QByteArray* failedPath, int error)
{
    if (failedPath)
        *failedPath = path;
    return error;
}

// The names in a folder, without "." and "..".
int listNames(Fd folder, std::vector<QByteArray>& names)
{
    DIR* dir = ::fdopendir(folder.get());
    if (!dir)
        return errno;
    folder.release();
    while (dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return 0;
}

// Removes a tree holding no descriptor while it descends: every step opens
// what it needs by path (walked when long) and lets it go again, so a tree
// of any depth stays within the descriptor limit.
int removeDeep(const QByteArray& path, QByteArray* failedPath)
{
    {
        const AtPath at(path);
        if (at.error())
            return failedAt(path, failedPath, at.error());
        if (::unlinkat(at.dir(), at.name(), 0) == 0)
            return 0;
        if (errno != EISDIR && errno != EPERM)
            return failedAt(path, failedPath, errno);
    }
    std::vector<QByteArray> names;
    Fd folder = openFolder(path, true);
    if (!folder)
        return failedAt(path, failedPath, errno == ENOTDIR ? EPERM : errno);
    if (const int error = listNames(std::move(folder), names))
        return failedAt(path, failedPath, error);
    for (const QByteArray& child : names)
        if (const int error = removeDeep(posix::joinPath(path, child), failedPath))
            return error;
    const AtPath at(path);
    if (at.error())
        return failedAt(path, failedPath, at.error());
    return ::unlinkat(at.dir(), at.name(), AT_REMOVEDIR) == 0 ? 0 : failedAt(path, failedPath, errno);
}

int removeTreeAt(int dirFd, const char* name, const QByteArray& path, QByteArray* failedPath, int level)
{
    if (::unlinkat(dirFd, name, 0) == 0)
        return 0;
    if (errno != EISDIR && errno != EPERM)
        return failedAt(path, failedPath, errno);
    Fd sub(::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!sub)
        return failedAt(path, failedPath, errno == ENOTDIR ? EPERM : errno);
    std::vector<QByteArray> names;
    if (const int error = listNames(Fd(::dup(sub.get())), names))
        return failedAt(path, failedPath, error);
    for (const QByteArray& child : names) {
        const QByteArray childPath = posix::joinPath(path, child);
        const int error = level < kHeldLevels
                              ? removeTreeAt(sub.get(), child.constData(), childPath, failedPath, level + 1)
                              : removeDeep(childPath, failedPath);
        if (error)
            return error;
    }
    if (::unlinkat(dirFd, name, AT_REMOVEDIR) != 0)
        return failedAt(path, failedPath, errno);
    return 0;
}

}  // namespace

int removeTreeAt(int dirFd, const char* name, const QByteArray& path, QByteArray* failedPath)
{
    return removeTreeAt(dirFd, name, path, failedPath, 1);
}

int removeTree(const QByteArray& path, QByteArray* failedPath)
{
    const AtPath at(path);
    if (at.error()) {
        if (failedPath)
            *failedPath = path;
        return at.error();
    }
    return removeTreeAt(at.dir(), at.name(), path, failedPath);
}

int removeEmptyFolder(const QByteArray& path)
{
    const AtPath at(path);
    if (at.error())
        return at.error();
    return ::unlinkat(at.dir(), at.name(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

int renameNoReplace(int fromDir, const char* from, int toDir, const char* to)
{
    const int error = renameAt2(fromDir, from, toDir, to, 1u /* RENAME_NOREPLACE */);
    if (error != EINVAL && error != ENOSYS)
        return error;
    // File systems without RENAME_NOREPLACE: check, then rename. The window
    // between the two is the best such a file system allows.
    struct stat st;
    if (::fstatat(toDir, to, &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return ::renameat(fromDir, from, toDir, to) == 0 ? 0 : errno;
}

int renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    const AtPath a(from), b(to);
    if (a.error() || b.error())
        return a.error() ? a.error() : b.error();
    return renameNoReplace(a.dir(), a.name(), b.dir(), b.name());
}

int renameReplacing(int fromDir, const char* from, int toDir, const char* to)
{
    struct stat fromStat, toStat;
    if (::fstatat(fromDir, from, &fromStat, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (::fstatat(toDir, to, &toStat, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? renameNoReplace(fromDir, from, toDir, to) : errno;
    if (!S_ISDIR(fromStat.st_mode) && !S_ISDIR(toStat.st_mode))
        return ::renameat(fromDir, from, toDir, to) == 0 ? 0 : errno;
    // `to` may be a whole path relative to AT_FDCWD: the aside name goes
    // into its folder.
    const QByteArray toPath(to);
    const qsizetype slash = toPath.lastIndexOf('/');
    Fd holder;
    int asideDir = toDir;
    QByteArray asideName;
    if (slash >= 0) {
        holder = Fd(::openat(toDir, slash == 0 ? "/" : toPath.left(slash).constData(),
                             O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!holder)
            return errno;
        asideDir = holder.get();
    }
    asideName = temporaryName(asideDir);
    if (::renameat(toDir, to, asideDir, asideName.constData()) != 0)
        return errno;
    if (const int error = renameNoReplace(fromDir, from, toDir, to)) {
        ::renameat(asideDir, asideName.constData(), toDir, to);
        return error;
    }
    return removeTreeAt(asideDir, asideName.constData(), asideName);
}

int renameReplacing(const QByteArray& from, const QByteArray& to)
{
    const AtPath a(from), b(to);
    if (a.error() || b.error())
        return a.error() ? a.error() : b.error();
    return renameReplacing(a.dir(), a.name(), b.dir(), b.name());
}

QByteArray temporaryName(int dir)
{
    for (;;) {
        const QByteArray name = ".vantrel-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + ".part";
        struct stat st;
        if (::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return name;
    }
}

QByteArray temporaryName(const QByteArray& dir)
{
    const Fd fd = openFolder(dir);
    return temporaryName(fd ? fd.get() : -1);
}

QByteArray keepBothName(int dir, const QByteArray& name, bool isFolder)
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
        if (::fstatat(dir, candidate.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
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
