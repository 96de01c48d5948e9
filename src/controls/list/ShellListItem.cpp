/*
 * Builds an item's absolute id list on demand from its list's folder id list and its own relative
 * one, and asks the shell link's selection list for its check state. Reset drops these cached
 * facts so the item is filled again.
 */
#include "controls/list/ShellListItem.h"

#include "controls/selection/SelectionList.h"
#include "controls/list/ShellList.h"

namespace controls {

using namespace shell;

void TZavShellListItem::EnsureIdLists()
{
    // Built once: if the item has no TZavShellList or folder yet, nothing is kept and the next
    // call tries again.
    if (m_absolute)
        return;
    auto* list = dynamic_cast<TZavShellList*>(View());
    PCItemIDList folder = list ? list->FolderIdList() : nullptr;
    if (!folder)
        return;
    // The parent-folder item stands for the folder itself.
    m_absolute = m_relative ? IDListConcat(folder, m_relative) : IDListClone(folder);
}

TZavSelectionState TZavShellListItem::CheckState() const
{
    const TZavSelectionState own = TZavCheckableListItem::CheckState();
    // An item whose image was requested, or a disabled one, keeps its own state.
    if (imageRequested() || own == work::ssDisabled)
        return own;
    TZavBaseShellListView* view = View();
    TZavShellLink* hub = view ? view->ShellLink() : nullptr;
    if (!view || !view->Checkboxes() || !hub)
        return own;
    auto* self = const_cast<TZavShellListItem*>(this);
    bool covered = false;
    return hub->SelectionList()->GetIdListState(self->AbsoluteIdList(), covered);
}

QString TZavShellListItem::ItemPath()
{
    EnsureIdLists();
    return m_absolute ? PathFromIDList(m_absolute) : QString();
}

// Clearing the picture flag lets the next RequestItemImage give the image again.
void TZavShellListItem::Reset()
{
    DropAbsoluteIdList();
    m_pictureGiven = false;
    setImageIndex(-1);
    setSubItems({});
}

}  // namespace controls
