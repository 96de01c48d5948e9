#include "platform/fileops/FileOperationCopyIo_p.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <unistd.h>

namespace platform::fileops {

namespace {

using posix::Fd;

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
// program of theirs is not what they asked for. A move keeps them with the
// owner (as mv does), where the owner could be kept.
mode_t copiedMode(const struct stat& st) { return copiedModeOf(st, false); }

// Owner (a move only), extended attributes, mode and times, in that order:
// a change of owner clears the set-id bits, so the mode comes after it.
int copyMetadata(int in, int out, const struct stat& st, mode_t createdWith, bool keepOwner)
{
    const bool ownerKept = keepOwner && copyOwner(out, st);
    copyExtendedAttributes(in, out, keepOwner);
    // The file was created with the wanted mode; only a umask that took
    // bits away, or a kept owner, needs a second call.
    const mode_t mode = copiedModeOf(st, ownerKept);
    if ((ownerKept || (createdWith & ~processUmask()) != mode) && ::fchmod(out, mode) != 0)
        return errno;
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (::futimens(out, times) != 0)
        return errno;
    return 0;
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

// Puts the finished object `temp` under `name` (replacing only with
// consent) and removes `temp` when that fails.
int installTemporary(int destDir, const QByteArray& temp, const QByteArray& name, bool replace,
                     std::vector<RemoveFailure>* leftovers)
{
    const int error = replace ? renameReplacing(destDir, temp.constData(), destDir, name.constData(), leftovers)
                              : renameNoReplace(destDir, temp.constData(), destDir, name.constData());
    if (error)
        ::unlinkat(destDir, temp.constData(), 0);
    return error;
}

// The unnamed-file route: the data never has a name until it is complete.
int copyThroughTmpfile(int in, const struct stat& st, int destDir, const QByteArray& name, bool replace,
                       qint64 blockSize, const BlockProgress& progress, bool* unsupported,
                       std::vector<RemoveFailure>* leftovers, bool keepOwner)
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
    if (const int error = copyFileData(in, out.get(), st, blockSize, progress))
        return error;
    if (const int error = copyMetadata(in, out.get(), st, copiedMode(st), keepOwner))
        return error;
    if (!replace)
        return linkUnnamed(out.get(), destDir, name.constData(), unsupported);
    // Replacing: give it a hidden name first, then swap it in atomically.
    // Held before it has that name: a clean-up never takes it meanwhile.
    if (const int error = holdPart(out.get(), true))
        return error;
    const QByteArray temp = temporaryName(destDir);
    if (const int error = linkUnnamed(out.get(), destDir, temp.constData(), unsupported))
        return error;
    if (*unsupported)
        return 0;
    return installTemporary(destDir, temp, name, true, leftovers);
}

int copyThroughNamedTemp(int in, const struct stat& st, int destDir, const QByteArray& name, bool replace,
                         qint64 blockSize, const BlockProgress& progress, std::vector<RemoveFailure>* leftovers,
                         bool keepOwner)
{
    QByteArray temp;
    Fd out;
    if (const int error = openHeldFile(destDir, 0600, temp, out))
        return error;
    // The lock stays with this second descriptor of the same open file
    // until the file has its final name; the first is closed to learn of a
    // late write error.
    const Fd held(::dup(out.get()));
    int error = held ? copyFileData(in, out.get(), st, blockSize, progress) : errno;
    if (!error)
        error = copyMetadata(in, out.get(), st, 0600, keepOwner);
    if (!error && ::close(out.release()) != 0)
        error = errno;
    if (error) {
        ::unlinkat(destDir, temp.constData(), 0);
        return error;
    }
    return installTemporary(destDir, temp, name, replace, leftovers);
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

int copyRegularFile(int srcDir, const char* srcName, int destDir, const QByteArray& name, bool replace,
                    qint64 blockSize, const BlockProgress& progress, std::vector<RemoveFailure>* leftovers,
                    bool keepOwner)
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
    if (const int error =
            copyThroughTmpfile(in.get(), st, destDir, name, replace, blockSize, progress, &unsupported, leftovers,
                               keepOwner))
        return error;
    if (!unsupported)
        return 0;
    if (::lseek(in.get(), 0, SEEK_SET) != 0)
        return errno;
    return copyThroughNamedTemp(in.get(), st, destDir, name, replace, blockSize, progress, leftovers, keepOwner);
}

int copyRegularFileDirect(int srcDir, const char* srcName, int destDir, const char* name, qint64 blockSize,
                          const BlockProgress& progress, bool keepOwner)
{
    Fd in;
    struct stat st;
    if (const int error = openSource(srcDir, srcName, in, st))
        return error;
    Fd out(::openat(destDir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, copiedMode(st)));
    if (!out)
        return errno;
    int error = copyFileData(in.get(), out.get(), st, blockSize, progress);
    if (!error)
        error = copyMetadata(in.get(), out.get(), st, copiedMode(st), keepOwner);
    if (!error && ::close(out.release()) != 0)
        error = errno;
    if (error)
        ::unlinkat(destDir, name, 0);
    return error;
}

int copySymlink(int srcDir, const char* srcName, const struct stat& source, int destDir, const QByteArray& name,
                bool replace, std::vector<RemoveFailure>* leftovers, bool keepOwner)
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
    // The link's own times, as cp -a keeps them; best effort, like a
    // folder's (a file system without link times still has the link).
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    ::utimensat(destDir, temp.constData(), times, AT_SYMLINK_NOFOLLOW);
    if (keepOwner)
        ::fchownat(destDir, temp.constData(), source.st_uid, source.st_gid, AT_SYMLINK_NOFOLLOW);
    return installTemporary(destDir, temp, name, replace, leftovers);
}

int linkToCopy(const QByteArray& firstCopy, int destDir, const QByteArray& name, bool replace,
               std::vector<RemoveFailure>* leftovers)
{
    const AtPath first(firstCopy);
    if (first.error())
        return first.error();
    if (!replace)
        return ::linkat(first.dir(), first.name(), destDir, name.constData(), 0) == 0 ? 0 : errno;
    // Held while it has its temporary name (where it can be opened to be
    // held): a clean-up never takes it.
    const Fd held(::openat(first.dir(), first.name(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (held)
        holdPart(held.get(), false);
    const QByteArray temp = temporaryName(destDir);
    if (::linkat(first.dir(), first.name(), destDir, temp.constData(), 0) != 0)
        return errno;
    const int error = installTemporary(destDir, temp, name, true, leftovers);
    // A rename onto another link of the same file changes nothing and
    // leaves the temporary name: it goes.
    if (!error)
        ::unlinkat(destDir, temp.constData(), 0);
    return error;
}

}  // namespace platform::fileops
