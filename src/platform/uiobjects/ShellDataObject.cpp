/*
 * Wraps a selection as a transferable data object. dataObjectOf checks whether every target shares
 * one parent list. If they do, it stores that parent with one-item children; if not, it stores the
 * empty parent with full absolute lists. mimeData turns the stored lists and raw paths into
 * clipboard formats.
 */
#include "platform/uiobjects/ShellDataObject.h"

#include "platform/uiobjects/ShellTransferFormats.h"

#include <QMimeData>

#include <algorithm>

namespace platform {

ShellDataObject::ShellDataObject(IdListPtr parent, std::vector<IdListPtr> children, QList<QByteArray> paths)
    : m_parent(std::move(parent)), m_children(std::move(children)), m_paths(std::move(paths))
{
    // A missing parent is replaced by the empty list, the same parent used for absolute children.
    if (!m_parent)
        m_parent.reset(idListEmpty());
}

std::unique_ptr<QMimeData> ShellDataObject::mimeData(bool cut) const
{
    auto data = std::make_unique<QMimeData>();
    writeTransferFormats(*data, m_paths, m_parent.get(), childIdLists(), cut);
    return data;
}

std::vector<const ItemIdList*> ShellDataObject::childIdLists() const
{
    std::vector<const ItemIdList*> lists;
    lists.reserve(m_children.size());
    for (const IdListPtr& child : m_children)
        lists.push_back(child.get());
    return lists;
}

RefPtr<DataObject> dataObjectOf(const UIObjectTargets& targets)
{
    IdListPtr parent;
    bool common = !targets.empty();
    for (const UIObjectTarget& target : targets) {
        const int count = idListCount(target.absolute.get());
        // Each parent candidate is the absolute list without its last item: for x and y under a/b,
        // both give a/b and the children become just x and y. A target with an empty list, or a
        // differing parent, cancels the shared parent.
        IdListPtr mine(idListCloneFirst(target.absolute.get(), std::max(count - 1, 0)));
        if (count == 0 || !mine) {
            common = false;
            break;
        }
        if (!parent)
            parent = std::move(mine);
        else if (!idListBytesEqual(parent.get(), mine.get()))
            common = false;
        if (!common)
            break;
    }
    std::vector<IdListPtr> children;
    QList<QByteArray> paths;
    for (const UIObjectTarget& target : targets) {
        children.emplace_back(common ? idListCloneFirst(idListLast(target.absolute.get()), 1)
                                     : idListClone(target.absolute.get()));
        // Targets without a raw path still get a child list but no path, so paths can be shorter
        // than children.
        if (!target.path.isEmpty())
            paths.append(target.path);
    }
    if (!common)
        parent.reset(idListEmpty());
    return RefPtr<DataObject>(new ShellDataObject(std::move(parent), std::move(children), std::move(paths)));
}

}  // namespace platform
