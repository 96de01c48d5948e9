/*
 * Wraps POSIX calls on byte paths so they keep working past PATH_MAX. A path shorter than
 * kDirectLimit goes to the kernel directly; a longer one is opened by walkDirectory, which opens
 * it chunk by chunk relative to the previous descriptor, or split by resolveAt into an opened
 * parent descriptor and a name for the *at calls. Fd owns each descriptor and closes it when
 * replaced or destroyed, so the intermediate directories of a walk are closed as it advances. Most
 * calls return an errno value, with 0 for success.
 */
#include "platform/posix/PosixPath.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform::posix {

// A relative or empty XDG_STATE_HOME falls back to HOME; trailing slashes are trimmed, e.g. "/s//"
// becomes "/s", but a lone "/" is kept.
QByteArray xdgStateHome()
{
    QByteArray home = qgetenv("XDG_STATE_HOME");
    if (!home.startsWith('/'))
        home = qgetenv("HOME") + "/.local/state";
    while (home.size() > 1 && home.endsWith('/'))
        home.chop(1);
    return home;
}

namespace {

// Room left for the kernel's own terminator and a little slack.
constexpr qsizetype kDirectLimit = PATH_MAX - 16;

Fd openComponent(int dirFd, const QByteArray& name)
{
    // `name` may hold several components joined by slashes; O_DIRECTORY makes the open fail on
    // anything but a directory.
    return Fd(::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// A directory opened by walking a long path piece by piece; each step opens
// a prefix short enough for the kernel relative to the previous step.
Fd walkDirectory(const QByteArray& path)
{
    const bool absolute = path.startsWith('/');
    // Starts from "/" for an absolute path and from the working directory otherwise; empty parts
    // from doubled slashes are skipped below.
    Fd current(::open(absolute ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!current)
        return current;
    const QList<QByteArray> parts = path.split('/');
    QByteArray chunk;
    // Opens the pending chunk relative to the current descriptor and moves the result into
    // `current`, which closes the previous one.
    auto flush = [&]() -> bool {
        if (chunk.isEmpty())
            return true;
        Fd next = openComponent(current.get(), chunk);
        if (!next)
            return false;
        current = std::move(next);
        chunk.clear();
        return true;
    };
    for (const QByteArray& part : parts) {
        if (part.isEmpty())
            continue;
        // With a limit of 4080 and three 2000-byte parts: the first two join into 4001 bytes, and
        // adding the third (4001 + 2000 + 1) reaches the limit, so the first two are opened and
        // the third starts a new chunk.
        if (chunk.size() + part.size() + 1 >= kDirectLimit && !flush())
            return Fd();
        if (!chunk.isEmpty())
            chunk.append('/');
        chunk.append(part);
    }
    if (!flush())
        return Fd();
    return current;
}

// Resolves dir/name to (descriptor, name) usable by the *at calls.
struct AtTarget {
    Fd holder;
    int fd = AT_FDCWD;
    QByteArray name;
};

bool resolveAt(const QByteArray& dir, const QByteArray& name, AtTarget& target)
{
    // The 2 leaves room for the joining slash and the terminator; below the limit the joined path
    // goes straight to the kernel.
    if (dir.size() + name.size() + 2 < kDirectLimit) {
        target.fd = AT_FDCWD;
        target.name = joinPath(dir, name);
        return true;
    }
    // target.holder keeps the parent descriptor open until the caller's *at call is done;
    // target.name is then relative to it.
    target.holder = openDirectory(dir);
    if (!target.holder)
        return false;
    target.fd = target.holder.get();
    target.name = name;
    return true;
}

}  // namespace

Fd& Fd::operator=(Fd&& other) noexcept
{
    // Without the self check, closing m_fd before release would close the descriptor this object
    // then takes back.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.release();
    }
    return *this;
}

Fd::~Fd()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QByteArray joinPath(const QByteArray& dir, const QByteArray& name)
{
    // An empty dir leaves `name` as it is, so the result stays relative.
    if (dir.isEmpty())
        return name;
    QByteArray path;
    path.reserve(dir.size() + name.size() + 1);
    path.append(dir);
    if (!dir.endsWith('/'))
        path.append('/');
    path.append(name);
    return path;
}

QByteArray lastComponent(const QByteArray& path)
{
    if (path == "/")
        return path;
    QByteArray trimmed = path;
    // "/a/b/" is trimmed to "/a/b" and gives "b"; a path without slashes is returned whole.
    while (trimmed.size() > 1 && trimmed.endsWith('/'))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf('/');
    return slash < 0 ? trimmed : trimmed.mid(slash + 1);
}

QByteArray parentPath(const QByteArray& path)
{
    QByteArray trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith('/'))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf('/');
    // "a" has no parent and gives an empty result; "/a" gives "/"; "/a/b/" gives "/a".
    if (slash < 0)
        return {};
    if (slash == 0)
        return "/";
    return trimmed.left(slash);
}

bool isSameOrBelow(const QByteArray& path, const QByteArray& root)
{
    if (root.isEmpty())
        return false;
    if (path == root)
        return true;
    // The root holds every absolute path; any other root needs a '/' right after it, so "/a/bc" is
    // not below "/a/b".
    if (root == "/")
        return path.startsWith('/');
    return path.size() > root.size() && path.startsWith(root) && path.at(root.size()) == '/';
}

Fd openDirectory(const QByteArray& path)
{
    // An empty path fails with ENOENT without a system call.
    if (path.isEmpty()) {
        errno = ENOENT;
        return Fd();
    }
    if (path.size() < kDirectLimit)
        return Fd(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return walkDirectory(path);
}

int statAt(const QByteArray& dir, const QByteArray& name, struct stat& st, bool follow)
{
    AtTarget target;
    if (!resolveAt(dir, name, target))
        return errno;
    if (::fstatat(target.fd, target.name.constData(), &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    return 0;
}

int statPath(const QByteArray& path, struct stat& st, bool follow)
{
    // A long path is split into parent and last component, so the final fstatat runs relative to
    // an opened parent.
    if (path == "/" || path.size() < kDirectLimit)
        return ::fstatat(AT_FDCWD, path.constData(), &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
    return statAt(parentPath(path), lastComponent(path), st, follow);
}

bool accessAt(const QByteArray& dir, const QByteArray& name, int mode)
{
    AtTarget target;
    if (!resolveAt(dir, name, target))
        return false;
    // AT_EACCESS checks against the effective user and group IDs, not the real ones.
    return ::faccessat(target.fd, target.name.constData(), mode, AT_EACCESS) == 0;
}

bool accessPath(const QByteArray& path, int mode)
{
    if (path == "/" || path.size() < kDirectLimit)
        return ::faccessat(AT_FDCWD, path.constData(), mode, AT_EACCESS) == 0;
    return accessAt(parentPath(path), lastComponent(path), mode);
}

int copyableAt(const QByteArray& dir, const QByteArray& name)
{
    struct stat st;
    // The lstat comes first; its errno is returned as is, and a link is accepted without following
    // it.
    if (const int error = statAt(dir, name, st, false))
        return error;
    if (S_ISLNK(st.st_mode))
        return 0;
    if (S_ISDIR(st.st_mode))
        return accessAt(dir, name, R_OK | X_OK) ? 0 : EACCES;
    if (!S_ISREG(st.st_mode))
        return kNotCopyableSpecial;
    return accessAt(dir, name, R_OK) ? 0 : EACCES;
}

int renameNoReplaceAt(int fromDir, const char* from, int toDir, const char* to)
{
#ifdef SYS_renameat2
    // The flag value 1 is RENAME_NOREPLACE, as the inline comment says; EINVAL or ENOSYS means the
    // file system or kernel lacks it, and any other error, EEXIST included, is final.
    if (::syscall(SYS_renameat2, fromDir, from, toDir, to, 1u /* RENAME_NOREPLACE */) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
#endif
    // File systems without RENAME_NOREPLACE (sshfs, some network file
    // systems): a hard link refuses an existing name as atomically, so a
    // file gets its new name first and loses the old one after, and a file
    // another machine just made under that name is never replaced.
    struct stat st;
    if (::fstatat(fromDir, from, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode)) {
        if (::linkat(fromDir, from, toDir, to, 0) == 0) {
            // On success of both steps the file ends under the new name only.
            if (::unlinkat(fromDir, from, 0) == 0)
                return 0;
            const int error = errno;
            ::unlinkat(toDir, to, 0);  // back to the one old name
            return error;
        }
        // Other link errors, such as a file system without hard links, fall through to the
        // check-then-rename path.
        if (errno == EEXIST)
            return EEXIST;
    }
    // Folders, and file systems without hard links: check, then rename. The
    // window between the two is the best such a file system allows.
    if (::fstatat(toDir, to, &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return ::renameat(fromDir, from, toDir, to) == 0 ? 0 : errno;
}

int renameNoReplace(const QByteArray& dir, const QByteArray& from, const QByteArray& to)
{
    Fd dirFd = openDirectory(dir);
    if (!dirFd)
        return errno;
    // Both names are resolved in the same opened directory.
    return renameNoReplaceAt(dirFd.get(), from.constData(), dirFd.get(), to.constData());
}

QSet<QByteArray> readHiddenNames(int dirFd)
{
    // O_NOFOLLOW refuses a link named ".hidden", and O_NONBLOCK keeps the open from waiting on a
    // FIFO; the fstat then rejects anything not regular.
    Fd file(::openat(dirFd, ".hidden", O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file)
        return {};
    struct stat st;
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    constexpr qsizetype kLimit = 1 << 20;
    QByteArray text;
    char buffer[8192];
    while (text.size() < kLimit) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        // An interrupted read is retried; end of file or another error stops, and whatever was
        // read is still parsed.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(buffer, got);
    }
    return parseHiddenNames(text);
}

QSet<QByteArray> parseHiddenNames(const QByteArray& text)
{
    QSet<QByteArray> names;
    // "a\r\nb\n" gives {"a", "b"}; the final empty line names nothing, duplicates collapse in the
    // set, and other whitespace stays part of the name.
    for (const QByteArray& line : text.split('\n')) {
        QByteArray name = line;
        if (name.endsWith('\r'))
            name.chop(1);
        if (!name.isEmpty())
            names.insert(name);
    }
    return names;
}

unsigned inodeFlagsAt(const QByteArray& dir, const QByteArray& name)
{
    AtTarget target;
    // Every failure below returns 0, the same as a file with no flags set.
    if (!resolveAt(dir, name, target))
        return 0;
    struct stat st;
    if (::fstatat(target.fd, target.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return 0;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        return 0;
    // O_NONBLOCK and O_NOFOLLOW guard against the entry having been swapped
    // for a FIFO or a link since the stat.
    Fd file(::openat(target.fd, target.name.constData(),
                     O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
    if (!file)
        return 0;
    struct stat opened;
    // The type is checked again on the opened descriptor, so the ioctl only runs on a regular file
    // or directory.
    if (::fstat(file.get(), &opened) != 0 || (!S_ISREG(opened.st_mode) && !S_ISDIR(opened.st_mode)))
        return 0;
    int flags = 0;
    if (::ioctl(file.get(), FS_IOC_GETFLAGS, &flags) != 0)
        return 0;
    return unsigned(flags);
}

}  // namespace platform::posix
