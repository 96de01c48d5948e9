#include "app/RecordBounds.h"

#include "platform/namespace/ItemPayload.h"
#include "platform/posix/DirectoryReader.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/posix/PosixPath.h"
#include "shell/FolderLister.h"

#include <QDir>

#include <algorithm>
#include <dirent.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

using platform::decodeFileName;
using platform::encodeFileName;

FolderReach folderReach(const QString& folder, const QString& record)
{
    FolderReach reach;
    struct stat recordStat {};
    if (platform::posix::statPath(encodeFileName(record), recordStat, true) != 0) {
        reach.error = errno;
        return reach;
    }
    // realpath gives up beyond PATH_MAX: such a folder counts as outside.
    char* resolved = ::realpath(encodeFileName(folder).constData(), nullptr);
    if (!resolved) {
        reach.error = errno;
        return reach;
    }
    const QByteArray real(resolved);
    std::free(resolved);
    reach.target = decodeFileName(real);
    // Each ancestor of a real path is the directory it names: no link is
    // left on the way up.
    for (QByteArray step = real; !step.isEmpty();) {
        struct stat st {};
        if (platform::posix::statPath(step, st, false) == 0 && st.st_dev == recordStat.st_dev &&
            st.st_ino == recordStat.st_ino) {
            reach.inside = true;
            break;
        }
        if (step == "/")
            break;
        step = platform::posix::parentPath(step);
    }
    return reach;
}

QString slowVolumeOfReach(const QString& folder)
{
    const QString own = shell::FolderLister::SlowVolumeOf(folder);
    if (!own.isEmpty())
        return own;
    // On a local volume the link itself can be read at once; only where it
    // leads may be a server. A link whose target holds further links to a
    // slow volume is followed on this thread all the same.
    char text[PATH_MAX];
    const ssize_t size = ::readlink(encodeFileName(folder).constData(), text, sizeof text);
    if (size <= 0 || size >= ssize_t(sizeof text))
        return {};
    QString target = decodeFileName(text, size);
    if (!target.startsWith(QLatin1Char('/')))
        target = decodeFileName(platform::posix::parentPath(encodeFileName(folder))) + QLatin1Char('/') + target;
    return shell::FolderLister::SlowVolumeOf(QDir::cleanPath(target));
}

bool passesThroughLink(shell::PCItemIDList folder, int depth)
{
    const int count = shell::IDListCount(folder);
    for (int n = std::max(count - depth, 0) + 1; n <= count; ++n) {
        const shell::PItemIDList prefix = shell::IDListCloneFirst(folder, n);
        platform::FileItemView item;
        const bool read = platform::readFileItem(shell::IDListLast(shell::PCItemIDList(prefix)), item);
        shell::IDListFree(prefix);
        if (!read || (item.flags & platform::fileflag::Link) || item.dtype == DT_LNK)
            return true;
    }
    return false;
}

FolderIdentity identityOf(const QString& folder)
{
    FolderIdentity identity;
    struct stat st {};
    if (platform::posix::statPath(encodeFileName(folder), st, true) == 0 && S_ISDIR(st.st_mode)) {
        identity.device = st.st_dev;
        identity.inode = st.st_ino;
        identity.valid = true;
    }
    return identity;
}

QString findByIdentity(const QString& parent, const FolderIdentity& identity)
{
    if (!identity.valid)
        return {};
    platform::DirectoryReader reader(encodeFileName(parent));
    while (const platform::DirectoryEntry* entry = reader.next()) {
        // Not by the entry's own inode number: union file systems report
        // another one there than stat does.
        struct stat st {};
        if (::fstatat(reader.fd(), entry->name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) &&
            st.st_dev == identity.device && st.st_ino == identity.inode) {
            QString path = parent;
            if (!path.endsWith(QLatin1Char('/')))
                path += QLatin1Char('/');
            return path + decodeFileName(entry->nameBytes());
        }
    }
    return {};
}

}  // namespace app
