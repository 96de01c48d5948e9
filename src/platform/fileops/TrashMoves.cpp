// Into the trash and back out. An object goes to the trash of its own
// volume, so either way it is a rename, never a copy. Every call is made
// relative to a folder descriptor where a path may be long, so objects
// deeper than PATH_MAX are trashed and restored like any other.
#include "platform/fileops/Trash.h"
#include "platform/fileops/Trash_p.h"

#include "platform/fileops/FileOperationEngineIo_p.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/posix/PosixPath.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Room for ".trashinfo" and a ".NNN" counter within NAME_MAX.
constexpr qsizetype kMaxTrashName = 255 - 10 - 8;
// Names tried for one object before giving up ("name", "name.2", ...).
constexpr int kMaxTrashNameTries = 10000;

// How the original path is written in the info file: absolute in the home
// trash, relative to the volume's top folder elsewhere.
QByteArray storedPathOf(const QByteArray& path, const trash::Target& target)
{
    if (target.topDir.isEmpty())
        return path;
    if (target.topDir == "/")
        return path.mid(1);
    return path.mid(target.topDir.size() + 1);
}

// Writes the whole info file, created with O_EXCL so that it reserves its
// name. EEXIST when the name is taken; nothing left behind on failure.
int writeInfoFile(const QByteArray& infoPath, const QByteArray& text)
{
    const int fd = ::open(infoPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    const bool written = ::write(fd, text.constData(), std::size_t(text.size())) == text.size();
    const bool closed = ::close(fd) == 0;
    if (written && closed)
        return 0;
    ::unlink(infoPath.constData());
    return EIO;
}

// Opens `folder`, making it and any missing folder above it (as mkdir -p:
// existing folders are entered also through links, as the path named them
// when the object was trashed). Works beyond PATH_MAX: each folder is made
// and opened relative to its parent's descriptor.
posix::Fd openMakingFolders(const QByteArray& folder, int& error)
{
    posix::Fd fd = fileops::openFolder(folder);
    error = fd ? 0 : errno;
    if (fd || error != ENOENT || folder == "/")
        return fd;
    posix::Fd parent = openMakingFolders(posix::parentPath(folder), error);
    if (!parent)
        return {};
    const QByteArray name = posix::lastComponent(folder);
    if (::mkdirat(parent.get(), name.constData(), 0777) != 0 && errno != EEXIST) {
        error = errno;
        return {};
    }
    fd = posix::Fd(::openat(parent.get(), name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    error = fd ? 0 : errno;
    return fd;
}

}  // namespace

int moveToTrash(const QByteArray& path, QByteArray* entryPath, QString* message)
{
    struct stat st;
    if (const int error = fileops::lstatPath(path, st))
        return error;
    trash::Target target;
    if (const int error = trash::targetFor(path, st, target, message))
        return error;
    if (fileops::isSameOrInside(target.trashDir, path))
        return EINVAL;  // the trash itself, or a folder holding it

    QByteArray base = posix::lastComponent(path);
    if (base.size() > kMaxTrashName)
        base.truncate(kMaxTrashName);
    const QByteArray info = trash::composeInfo(storedPathOf(path, target), QDateTime::currentDateTime());

    // The info file is made first: it reserves the name.
    for (int n = 1; n < kMaxTrashNameTries; ++n) {
        const QByteArray name = n == 1 ? base : base + "." + QByteArray::number(n);
        const QByteArray infoPath = target.trashDir + "/info/" + name + ".trashinfo";
        const int infoError = writeInfoFile(infoPath, info);
        if (infoError == EEXIST)
            continue;
        if (infoError)
            return infoError;
        const QByteArray entry = target.trashDir + "/files/" + name;
        const int error = fileops::renameNoReplace(path, entry);
        if (error) {
            ::unlink(infoPath.constData());
            if (error == EEXIST)
                continue;  // a stray entry without info: take the next name
            return error;
        }
        if (entryPath)
            *entryPath = entry;
        return 0;
    }
    return EEXIST;
}

int restoreFromTrash(const QByteArray& entryPath)
{
    if (trashDirOfEntry(entryPath).isEmpty())
        return EINVAL;
    const TrashEntryInfo info = readTrashInfo(entryPath);
    if (info.originalPath.isEmpty())
        return ENOENT;
    const QByteArray original = encodeFileName(info.originalPath);
    const QByteArray name = posix::lastComponent(original);
    if (name.isEmpty() || name == "/" || name == "." || name == "..")
        return EINVAL;
    int error = 0;
    const posix::Fd parent = openMakingFolders(posix::parentPath(original), error);
    if (!parent)
        return error;
    const fileops::AtPath entry(entryPath);
    if (entry.error())
        return entry.error();
    if ((error = fileops::renameNoReplace(entry.dir(), entry.name(), parent.get(), name.constData())))
        return error;
    ::unlink(trashInfoPathOf(entryPath).constData());
    return 0;
}

}  // namespace platform
