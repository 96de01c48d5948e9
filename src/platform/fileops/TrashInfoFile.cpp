// The .trashinfo file: "[Trash Info]", Path= (percent-encoded bytes,
// absolute or relative to the trash's top folder) and DeletionDate= (local
// time, ISO 8601), as the freedesktop trash rules write them.
#include "platform/fileops/Trash.h"
#include "platform/fileops/Trash_p.h"

#include "platform/posix/FileNameCodec.h"
#include "platform/posix/PosixPath.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Info files are a few lines; anything bigger is not one.
constexpr off_t kMaxInfoSize = 64 * 1024;

QByteArray readSmallFile(const QByteArray& path)
{
    posix::Fd fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd)
        return {};
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxInfoSize)
        return {};
    QByteArray text(qsizetype(st.st_size), Qt::Uninitialized);
    const ssize_t got = ::read(fd.get(), text.data(), std::size_t(text.size()));
    if (got < 0)
        return {};
    text.truncate(got);
    return text;
}

// A "." or ".." part: no writer of a trash puts one in a path, and a
// relative path with ".." would lead a restore out of the trash's volume
// (anyone who can write to a stick can write its trash's info files).
bool hasDotComponent(const QByteArray& path)
{
    for (const QByteArray& part : path.split('/'))
        if (part == "." || part == "..")
            return true;
    return false;
}

}  // namespace

QByteArray trashInfoPathOf(const QByteArray& entryPath)
{
    const QByteArray trashDir = trashDirOfEntry(entryPath);
    if (trashDir.isEmpty())
        return {};
    return trashDir + "/info/" + posix::lastComponent(entryPath) + ".trashinfo";
}

TrashEntryInfo parseTrashInfo(const QByteArray& text, const QByteArray& topDir)
{
    TrashEntryInfo info;
    bool inSection = false;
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
            if (path.isEmpty() || path.contains('\0') || hasDotComponent(path))
                continue;
            info.originalPath = decodeFileName(path.startsWith('/') ? path : posix::joinPath(topDir, path));
        } else if (line.startsWith("DeletionDate=")) {
            info.deletionDate = QDateTime::fromString(QString::fromLatin1(line.mid(13)), Qt::ISODate);
        }
    }
    return info;
}

TrashEntryInfo readTrashInfo(const QByteArray& entryPath)
{
    const QByteArray infoPath = trashInfoPathOf(entryPath);
    if (infoPath.isEmpty())
        return {};
    return parseTrashInfo(readSmallFile(infoPath), trash::topDirOfTrash(trashDirOfEntry(entryPath)));
}

int forgetTrashEntry(const QByteArray& entryPath)
{
    const QByteArray infoPath = trashInfoPathOf(entryPath);
    if (infoPath.isEmpty())
        return EINVAL;
    struct stat st;
    if (posix::statPath(entryPath, st, false) != ENOENT)
        return EEXIST;  // the entry is still there: its info stays with it
    return ::unlink(infoPath.constData()) == 0 ? 0 : errno;
}

namespace trash {

QByteArray composeInfo(const QByteArray& storedPath, const QDateTime& deletionDate)
{
    return "[Trash Info]\nPath=" + storedPath.toPercentEncoding("/")
           + "\nDeletionDate=" + deletionDate.toString(Qt::ISODate).toLatin1() + "\n";
}

}  // namespace trash

}  // namespace platform
