// Applying the change reports of one update to TZavShellList directly, by
// name, so that a few changes in a large folder cost a few lookups instead
// of reading the whole folder again.
#include "controls/list/ShellList.h"

namespace controls {

using namespace shell;

TZavShellListItem* TZavShellList::ItemNamed(const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    for (int row = 0; row < count(); ++row) {
        TZavShellListItem* it = ShellItem(row);
        if (!it->IsParentFolderItem() && it->caption() == name)
            return it;
    }
    return nullptr;
}

int TZavShellList::SortedRow(TZavShellListItem& item)
{
    // Binary search in the name order the list is in; other orders are
    // restored by a sort afterwards.
    int low = 0, high = count();
    while (low < high) {
        const int mid = (low + high) / 2;
        if (CompareNames(*ShellItem(mid), item, SortDescending()) <= 0)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

void TZavShellList::AddNamed(const QString& name)
{
    platform::RefPtr<platform::ShellFolder> folder = Browser()->ShellFolder();
    if (!folder || name.isEmpty() || ItemNamed(name))
        return;
    platform::IdListPtr child;
    if (folder->parseDisplayName(name, child) != 0 || !child)
        return;  // gone again already
    Browser()->SetObjectIDList(child.get());
    if (!Browser()->MatchesFilter())
        return;
    const bool byName = SortColumn() <= 0 || columnCount() == 0 || column(SortColumn()).tag == 0;
    if (byName) {
        // The new item goes straight to its place in the name order.
        TZavShellListItem probe;
        probe.setCaption(Browser()->DisplayName(true));
        probe.SetItemFlag(TZavShellListItem::kFolder, Browser()->IsFolder());
        m_insertRow = SortedRow(probe);
    }
    TZavShellListItem* added = nullptr;
    try {
        added = AddShellItem(Details());
    } catch (...) {
        m_insertRow = -1;
        throw;
    }
    m_insertRow = -1;
    if (added && !byName)
        SortItems();
}

void TZavShellList::ApplyPendingChanges()
{
    std::vector<PendingChange> changes;
    changes.swap(m_pending);
    m_pendingCount = 0;
    for (const PendingChange& change : changes) {
        switch (change.event) {
        case neFileCreate:
        case neFolderCreate:
            AddNamed(change.name);
            break;
        case neFileRename:
        case neFolderRename: {
            // The renamed object stays what the user picked: selection and
            // focus go with it to its new name.
            bool selected = false, focused = false;
            if (TZavShellListItem* old = ItemNamed(change.name)) {
                selected = old->isSelected();
                focused = focusedItem() == old;
                deleteItem(old);
            }
            AddNamed(change.newName);
            TZavShellListItem* renamed = selected || focused ? ItemNamed(change.newName) : nullptr;
            if (renamed && focused)
                renamed->setFocused(true);
            if (renamed && selected)
                renamed->setSelected(true);
            break;
        }
        default:
            // Contents or facts changed: details, picture and check state
            // are asked again when the item is next drawn.
            if (TZavShellListItem* it = ItemNamed(change.name)) {
                it->Reset();
                if (ThumbnailView())
                    it->setImageIndex(-1);
            } else {
                AddNamed(change.name);
            }
            break;
        }
    }
    // Names of selected items may have changed or gone.
    m_selectedFiles.clear();
}

}  // namespace controls
