/*
 * Puts one object in place of another. When neither is a folder it is a single renameat. Otherwise
 * the old object is first renamed aside within its own folder, then the new one is moved in with
 * renameNoReplace, and only then is the aside tree removed. That order lets a failed move put the
 * old object back. The path overload resolves both paths with AtPath and calls the descriptor
 * form.
 */
#include "platform/fileops/FileOperationReplaceIo_p.h"

#include <cerrno>
#include <cstdio>

namespace platform::fileops {

int renameReplacing(int fromDir, const char* from, int toDir, const char* to, std::vector<RemoveFailure>* leftovers)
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
    posix::Fd holder;
    int asideDir = toDir;
    if (slash >= 0) {
        // A slash at offset 0 means a name directly in the root folder.
        holder = posix::Fd(::openat(toDir, slash == 0 ? "/" : toPath.left(slash).constData(),
                                    O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!holder)
            return errno;
        asideDir = holder.get();
    }
    const QByteArray aside = asideName(asideDir);
    if (::renameat(toDir, to, asideDir, aside.constData()) != 0)
        return errno;
    if (const int error = renameNoReplace(fromDir, from, toDir, to)) {
        ::renameat(asideDir, aside.constData(), toDir, to);
        return error;
    }
    // The replaced object is the user's: removed as found, what stays is
    // named beside the new one.
    const QByteArray shownAside = slash >= 0 ? toPath.left(slash + 1) + aside : aside;
    // Removal failures only fill leftovers; the rename still answers 0.
    removeTreeAt(asideDir, aside.constData(), shownAside, leftovers, RemoveMode::AsFound);
    return 0;
}

int renameReplacing(const QByteArray& from, const QByteArray& to, std::vector<RemoveFailure>* leftovers)
{
    const AtPath a(from), b(to);
    if (a.error() || b.error())
        return a.error() ? a.error() : b.error();
    return renameReplacing(a.dir(), a.name(), b.dir(), b.name(), leftovers);
}

}  // namespace platform::fileops
