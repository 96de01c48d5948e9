/*
 * Translates between identifier lists and file-system paths. filePathOfIdList picks a base from
 * the first item's kind: the home or desktop directory from NamespaceRoots, a volume or network
 * mount path, a found file, or a trash entry. It then appends one name for each following file
 * item. In the other direction, folderIdListFromPath and parseAbsolutePath normalise the path by
 * text alone and pick the deepest user-visible mount holding it through volumeRootOf. Both build
 * Computer, then Volume, then file items; the first never touches the disk, while the second
 * states each step.
 */
#include "platform/namespace/Namespace.h"

#include "platform/namespace/FileItems.h"
#include "platform/namespace/ItemPayload.h"
#include "platform/namespace/NamespaceRoots.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/posix/PosixPath.h"

#include <cerrno>
#include <dirent.h>

namespace platform {

QByteArray filePathOfIdList(const ItemIdList* absolute)
{
    // Both a null list and the empty list (the desktop itself) have no path.
    if (idListCount(absolute) == 0)
        return {};
    const ItemIdList* item = absolute;
    QByteArray path;
    switch (itemKind(item)) {
    case ItemKind::Home:
        path = NamespaceRoots::current().home;
        break;
    case ItemKind::File: {
        FileItemView view;
        if (!readFileItem(item, view))
            return {};
        // A leading File item is an entry of the desktop, so the desktop directory is its base.
        path = posix::joinPath(NamespaceRoots::current().desktopDir, view.nameBytes());
        break;
    }
    case ItemKind::Computer:
        // For a bare Computer list, the next item is none, readPathItem sees Invalid and returns
        // empty, and the isEmpty check below returns no path.
        item = idListNext(item);
        path = readPathItem(item, ItemKind::Volume);
        break;
    case ItemKind::Network:
        item = idListNext(item);
        path = readPathItem(item, ItemKind::NetworkMount);
        break;
    case ItemKind::Search: {
        // A result of a search names its file wherever it lies; the search
        // folder itself has no path.
        FoundFile found;
        item = idListNext(item);
        // Exactly one item must follow Search; a deeper list has no path.
        if (!item || idListNext(item) || !readFoundItem(item, found))
            return {};
        return found.path;
    }
    case ItemKind::Trash:
        item = idListNext(item);
        path = readPathItem(item, ItemKind::TrashEntry);
        // Trash entries are not entered: nothing may follow them.
        if (path.isEmpty() || idListNext(item))
            return {};
        return path;
    default:
        return {};
    }
    if (path.isEmpty())
        return {};
    // Starts after the base item. Any item that is not a valid file item makes the whole result
    // empty rather than a partial path.
    for (item = idListNext(item); item; item = idListNext(item)) {
        FileItemView view;
        if (!readFileItem(item, view))
            return {};
        path = posix::joinPath(path, view.nameBytes());
    }
    return path;
}

QList<Mount> computerVolumes()
{
    QList<Mount> volumes;
    // "/" is always the first volume, even when the mount table does not list it.
    Mount root;
    root.mountPoint = QStringLiteral("/");
    const QList<Mount> visible = MountTable::current()->userVisible();
    for (const Mount& mount : visible)
        if (mount.mountPoint == QLatin1String("/"))
            root = mount;
    volumes.append(root);
    for (const Mount& mount : visible)
        if (mount.mountPoint != QLatin1String("/"))
            volumes.append(mount);
    return volumes;
}

QByteArray volumeRootOf(const QByteArray& path)
{
    QByteArray best = "/";
    for (const Mount& mount : computerVolumes()) {
        const QByteArray point = encodeFileName(mount.mountPoint);
        // The longest matching mount point wins. For example, with "/media" and "/media/usb", the
        // path "/media/usb/a" picks "/media/usb". The added '/' keeps "/media/usb2" from matching
        // "/media/usb".
        if (point.size() > best.size() && (path == point || path.startsWith(point + '/')))
            best = point;
    }
    return best;
}

namespace {

// "/a/./b/../c" as "/a/c"; false for a relative path or one with a NUL.
bool normalAbsolute(const QByteArray& path, QByteArray& normal)
{
    if (!path.startsWith('/') || path.contains('\0'))
        return false;
    QList<QByteArray> parts;
    for (const QByteArray& part : path.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..") {
            // Resolution is by text only: ".." at the root stays at the root, and "x/.." drops x
            // without looking at the disk.
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(part);
    }
    normal = "/" + parts.join('/');
    return true;
}

// Computer > the volume holding a normal absolute path; `rest` is what
// lies below the volume's root.
IdListPtr volumeListOf(const QByteArray& normal, QByteArray& volume, QByteArray& rest)
{
    volume = volumeRootOf(normal);
    // For the volume "/media/usb" and "/media/usb/a/b", rest is "a/b". A path equal to its volume
    // gives an empty rest.
    rest = normal.mid(volume == "/" ? 1 : volume.size() + 1);
    // The two temporary items are freed after joining; a failed allocation yields none, which the
    // callers check.
    return IdListPtr(idListConcat(makeKindItem(ItemKind::Computer).get(), makePathItem(ItemKind::Volume, volume).get()));
}

}  // namespace

int folderIdListFromPath(const QByteArray& path, IdListPtr& result)
{
    result.reset();
    QByteArray normal;
    if (!normalAbsolute(path, normal))
        return EINVAL;
    QByteArray volume, rest;
    IdListPtr list = volumeListOf(normal, volume, rest);
    for (const QByteArray& part : rest.split('/')) {
        // Checked inside the loop so both the initial list and each failed join are caught. An
        // empty rest still splits into one empty part, so the loop runs once.
        if (!list)
            return ENOMEM;
        if (part.isEmpty())
            continue;
        // Nothing is stated here: each component is assumed to be a folder, is hidden only for a
        // dot name, and carries no facts.
        const std::uint8_t flags = fileflag::Folder | (part.startsWith('.') ? fileflag::Hidden : 0);
        IdListPtr item = makeFileItem(part.constData(), int(part.size()), flags, DT_DIR);
        if (!item)
            return ENAMETOOLONG;
        list.reset(idListConcat(list.get(), item.get()));
    }
    if (!list)
        return ENOMEM;
    result = std::move(list);
    return 0;
}

int parseAbsolutePath(const QByteArray& path, IdListPtr& result)
{
    result.reset();
    QByteArray normal;
    if (!normalAbsolute(path, normal))
        return EINVAL;
    QByteArray volume, rest;
    IdListPtr list = volumeListOf(normal, volume, rest);
    struct stat st;
    // The volume root must be statable, following links, before anything below it is parsed; its
    // errno is returned unchanged.
    if (const int error = posix::statPath(volume, st, true))
        return error;
    if (!list)
        return ENOMEM;
    // An empty rest means the path is the volume itself, so the list ends at the Volume item.
    if (!rest.isEmpty()) {
        IdListPtr below;
        if (const int error = parseFileItems(volume, rest, below))
            return error;
        list.reset(idListConcat(list.get(), below.get()));
        if (!list)
            return ENOMEM;
    }
    result = std::move(list);
    return 0;
}

}  // namespace platform
