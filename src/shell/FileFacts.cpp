/*
 * Answers questions about paths through stat and statvfs calls on their encoded bytes, and makes
 * missing folders. Each path is converted once by nativeWithoutTrailingSlash. Every call that
 * touches the file system sits between Wow64RedirectionOff and Wow64RedirectionRestore with the
 * token it got. ForceFolders climbs to the first existing ancestor and creates folders on the way
 * back down.
 */
#include "shell/FileFacts.h"

#include "platform/posix/FileNameCodec.h"
#include "platform/posix/MountTable.h"
#include "platform/posix/PosixPath.h"
#include "shell/FolderLister.h"
#include "shell/PathShape.h"
#include "shell/ShellBrowserError.h"
#include "shell/Wow64Redirection.h"

#include <QDir>

#include <cerrno>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace shell {

namespace {

QByteArray nativeWithoutTrailingSlash(const QString& path)
{
    QByteArray native = platform::encodeFileName(path);
    // A lone "/" is kept: "/tmp//" becomes "/tmp", while "/" stays as it is.
    while (native.size() > 1 && native.endsWith('/'))
        native.chop(1);
    return native;
}

bool isFolder(const QByteArray& native)
{
    struct stat st {};
    return platform::posix::statPath(native, st, true) == 0 && S_ISDIR(st.st_mode);
}

// mkdir that also works below PATH_MAX-long parents: the parent is opened by
// walking it and the folder made relative to it.
bool makeFolder(const QByteArray& native)
{
    if (::mkdir(native.constData(), 0777) == 0)
        return true;
    // Only a too-long name is retried through the parent. Any other error, an existing entry
    // included, counts as failure here and is sorted out by the caller.
    if (errno != ENAMETOOLONG)
        return false;
    platform::posix::Fd parent = platform::posix::openDirectory(platform::posix::parentPath(native));
    return parent && ::mkdirat(parent.get(), platform::posix::lastComponent(native).constData(), 0777) == 0;
}

bool forceNative(const QByteArray& native, int depth)
{
    // Every level is one component: a path cannot be deeper than its length.
    if (native.isEmpty() || depth > native.size())
        return false;
    if (native == "/" || isFolder(native))
        return true;
    const QByteArray parent = platform::posix::parentPath(native);
    // An empty parent, or one equal to the path, ends the climb. Otherwise every missing ancestor
    // is made before this folder, and a failure above stops the whole chain.
    if (!parent.isEmpty() && parent != native && !forceNative(parent, depth + 1))
        return false;
    return makeFolder(native) || isFolder(native);  // another process may have made it meanwhile
}

}  // namespace

qint64 FindDataSize(const platform::FindData& findData) { return findData.size; }

std::uint32_t FileAttributesOf(const platform::FindData& findData)
{
    std::uint32_t attributes = 0;
    if (findData.isFolder)
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (findData.isLink)
        attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    if (findData.name.startsWith(u'.'))
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    // A mode of 0 is taken as unknown and sets no read-only bit. Mode 0444 gives read-only, while
    // 0644 does not.
    if (findData.mode && !(findData.mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        attributes |= FILE_ATTRIBUTE_READONLY;
    // With no bit set the result is FILE_ATTRIBUTE_NORMAL, so the attributes are never 0.
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

qint64 FileSizeOf(const QString& path)
{
    if (path.isEmpty())
        return -1;
    const QByteArray native = nativeWithoutTrailingSlash(path);
    const bool token = Wow64RedirectionOff();
    struct stat st {};
    qint64 size = -1;
    // The first stat follows links. Only when it fails does the second, on the entry itself, tell
    // a dangling link apart from nothing at all.
    if (platform::posix::statPath(native, st, true) == 0)
        size = S_ISREG(st.st_mode) ? qint64(st.st_size) : 0;
    else if (platform::posix::statPath(native, st, false) == 0)
        size = 0;  // a link whose target is gone
    Wow64RedirectionRestore(token);
    return size;
}

bool isDirectory(const QString& path, bool listedAsFolder)
{
    if (path.isEmpty())
        return false;
    // A slow volume is not stat'ed here: the caller's listing stands as the answer.
    if (FolderLister::IsSlow(path))
        return listedAsFolder;
    return isFolder(nativeWithoutTrailingSlash(path));
}

bool DriveReady(const QString& path)
{
    const QString root = platform::MountTable::current()->volumeOf(path);
    if (root.isEmpty())
        return false;
    struct statvfs info {};
    return ::statvfs(platform::encodeFileName(root).constData(), &info) == 0;
}

bool PathExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    if (IsDriveRoot(path))
        return DriveReady(path);
    const bool token = Wow64RedirectionOff();
    struct stat st {};
    const bool found = platform::posix::statPath(nativeWithoutTrailingSlash(path), st, false) == 0;
    Wow64RedirectionRestore(token);
    return found;
}

bool ForceFolders(const QString& path)
{
    if (path.isEmpty())
        throw EShellBrowserError(QString());
    const bool token = Wow64RedirectionOff();
    const bool made = forceNative(nativeWithoutTrailingSlash(path), 0);
    Wow64RedirectionRestore(token);
    return made;
}

bool RunningUnderWow64() { return false; }

QString WindowsDirectory() { return QStringLiteral("/usr"); }

QString TempDirectory()
{
    const QString temp = QDir::tempPath();
    return temp.endsWith(u'/') ? temp : temp + u'/';
}

}  // namespace shell
