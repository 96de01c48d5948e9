#include "platform/fileops/FileOperationRemoveIo_p.h"

#include "platform/posix/DirectoryReader.h"

#include <cerrno>
#include <unistd.h>

namespace platform::fileops {

namespace {

using posix::Fd;

// Folder levels whose descriptors a removal holds at once; below them it
// goes by path (see removeDeep).
constexpr int kHeldLevels = 16;

struct Removal {
    std::vector<RemoveFailure>* failures;
    RemoveMode mode;
    int firstError = 0;

    int fail(const QByteArray& path, int error)
    {
        if (failures)
            failures->push_back({path, error});
        if (!firstError)
            firstError = error;
        return error;
    }
};

// The names in a folder, without "." and "..".
int listNames(DirectoryReader folder, std::vector<QByteArray>& names)
{
    if (!folder.isOpen())
        return folder.error();
    while (const DirectoryEntry* entry = folder.next())
        names.push_back(entry->nameBytes());
    return 0;
}

// Our own output: the owner gets read, write and search on a folder before
// its contents go. Fails (and the removal reports it) on a folder of
// someone else.
void makeOwnerWritable(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) == 0 && (st.st_mode & S_IRWXU) != S_IRWXU)
        ::fchmod(fd, (st.st_mode & 07777) | S_IRWXU);
}

// The first step for any object is to unlink it as a file. A folder
// answers EISDIR (EPERM on some systems) - or EACCES when its parent is
// locked, and its contents may still go (rm -r empties it too): so after
// any failure the object is opened as a folder, and only when it is none
// is the unlink's error its own.

// Opens `name` in `dirFd` as a folder to empty it. A folder our own output
// made unreadable gets its permissions back first. `error` is the errno to
// report when it cannot be emptied (the unlink's, for an object that is no
// folder).
Fd openToEmpty(int dirFd, const char* name, RemoveMode mode, int unlinkError, int& error)
{
    Fd sub(::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!sub && errno == EACCES && mode == RemoveMode::OwnOutput && ::fchmodat(dirFd, name, S_IRWXU, 0) == 0)
        sub = Fd(::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!sub) {
        // ENOTDIR (or ELOOP: a link): not a folder after all.
        error = errno == ENOTDIR || errno == ELOOP ? unlinkError : errno;
        return sub;
    }
    if (mode == RemoveMode::OwnOutput)
        makeOwnerWritable(sub.get());
    error = 0;
    return sub;
}

// Removes a tree holding no descriptor while it descends: every step opens
// what it needs by path (walked when long) and lets it go again, so a tree
// of any depth stays within the descriptor limit.
int removeDeep(const QByteArray& path, Removal& removal)
{
    std::vector<QByteArray> names;
    {
        const AtPath at(path);
        if (at.error())
            return removal.fail(path, at.error());
        if (::unlinkat(at.dir(), at.name(), 0) == 0)
            return 0;
        if (errno == ENOENT)
            return removal.fail(path, errno);
        int error = 0;
        Fd folder = openToEmpty(at.dir(), at.name(), removal.mode, errno, error);
        if (!folder)
            return removal.fail(path, error);
        if (const int listed = listNames(DirectoryReader(std::move(folder)), names))
            return removal.fail(path, listed);
    }
    int childError = 0;
    for (const QByteArray& child : names)
        if (const int error = removeDeep(posix::joinPath(path, child), removal); error && !childError)
            childError = error;
    if (childError)
        return childError;  // this folder stays because of what is inside it
    const AtPath at(path);
    if (at.error())
        return removal.fail(path, at.error());
    return ::unlinkat(at.dir(), at.name(), AT_REMOVEDIR) == 0 ? 0 : removal.fail(path, errno);
}

int removeAt(int dirFd, const char* name, const QByteArray& path, int level, Removal& removal)
{
    if (::unlinkat(dirFd, name, 0) == 0)
        return 0;
    if (errno == ENOENT)
        return removal.fail(path, errno);
    int error = 0;
    const Fd sub = openToEmpty(dirFd, name, removal.mode, errno, error);
    if (!sub)
        return removal.fail(path, error);
    std::vector<QByteArray> names;
    if (const int listed = listNames(DirectoryReader(Fd(::dup(sub.get()))), names))
        return removal.fail(path, listed);
    int childError = 0;
    for (const QByteArray& child : names) {
        const QByteArray childPath = posix::joinPath(path, child);
        const int childResult = level < kHeldLevels ? removeAt(sub.get(), child.constData(), childPath, level + 1, removal)
                                                    : removeDeep(childPath, removal);
        if (childResult && !childError)
            childError = childResult;
    }
    if (childError)
        return childError;  // this folder stays because of what is inside it
    return ::unlinkat(dirFd, name, AT_REMOVEDIR) == 0 ? 0 : removal.fail(path, errno);
}

}  // namespace

int removeTreeAt(int dir, const char* name, const QByteArray& shownPath, std::vector<RemoveFailure>* failures,
                 RemoveMode mode)
{
    Removal removal{failures, mode};
    removeAt(dir, name, shownPath, 1, removal);
    return removal.firstError;
}

int removeTree(const QByteArray& path, std::vector<RemoveFailure>* failures, RemoveMode mode)
{
    const AtPath at(path);
    if (at.error()) {
        if (failures)
            failures->push_back({path, at.error()});
        return at.error();
    }
    return removeTreeAt(at.dir(), at.name(), path, failures, mode);
}

int removeEmptyFolder(const QByteArray& path)
{
    const AtPath at(path);
    if (at.error())
        return at.error();
    return ::unlinkat(at.dir(), at.name(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

void removeStaleParts(int dir)
{
    std::vector<QByteArray> names;
    if (listNames(DirectoryReader(dir, "."), names) != 0)
        return;
    const uid_t me = ::geteuid();
    for (const QByteArray& name : names) {
        if (!name.startsWith(".vantrel-") || !isStalePart(dir, name.constData()))
            continue;
        struct stat st;
        if (::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != me)
            continue;
        removeTreeAt(dir, name.constData(), name, nullptr, RemoveMode::OwnOutput);
    }
}

}  // namespace platform::fileops
