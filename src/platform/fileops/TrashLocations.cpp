// Which trash folders there are, and which one an object goes to
// (docs/platform.md "Trash").
#include "platform/fileops/Trash.h"
#include "platform/fileops/Trash_p.h"

#include "platform/fileops/FileOperationEngineIo_p.h"
#include "platform/namespace/Namespace.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/posix/PosixPath.h"

#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QByteArray dataHomeDir()
{
    return encodeFileName(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QByteArray uidName()
{
    return QByteArray::number(qulonglong(::getuid()));
}

bool isRealDirectory(const QByteArray& path, struct stat* out = nullptr)
{
    struct stat st;
    if (posix::statPath(path, st, false) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if (out)
        *out = st;
    return true;
}

// A trash folder that may exist already. A link in its place is refused:
// on a shared volume someone else could have put it there.
int makeTrashPart(const QByteArray& path)
{
    if (::mkdir(path.constData(), 0700) == 0)
        return 0;
    if (errno != EEXIST)
        return errno;
    return isRealDirectory(path) ? 0 : ENOTDIR;
}

int makeTrashFolder(const QByteArray& trashDir)
{
    for (const QByteArray& path : {trashDir, trashDir + "/files", trashDir + "/info"})
        if (const int error = makeTrashPart(path))
            return error;
    return 0;
}

// $XDG_DATA_HOME with whatever is missing above it, made 0700 as the XDG
// base directory rules ask. Links on the way are followed: ~/.local may
// well be one.
int makeDataHome(const QByteArray& dataHome)
{
    struct stat st;
    int error = posix::statPath(dataHome, st, true);
    if (error == 0)
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (error != ENOENT || dataHome == "/")
        return error;
    if ((error = makeDataHome(posix::parentPath(dataHome))))
        return error;
    if (::mkdir(dataHome.constData(), 0700) != 0 && errno != EEXIST)
        return errno;
    if ((error = posix::statPath(dataHome, st, true)))
        return error;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// The device of the home trash's volume. The home trash is made when first
// needed, so while $XDG_DATA_HOME does not exist its volume is that of its
// nearest existing ancestor, where it will be made.
int homeTrashDevice(const QByteArray& dataHome, dev_t& device)
{
    if (!dataHome.startsWith('/'))
        return ENOENT;
    for (QByteArray path = dataHome;; path = posix::parentPath(path)) {
        struct stat st;
        const int error = posix::statPath(path, st, true);
        if (error == 0) {
            device = st.st_dev;
            return 0;
        }
        if (error != ENOENT || path == "/")
            return error;
    }
}

// The mount point holding `path`: its highest ancestor on `device`. The
// ancestors are stated by walking, so a path of any length has its top.
QByteArray topDirOf(const QByteArray& path, dev_t device)
{
    QByteArray top = posix::parentPath(path);
    while (top != "/") {
        const QByteArray up = posix::parentPath(top);
        struct stat st;
        if (posix::statPath(up, st, true) != 0 || st.st_dev != device)
            break;
        top = up;
    }
    return top;
}

bool isSlowPath(const QByteArray& path)
{
    return !MountTable::slowVolumeOf(decodeFileName(path)).isEmpty();
}

// The trash folders of the top folder `top` that exist (a shared .Trash
// only when it is a real sticky folder), leaving out the home trash.
void appendTrashFoldersOf(const QByteArray& top, const QByteArray& home, QList<TrashFolderLocation>& locations)
{
    const QByteArray uid = uidName();
    struct stat st;
    const QByteArray shared = posix::joinPath(top, ".Trash");
    if (isRealDirectory(shared, &st) && (st.st_mode & S_ISVTX)) {
        const QByteArray own = shared + "/" + uid;
        if (own != home && isRealDirectory(own + "/files"))
            locations.append({own, top});
    }
    const QByteArray single = posix::joinPath(top, ".Trash-" + uid);
    if (single != home && isRealDirectory(single + "/files"))
        locations.append({single, top});
}

}  // namespace

QList<TrashFolderLocation> trashLocations()
{
    QList<TrashFolderLocation> locations;
    const QByteArray home = trash::homeTrashDir();
    // Looking into a slow volume may wait as long as its server does: the
    // trash of one volume never waits on another. Slow volumes are read on
    // their own threads (slowTrashVolumes, SlowVolumeTrash), by the same
    // test as every other folder of the program.
    if (!isSlowPath(home) && isRealDirectory(home + "/files"))
        locations.append({home, volumeRootOf(home)});
    for (const Mount& mount : computerVolumes()) {
        const QByteArray top = encodeFileName(mount.mountPoint);
        if (!isSlowPath(top))
            appendTrashFoldersOf(top, home, locations);
    }
    return locations;
}

QList<SlowTrashVolume> slowTrashVolumes()
{
    QList<SlowTrashVolume> volumes;
    const auto add = [&volumes](const QString& volume, const TrashFolderLocation& location) {
        auto it = std::find_if(volumes.begin(), volumes.end(), [&](const SlowTrashVolume& v) { return v.volume == volume; });
        if (it == volumes.end())
            it = volumes.insert(volumes.end(), SlowTrashVolume{volume, {}, {}});
        if (!location.trashDir.isEmpty())
            it->homeTrash = location;
        else if (!it->topDirs.contains(location.topDir))
            it->topDirs.append(location.topDir);
    };
    const QByteArray home = trash::homeTrashDir();
    if (const QString volume = MountTable::slowVolumeOf(decodeFileName(home)); !volume.isEmpty())
        add(volume, {home, volumeRootOf(home)});
    for (const QString& named : MountTable::namedSlowVolumes())
        add(named, {{}, encodeFileName(named)});
    for (const Mount& mount : computerVolumes()) {
        // A mount inside a folder named slow is read on that folder's threads.
        const QString volume = MountTable::slowVolumeOf(mount.mountPoint);
        if (!volume.isEmpty())
            add(volume, {{}, encodeFileName(mount.mountPoint)});
    }
    return volumes;
}

QList<TrashFolderCandidate> trashFolderCandidates(const SlowTrashVolume& volume)
{
    QList<TrashFolderCandidate> candidates;
    const QByteArray home = trash::homeTrashDir();
    if (!volume.homeTrash.trashDir.isEmpty())
        candidates.append({volume.homeTrash, {}});
    const QByteArray uid = uidName();
    for (const QByteArray& top : volume.topDirs) {
        const QByteArray shared = posix::joinPath(top, ".Trash");
        for (const TrashFolderCandidate& candidate :
             {TrashFolderCandidate{{shared + "/" + uid, top}, shared},
              TrashFolderCandidate{{posix::joinPath(top, ".Trash-" + uid), top}, {}}})
            if (candidate.location.trashDir != home)
                candidates.append(candidate);
    }
    return candidates;
}

QByteArray trashDirOfEntry(const QByteArray& entryPath)
{
    const QByteArray files = posix::parentPath(entryPath);
    if (posix::lastComponent(files) != "files")
        return {};
    return posix::parentPath(files);
}

namespace trash {

QByteArray homeTrashDir()
{
    return dataHomeDir() + "/Trash";
}

QByteArray topDirOfTrash(const QByteArray& trashDir)
{
    if (trashDir == homeTrashDir())
        return volumeRootOf(trashDir);
    if (posix::lastComponent(posix::parentPath(trashDir)) == ".Trash")
        return posix::parentPath(posix::parentPath(trashDir));
    return posix::parentPath(trashDir);
}

int targetFor(const QByteArray& path, const struct stat& st, Target& target, QString* message)
{
    const QByteArray dataHome = dataHomeDir();
    dev_t homeDevice = 0;
    if (homeTrashDevice(dataHome, homeDevice) == 0 && homeDevice == st.st_dev) {
        target = {dataHome + "/Trash", {}};
        int error = makeDataHome(dataHome);
        if (!error)
            error = makeTrashFolder(target.trashDir);
        if (error && message)
            *message = QStringLiteral("The trash folder \"%1\" cannot be made (%2).")
                           .arg(decodeFileName(target.trashDir), fileops::errorText(error));
        return error;
    }
    const QByteArray top = topDirOf(path, st.st_dev);
    const QByteArray uid = uidName();
    const QByteArray shared = posix::joinPath(top, ".Trash");
    struct stat sharedStat;
    // The shared .Trash is used only when it is a real sticky folder, as
    // the freedesktop rules ask; anything else could be a trap.
    if (fileops::lstatPath(shared, sharedStat) == 0 && S_ISDIR(sharedStat.st_mode) && (sharedStat.st_mode & S_ISVTX)) {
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

}  // namespace trash

}  // namespace platform
