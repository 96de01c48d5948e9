// The writing side of the freedesktop trash (the reading side is
// TrashStore): an object goes to the trash of its own volume, so trashing
// is always a rename and never a copy.
#include "platform/fileops/FileOperationEngine.h"

#include "platform/fileops/FileOperationEngineIo_p.h"
#include "platform/fileops/TrashStore.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/posix/PosixPath.h"

#include <QDateTime>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Room for ".trashinfo" and a ".NNN" counter within NAME_MAX.
constexpr qsizetype kMaxTrashName = 255 - 10 - 8;

int makeFolder(const QByteArray& path, mode_t mode)
{
    if (::mkdir(path.constData(), mode) == 0)
        return 0;
    if (errno != EEXIST)
        return errno;
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

int makeTrashFolder(const QByteArray& trashDir)
{
    for (const QByteArray& path : {trashDir, trashDir + "/files", trashDir + "/info"})
        if (const int error = makeFolder(path, 0700))
            return error;
    return 0;
}

// The mount point holding `path`: the highest ancestor on the same device.
QByteArray topDirOf(const QByteArray& path, dev_t device)
{
    QByteArray top = posix::parentPath(path);
    while (top != "/") {
        const QByteArray up = posix::parentPath(top);
        struct stat st;
        if (::stat(up.constData(), &st) != 0 || st.st_dev != device)
            break;
        top = up;
    }
    return top;
}

struct TrashTarget {
    QByteArray trashDir;
    QByteArray topDir;  // empty for the home trash: its paths are absolute
};

int trashFor(const QByteArray& path, const struct stat& st, TrashTarget& target, QString* message)
{
    const QByteArray dataHome = encodeFileName(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    struct stat homeStat;
    if (::stat(dataHome.constData(), &homeStat) == 0 && homeStat.st_dev == st.st_dev) {
        target = {dataHome + "/Trash", {}};
        return makeTrashFolder(target.trashDir);
    }
    const QByteArray top = topDirOf(path, st.st_dev);
    const QByteArray uid = QByteArray::number(qulonglong(::getuid()));
    const QByteArray shared = posix::joinPath(top, ".Trash");
    struct stat sharedStat;
    // The shared .Trash is used only when it is a real sticky folder, as
    // the freedesktop rules ask; anything else could be a trap.
    if (::lstat(shared.constData(), &sharedStat) == 0 && S_ISDIR(sharedStat.st_mode) && (sharedStat.st_mode & S_ISVTX)) {
        target = {shared + "/" + uid, top};
        if (makeTrashFolder(target.trashDir) == 0)
            return 0;
    }
    target = {posix::joinPath(top, ".Trash-" + uid), top};
    const int error = makeTrashFolder(target.trashDir);
    if (error && message)
        *message = QStringLiteral("The volume of \"%1\" has no usable trash (%2).")
                       .arg(decodeFileName(path), fileops::errorText(error));
    return error;
}

}  // namespace

int moveToTrash(const QByteArray& path, QByteArray* entryPath, QString* message)
{
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return errno;
    TrashTarget trash;
    if (const int error = trashFor(path, st, trash, message))
        return error;
    if (fileops::isSameOrInside(trash.trashDir, path))
        return EINVAL;  // the trash itself, or a folder holding it

    QByteArray base = posix::lastComponent(path);
    if (base.size() > kMaxTrashName)
        base.truncate(kMaxTrashName);
    QByteArray stored = path;
    if (!trash.topDir.isEmpty() && trash.topDir != "/")
        stored = path.mid(trash.topDir.size() + 1);
    else if (!trash.topDir.isEmpty())
        stored = path.mid(1);
    const QByteArray info = "[Trash Info]\nPath=" + stored.toPercentEncoding("/")
                            + "\nDeletionDate=" + QDateTime::currentDateTime().toString(Qt::ISODate).toLatin1() + "\n";

    // The info file is made first with O_EXCL: it reserves the name.
    for (int n = 1; n < 10000; ++n) {
        const QByteArray name = n == 1 ? base : base + "." + QByteArray::number(n);
        const QByteArray infoPath = trash.trashDir + "/info/" + name + ".trashinfo";
        const int fd = ::open(infoPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        const bool written = ::write(fd, info.constData(), std::size_t(info.size())) == info.size();
        const bool closed = ::close(fd) == 0;
        if (!written || !closed) {
            ::unlink(infoPath.constData());
            return EIO;
        }
        const QByteArray entry = trash.trashDir + "/files/" + name;
        const int error = fileops::renameNoReplace(path, entry);
        if (error == EEXIST) {
            ::unlink(infoPath.constData());
            continue;  // a stray entry without info: take the next name
        }
        if (error) {
            ::unlink(infoPath.constData());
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
    const QByteArray trashDir = trashDirOfEntry(entryPath);
    if (trashDir.isEmpty())
        return EINVAL;
    const TrashEntryInfo info = readTrashInfo(entryPath);
    if (info.originalPath.isEmpty())
        return ENOENT;
    const QByteArray original = encodeFileName(info.originalPath);
    QByteArray built;
    const QByteArray parent = posix::parentPath(original);
    for (const QByteArray& part : parent.split('/')) {
        if (part.isEmpty())
            continue;
        built += "/" + part;
        if (const int error = makeFolder(built, 0777))
            return error;
    }
    if (const int error = fileops::renameNoReplace(entryPath, original))
        return error;
    ::unlink((trashDir + "/info/" + posix::lastComponent(entryPath) + ".trashinfo").constData());
    return 0;
}

}  // namespace platform
