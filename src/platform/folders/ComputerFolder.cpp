/*
 * Implements MountListFolder, which lists mounts: volumes for Computer or network mounts for
 * Network, as chosen by m_childKind. Each child item carries a mount point as raw path bytes, read
 * back with readPathItem; an item of another kind reads as empty and is rejected. Binding a child
 * builds a FileSystemFolder at its mount point, whose absolute list is this folder's kind item
 * followed by the child's first item, and deeper items are passed on to it. Names, types, icons,
 * attributes and sizes come from the mount table, the path text and statvfs. Slow volumes are
 * answered from the mount table rather than by touching the mount.
 */
#include "platform/folders/ComputerFolder.h"

#include "platform/folders/FileSystemFolder.h"
#include "platform/namespace/DetailsColumns.h"
#include "platform/namespace/Namespace.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/posix/PosixPath.h"
#include "platform/text/TextServices.h"

#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {

namespace {

// Linear search on encoded mount points. The pointer it returns points into `mounts`, so callers
// keep that list alive in a local for as long as they use the result.
const Mount* findMount(const QList<Mount>& mounts, const QByteArray& mountPoint)
{
    for (const Mount& mount : mounts)
        if (encodeFileName(mount.mountPoint) == mountPoint)
            return &mount;
    return nullptr;
}

// Network lists exactly these: the current table's user-visible mounts whose isNetwork flag is
// set.
QList<Mount> networkMounts()
{
    QList<Mount> result;
    for (const Mount& mount : MountTable::current()->userVisible())
        if (mount.isNetwork)
            result.append(mount);
    return result;
}

// This is a prefix test on the path only: "/media/usb" matches, but "/media" itself does not.
bool isRemovablePlace(const QByteArray& mountPoint)
{
    return mountPoint.startsWith("/media/") || mountPoint.startsWith("/run/media/");
}

}  // namespace

// Volume children hang under the Computer item and any other child kind under Network; m_absolute
// is that one kind item, and it is prepended to a child's list on binding.
MountListFolder::MountListFolder(ItemKind childKind)
    : m_childKind(childKind),
      m_absolute(makeKindItem(childKind == ItemKind::Volume ? ItemKind::Computer : ItemKind::Network))
{
}

int MountListFolder::parseDisplayName(const QString& name, IdListPtr& result)
{
    result.reset();
    const QByteArray raw = encodeFileName(name);
    // Only absolute paths are accepted; a relative name gives EINVAL.
    if (!raw.startsWith('/'))
        return EINVAL;
    if (m_childKind == ItemKind::Volume) {
        IdListPtr absolute;
        if (const int error = parseAbsolutePath(raw, absolute))
            return error;
        // The path is parsed from the root, and everything after the first item of that absolute
        // list is cloned, so the result is relative to this folder; a failed clone reports ENOMEM.
        result.reset(idListClone(idListNext(absolute.get())));
        return result ? 0 : ENOMEM;
    }
    // Network: the path must lie on one of its mounts.
    const QList<Mount> mounts = networkMounts();
    const Mount* best = nullptr;
    QByteArray bestPoint;
    for (const Mount& mount : mounts) {
        const QByteArray point = encodeFileName(mount.mountPoint);
        // The longest matching mount point wins, and a match must end at a '/' boundary. With /net
        // and /net/a mounted, "/net/a/x" goes to /net/a, while "/netb" matches neither.
        if ((raw == point || raw.startsWith(point + '/')) && point.size() > bestPoint.size()) {
            best = &mount;
            bestPoint = point;
        }
    }
    if (!best)
        return ENOENT;
    IdListPtr item = makePathItem(ItemKind::NetworkMount, bestPoint);
    const QByteArray rest = raw.mid(bestPoint.size());
    // For "/net/a/x" the rest is "/x"; an empty rest, or a lone "/", names the mount itself.
    if (rest.isEmpty() || rest == "/") {
        result = std::move(item);
        return 0;
    }
    // The rest, without its leading '/', is parsed by a file-system folder rooted at the mount
    // point. That folder has an empty absolute list, so its items can be appended directly after
    // the mount item.
    FileSystemFolder mountFolder(bestPoint, IdListPtr(idListEmpty()));
    IdListPtr below;
    if (const int error = mountFolder.parseDisplayName(decodeFileName(rest.mid(1)), below))
        return error;
    result.reset(idListConcat(item.get(), below.get()));
    return result ? 0 : ENOMEM;
}

