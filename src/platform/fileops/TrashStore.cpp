/*
 * Reads the freedesktop trash without writing to it. trashLocations finds the existing trash
 * folders: the home trash first, then each volume's shared sticky .Trash/UID and its .Trash-UID.
 * An entry path ".../files/NAME" leads to its trash folder (trashDirOfEntry) and to
 * ".../info/NAME.trashinfo". readTrashInfo reads that file and hands it to parseTrashInfo with the
 * folder that relative paths start from.
 */
#include "platform/fileops/TrashStore.h"

#include "platform/namespace/Namespace.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/posix/PosixPath.h"

#include <QStandardPaths>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Does not follow a link, so a link to a folder answers false; `out` is filled only when the
// answer is true.
bool isRealDirectory(const QByteArray& path, struct stat* out = nullptr)
{
    struct stat st;
    if (posix::statPath(path, st, false) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if (out)
        *out = st;
    return true;
}

QByteArray homeTrashDir()
{
    return encodeFileName(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) + "/Trash";
}

// Empty on any failure. O_NOFOLLOW refuses a link, O_NONBLOCK keeps a FIFO from blocking the open,
// and anything that is not a regular file or is over 64 KiB is refused; a short read keeps only
// the bytes that came.
QByteArray readSmallFile(const QByteArray& path)
{
    posix::Fd fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd)
        return {};
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 64 * 1024)
        return {};
    QByteArray text(qsizetype(st.st_size), Qt::Uninitialized);
    const ssize_t got = ::read(fd.get(), text.data(), std::size_t(text.size()));
    if (got < 0)
        return {};
    text.truncate(got);
    return text;
}

}  // namespace

QList<TrashFolderLocation> trashLocations()
{
    QList<TrashFolderLocation> locations;
    const QByteArray home = homeTrashDir();
    if (isRealDirectory(home + "/files"))
        locations.append({home, volumeRootOf(home)});
    const QByteArray uid = QByteArray::number(qulonglong(::getuid()));
    for (const Mount& mount : computerVolumes()) {
        const QByteArray top = encodeFileName(mount.mountPoint);
        struct stat st;
        const QByteArray shared = posix::joinPath(top, ".Trash");
        // The shared .Trash counts only with the sticky bit set; a trash folder equal to the home
        // trash is skipped so it is not listed twice.
        if (isRealDirectory(shared, &st) && (st.st_mode & S_ISVTX)) {
            const QByteArray own = shared + "/" + uid;
            if (own != home && isRealDirectory(own + "/files"))
                locations.append({own, top});
        }
        const QByteArray single = posix::joinPath(top, ".Trash-" + uid);
        if (single != home && isRealDirectory(single + "/files"))
            locations.append({single, top});
    }
    return locations;
}

// "/m/.Trash-1000/files/a" gives "/m/.Trash-1000"; "/m/x/a" gives empty.
QByteArray trashDirOfEntry(const QByteArray& entryPath)
{
    const QByteArray files = posix::parentPath(entryPath);
    if (posix::lastComponent(files) != "files")
        return {};
    return posix::parentPath(files);
}

TrashEntryInfo parseTrashInfo(const QByteArray& text, const QByteArray& topDir)
{
    TrashEntryInfo info;
    bool inSection = false;
    // Lines outside a "[Trash Info]" section are ignored, and a later Path= or DeletionDate=
    // replaces an earlier one.
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        if (line.startsWith('[')) {
            inSection = line == "[Trash Info]";
            continue;
        }
        if (!inSection)
            continue;
        if (line.startsWith("Path=")) {
            const QByteArray path = QByteArray::fromPercentEncoding(line.mid(5));
            if (path.isEmpty() || path.contains('\0'))
                continue;
            // A relative Path is joined to topDir: topDir "/m" and "Path=a%20b" give "/m/a b".
            info.originalPath = decodeFileName(path.startsWith('/') ? path : posix::joinPath(topDir, path));
        } else if (line.startsWith("DeletionDate=")) {
            info.deletionDate = QDateTime::fromString(QString::fromLatin1(line.mid(13)), Qt::ISODate);
        }
    }
    return info;
}

TrashEntryInfo readTrashInfo(const QByteArray& entryPath)
{
    const QByteArray trashDir = trashDirOfEntry(entryPath);
    if (trashDir.isEmpty())
        return {};
    // For "/m/.Trash/1000" the top is "/m", for "/m/.Trash-1000" also "/m", and for the home trash
    // it is the root of its volume.
    QByteArray top;
    if (trashDir == homeTrashDir())
        top = volumeRootOf(trashDir);
    else if (posix::lastComponent(posix::parentPath(trashDir)) == ".Trash")
        top = posix::parentPath(posix::parentPath(trashDir));
    else
        top = posix::parentPath(trashDir);
    const QByteArray infoPath = trashDir + "/info/" + posix::lastComponent(entryPath) + ".trashinfo";
    return parseTrashInfo(readSmallFile(infoPath), top);
}

}  // namespace platform
