/*
 * Answers a folder's request for a UI object by resolving the children to targets once, then
 * building the object that fits the interface id and the folder's family, file system or Trash.
 * Data objects are the same for both families; context menus and info tips differ. typeNameOfChild
 * binds a deeper relative list the same way resolveUIObjectTargets does, so the type name comes
 * from the folder that holds the last item.
 */
#include "platform/uiobjects/UIObjectFactory.h"

#include "platform/namespace/ShellFolder.h"
#include "platform/uiobjects/ShellContextMenu.h"
#include "platform/uiobjects/ShellDataObject.h"
#include "platform/uiobjects/ShellInfoTip.h"
#include "platform/uiobjects/TrashContextMenu.h"
#include "platform/uiobjects/TrashInfoTip.h"
#include "platform/uiobjects/UIObjectTargets.h"

#include <cerrno>

namespace platform {

namespace {

// The type name of a child as the folder that holds it names it.
QString typeNameOfChild(ShellFolder& folder, const ItemIdList* child)
{
    ShellFolder* owner = &folder;
    RefPtr<ShellFolder> bound;
    const int count = idListCount(child);
    // For a three-item list, the first two items are cloned and bound, and the third is then asked
    // of that bound folder.
    if (count > 1) {
        IdListPtr parent(idListCloneFirst(child, count - 1));
        if (folder.bindToObject(parent.get(), bound) != 0)
            return {};
        owner = bound.get();
        child = idListLast(child);
    }
    // If the folder is not an icon source, or the bind above failed, the type name is empty.
    const auto icons = dynamic_cast<ShellIconSource*>(owner);
    return icons ? icons->typeNameOf(child) : QString();
}

enum class Family { FileSystem, Trash };

int uiObjectOf(Family family, ShellFolder& folder, const std::vector<const ItemIdList*>& children, const QUuid& iid,
               RefPtr<RefCounted>& result)
{
    // Cleared first, so every failure returns with no object.
    result.reset();
    // Any other id, IExtractImage included, is ENOTSUP before any child is resolved.
    if (iid != IID_IContextMenu && iid != IID_IDataObject && iid != IID_IQueryInfo)
        return ENOTSUP;
    // A tip describes one object.
    if (iid == IID_IQueryInfo && children.size() != 1)
        return EINVAL;
    UIObjectTargets targets;
    if (const int error = resolveUIObjectTargets(folder, children, targets))
        return error;
    if (iid == IID_IDataObject) {
        result = dataObjectOf(targets);
        return 0;
    }
    if (iid == IID_IContextMenu) {
        if (family == Family::Trash)
            result = RefPtr<RefCounted>(new TrashContextMenu(std::move(targets)));
        else
            result = RefPtr<RefCounted>(new ShellContextMenu(std::move(targets)));
        return 0;
    }
    // Only a single child reaches here, as checked above, so front() is its target.
    const QByteArray path = targets.front().path;
    if (path.isEmpty())
        return ENOTSUP;  // virtual objects (Computer, Network) have no facts to tell
    const QString type = typeNameOfChild(folder, children.front());
    if (family == Family::Trash)
        result = RefPtr<RefCounted>(new TrashInfoTip(path, type));
    else
        result = RefPtr<RefCounted>(new ShellInfoTip(path, type));
    return 0;
}

}  // namespace

int fileSystemUIObjectOf(ShellFolder& folder, const std::vector<const ItemIdList*>& children, const QUuid& iid,
                         RefPtr<RefCounted>& result)
{
    return uiObjectOf(Family::FileSystem, folder, children, iid, result);
}

int trashUIObjectOf(ShellFolder& folder, const std::vector<const ItemIdList*>& children, const QUuid& iid,
                    RefPtr<RefCounted>& result)
{
    return uiObjectOf(Family::Trash, folder, children, iid, result);
}

}  // namespace platform