int MountListFolder::bindToObject(const ItemIdList* relative, RefPtr<ShellFolder>& result)
{
    result.reset();
    const QByteArray mountPoint = readPathItem(relative, m_childKind);
    if (mountPoint.isEmpty())
        return EINVAL;
    // The absolute list given to the sub-folder is m_absolute followed by the child's own first
    // item, for example Network plus the mount item.
    IdListPtr first(idListCloneFirst(relative, 1));
    IdListPtr absolute(idListConcat(m_absolute.get(), first.get()));
    RefPtr<ShellFolder> folder(new FileSystemFolder(mountPoint, std::move(absolute)));
    // The sub-folder answers slow-volume questions the same way this folder does.
    folder->setSlowVolumeAnswers(slowVolumeAnswers());
    // Items below the mount are bound by the file-system folder itself.
    if (const ItemIdList* rest = idListNext(relative))
        return folder->bindToObject(rest, result);
    result = folder;
    return 0;
}

int MountListFolder::enumObjects(std::uint32_t flags, RefPtr<IdListEnumerator>& result)
{
    std::vector<IdListPtr> items;
    // Mounts are listed only when folders are requested; without SHCONTF_FOLDERS the enumerator is
    // empty. Mounts for which makePathItem returns null are skipped.
    if (flags & SHCONTF_FOLDERS) {
        const QList<Mount> mounts = m_childKind == ItemKind::Volume ? computerVolumes() : networkMounts();
        for (const Mount& mount : mounts)
            if (IdListPtr item = makePathItem(m_childKind, encodeFileName(mount.mountPoint)))
                items.push_back(std::move(item));
    }
    result = RefPtr<IdListEnumerator>(new ListEnumerator(std::move(items)));
    return 0;
}

std::uint32_t MountListFolder::attributesOf(const ItemIdList* child, std::uint32_t mask)
{
    const QByteArray mountPoint = readPathItem(child, m_childKind);
    if (mountPoint.isEmpty())
        return 0;
    std::uint32_t attributes = SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR | SFGAO_STORAGEANCESTOR
                               | SFGAO_DROPTARGET | SFGAO_HASPROPSHEET | SFGAO_CANLINK | SFGAO_CANCOPY;
    // Slow volumes (network and FUSE) are never touched to answer: their
    // server may not reply.
    const QString volume = decodeFileName(mountPoint);
    // Every Network child counts as slow. A Volume counts as slow only when
    // MountTable::slowVolumeOf returns a non-empty value for its path.
    const bool slow = m_childKind == ItemKind::NetworkMount || !MountTable::slowVolumeOf(volume).isEmpty();
    if (slow)
        attributes |= SFGAO_ISSLOW;
    if (isRemovablePlace(mountPoint))
        attributes |= SFGAO_REMOVABLE;
    if (mask & SFGAO_HASSUBFOLDER) {
        // A slow volume is assumed to have subfolders rather than read.
        if (slow || FileSystemFolder::hasSubfolder(mountPoint))
            attributes |= SFGAO_HASSUBFOLDER;
    }
    if (mask & SFGAO_READONLY) {
        const std::shared_ptr<const MountTable> table = MountTable::current();
        // For a slow volume, read-only comes from the mount table's flag, and a mount missing from
        // the table counts as writable. Any other volume is read-only when access(W_OK) on its
        // mount point fails.
        const Mount* mount = slow && table ? table->mountOf(volume) : nullptr;
        if (slow ? (mount && mount->isReadOnly) : !posix::accessPath(mountPoint, W_OK))
            attributes |= SFGAO_READONLY;
    }
    return attributes;
}

int MountListFolder::displayNameOf(const ItemIdList* child, std::uint32_t flags, StrRet& result)
{
    const QByteArray mountPoint = readPathItem(child, m_childKind);
    if (mountPoint.isEmpty())
        return EINVAL;
    // The parsing name is the mount point itself, so parseDisplayName can map it back.
    if (flags & SHGDN_FORPARSING) {
        result.text = decodeFileName(mountPoint);
        return 0;
    }
    if (m_childKind == ItemKind::NetworkMount) {
        const QList<Mount> mounts = networkMounts();
        // A network mount shows its source. If the source is empty or the mount is gone from the
        // table, the name falls back to the last path component.
        if (const Mount* mount = findMount(mounts, mountPoint); mount && !mount->source.isEmpty()) {
            result.text = mount->source;
            return 0;
        }
    }
    // "/" shows "File System", and "/mnt/data" shows "data".
    result.text = mountPoint == "/" ? QStringLiteral("File System") : decodeFileName(posix::lastComponent(mountPoint));
    return 0;
}

