/*
 * Builds a changed path's identifier list: the Computer for an empty path, the parsed list while
 * the path resolves, otherwise the parent's list joined with an item made from the name alone.
 */
#include "platform/changes/ChangeReport.h"

#include "platform/namespace/ItemPayload.h"
#include "platform/namespace/Namespace.h"
#include "platform/posix/PosixPath.h"

#include <dirent.h>

namespace platform {

IdListPtr changeIdList(const QByteArray& path, bool isFolder)
{
    IdListPtr list;
    if (path.isEmpty())
        return makeKindItem(ItemKind::Computer);
    if (parseAbsolutePath(path, list) == 0)
        return list;
    const QByteArray parent = posix::parentPath(path);
    const QByteArray name = posix::lastComponent(path);
    IdListPtr parentList;
    // The root, or a parent that is gone, leaves no list.
    if (parent == path || parseAbsolutePath(parent, parentList) != 0)
        return {};
    IdListPtr item = makeFileItem(name.constData(), int(name.size()), isFolder ? fileflag::Folder : 0,
                                  isFolder ? DT_DIR : DT_REG);
    if (!item)
        return {};
    return IdListPtr(idListConcat(parentList.get(), item.get()));
}

}  // namespace platform