int MountListFolder::compareIds(int column, const ItemIdList* a, const ItemIdList* b)
{
    const QByteArray pa = readPathItem(a, m_childKind);
    const QByteArray pb = readPathItem(b, m_childKind);
    // Items without a mount point sort after valid ones, and two such items compare equal.
    if (pa.isEmpty() || pb.isEmpty())
        return pa.isEmpty() == pb.isEmpty() ? 0 : (pa.isEmpty() ? 1 : -1);
    if (pa != pb) {
        // "/" leads; then by the column's text, then by the mount point.
        if (pa == "/" || pb == "/")
            return pa == "/" ? -1 : 1;
        int order = 0;
        ShellDetails da, db;
        IdListPtr ia(idListCloneFirst(a, 1)), ib(idListCloneFirst(b, 1));
        // Text is compared naturally on the column's text, so "disk2" sorts before "disk10". If
        // either lookup fails, or the texts tie, byte order of the mount points decides, so
        // different mounts never compare equal.
        if (detailsOf(ia.get(), column, da) == 0 && detailsOf(ib.get(), column, db) == 0)
            order = compareNatural(da.text.text, db.text.text);
        if (order == 0)
            order = pa < pb ? -1 : 1;
        return order;
    }
    const ItemIdList* nextA = idListNext(a);
    const ItemIdList* nextB = idListNext(b);
    // Both lists are on the same mount. A bare mount item sorts before any item inside it.
    if (!nextA || !nextB)
        return nextA == nextB ? 0 : (nextA ? 1 : -1);
    IdListPtr first(idListCloneFirst(a, 1));
    RefPtr<ShellFolder> sub;
    // The sub-folder orders the deeper items; if binding fails, the two are reported equal.
    if (bindToObject(first.get(), sub) != 0)
        return 0;
    return sub->compareIds(column, nextA, nextB);
}

int MountListFolder::detailsOf(const ItemIdList* child, int column, ShellDetails& result)
{
    // The header comes first, so an out-of-range column fails before the child is read; a null
    // child asks for the header only.
    if (const int error = columnHeader(computerColumns(), column, result))
        return error;
    if (!child)
        return 0;
    result.text.text.clear();
    const QByteArray mountPoint = readPathItem(child, m_childKind);
    if (mountPoint.isEmpty())
        return EINVAL;
    switch (column) {
    case ccName:
        return displayNameOf(child, SHGDN_INFOLDER, result.text);
    case ccType:
        result.text.text = typeNameOf(child);
        return 0;
    default: {
        // Size columns are formatted from detailsEx's byte count. If statvfs fails, the text stays
        // empty and no error is returned.
        QVariant value;
        if (detailsEx(child, computerColumns()[column].id, value) == 0)
            result.text.text = formatByteSize(value.toLongLong());
        return 0;
    }
    }
}

int MountListFolder::defaultColumnState(int column, std::uint32_t& state)
{
    return columnState(computerColumns(), column, state);
}

int MountListFolder::detailsEx(const ItemIdList* child, const ColumnId& id, QVariant& result)
{
    const QByteArray mountPoint = readPathItem(child, m_childKind);
    if (mountPoint.isEmpty())
        return EINVAL;
    const int column = columnOfId(computerColumns(), id);
    // Name and Type are text, taken from detailsOf; only the two size columns call statvfs.
    if (column == ccName || column == ccType) {
        ShellDetails details;
        detailsOf(child, column, details);
        result = details.text.text;
        return 0;
    }
    if (column != ccTotalSize && column != ccFreeSpace)
        return EINVAL;
    struct statvfs fs;
    if (::statvfs(mountPoint.constData(), &fs) != 0)
        return errno;
    // statvfs counts blocks in f_frsize units, with f_bsize used when that field is zero. For
    // example, 1,000,000 blocks of 4096 bytes gives 4,096,000,000. Free space uses f_bavail, the
    // blocks available to unprivileged users.
    const qint64 block = qint64(fs.f_frsize ? fs.f_frsize : fs.f_bsize);
    result = column == ccTotalSize ? qint64(fs.f_blocks) * block : qint64(fs.f_bavail) * block;
    return 0;
}

int MountListFolder::mapColumnToId(int column, ColumnId& result)
{
    return columnToId(computerColumns(), column, result);
}

QString MountListFolder::iconKeyOf(const ItemIdList* child, bool)
{
    const QByteArray mountPoint = readPathItem(child, m_childKind);
    if (mountPoint.isEmpty())
        return {};
    // Network children get the remote key whatever their path is.
    if (m_childKind == ItemKind::NetworkMount)
        return QStringLiteral("folder-remote|network-server");
    if (isRemovablePlace(mountPoint))
        return QStringLiteral("drive-removable-media|drive-harddisk");
    return QStringLiteral("drive-harddisk");
}

QString MountListFolder::typeNameOf(const ItemIdList* child)
{
    const QByteArray mountPoint = readPathItem(child, m_childKind);
    if (mountPoint.isEmpty())
        return {};
    if (m_childKind == ItemKind::NetworkMount)
        return QStringLiteral("Network Drive");
    const QList<Mount> volumes = computerVolumes();
    // A volume is typed as a network drive when the volume list marks its mount as network.
    if (const Mount* mount = findMount(volumes, mountPoint); mount && mount->isNetwork)
        return QStringLiteral("Network Drive");
    return isRemovablePlace(mountPoint) ? QStringLiteral("Removable Disk") : QStringLiteral("Local Disk");
}

}  // namespace platform
