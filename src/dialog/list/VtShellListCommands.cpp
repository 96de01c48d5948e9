// TVtShellList: going up, opening, verbs, keys, the context menu, rename
// and new folders.
#include "dialog/list/VtShellList.h"

#include "dialog/common/VtIdListArray.h"
#include "dialog/common/VtNewFolder.h"
#include "dialog/link/VtShellLink.h"
#include "dialog/viewbase/VtViewLink_p.h"
#include "dialog/common/VtShellVerbs.h"
#include "dialog/common/VtShortcuts.h"
#include "framework/ErrorBox.h"
#include "framework/MessageEvents.h"
#include "platform/namespace/ShellConstants.h"
#include "platform/posix/MountTable.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMenu>

namespace dialog {

namespace {

// No change reports arrive for what other machines do on a network
// volume: there the list reads the folder again after each verb.
bool isOnNetworkVolume(const QString& path)
{
    // A folder without a path is never treated as a network volume.
    if (path.isEmpty())
        return false;
    // The mount table is read afresh on each call.
    const auto table = platform::MountTable::current();
    const platform::Mount* mount = table->mountOf(path);
    return mount && mount->isNetwork;
}

}  // namespace

TVtShellListData* TVtCustomShellList::ItemData(int row) const
{
    // Null for rows out of range; each row is taken to hold a TVtShellListItem.
    if (row < 0 || row >= count())
        return nullptr;
    return static_cast<TVtShellListItem*>(item(row))->ShellData();
}

TVtShellListData* TVtCustomShellList::SelectedData() const
{
    auto* selected = static_cast<TVtShellListItem*>(selectedItem());
    return selected ? selected->ShellData() : nullptr;
}

// Walks each selected range from first to last row inclusive and skips rows without shell data;
// the lists point into the items' data and last only as long as those items.
std::vector<PCItemIDList> TVtCustomShellList::selectedRelativeLists() const
{
    std::vector<PCItemIDList> lists;
    for (const framework::RowRange& range : selectedRanges())
        for (int row = range.first; row <= range.last; ++row)
            if (TVtShellListData* data = ItemData(row))
                lists.push_back(data->RelIdList());
    return lists;
}

// The bits of mask that every selected item has: with one item answering SFGAO_FOLDER and another
// not, a mask of SFGAO_FOLDER gives 0. Also 0 with no selection or no folder.
std::uint32_t TVtCustomShellList::SelectionAttributes(std::uint32_t mask) const
{
    const std::vector<PCItemIDList> lists = selectedRelativeLists();
    if (lists.empty() || !m_shellFolder)
        return 0;
    std::uint32_t attributes = mask;
    for (PCItemIDList list : lists)
        attributes &= m_shellFolder->attributesOf(list, mask);
    return attributes;
}

void TVtCustomShellList::SelectAllItems()
{
    beginUpdate();
    selectAll();
    endUpdate();
}

QWidget* TVtCustomShellList::ownerWindow()
{
    return window();
}

void TVtCustomShellList::navigateTo(PCItemIDList absolute)
{
    // The copy is taken before clearItems, since the list passed in can belong to an item's data,
    // which clearing removes.
    platform::IdListPtr target(shell::IDListClone(absolute));
    clearItems();
    // A linked tree takes the folder first, then a linked combo; only an unlinked list moves its
    // own locator.
    if (m_tree)
        m_tree->askShowFolder(target.get());
    else if (m_combo)
        m_combo->askShowFolder(target.get());
    else
        m_folder.SetIdList(target.get());
}

void TVtCustomShellList::SelectAncestor(int n)
{
    if (Option(sloDontChangeFolder))
        return;
    if (m_tree) {
        m_tree->askGoUp(n);
    } else if (m_combo) {
        m_combo->askGoUp(n);
    } else {
        // Going up alone: n is clamped to the levels there are, so n = 5 three levels down reaches
        // the top; with no folder shown nothing happens.
        TVtIdListArray levels(m_folderList.get());
        if (levels.Count() == 0)
            return;
        PCItemIDList ancestor = levels.Ancestor(std::min(n, levels.Count()));
        platform::IdListPtr target(shell::IDListClone(ancestor));
        m_folder.SetIdList(target.get());
    }
}

void TVtCustomShellList::OpenItem(framework::ListItem* item)
{
    // Lets the linked tree or combo catch up with a delayed selection before the item is opened.
    FlushLinkedSelection();
    auto* shellItem = static_cast<TVtShellListItem*>(item);
    TVtShellListData* data = shellItem ? shellItem->ShellData() : nullptr;
    bool handled = false;
    // Without an item or its data only OnDblClickOpen runs.
    if (!data) {
        if (OnDblClickOpen)
            OnDblClickOpen(this, handled);
        return;
    }
    // Folders are entered, never handed to the handler; with sloDontChangeFolder a double click on
    // a folder does nothing.
    if (data->IsFolder()) {
        if (!Option(sloDontChangeFolder))
            navigateTo(data->AbsIdList());
        return;
    }
    if (data->IsLink()) {
        TLinkData link;
        link.NoUserInterface = true;
        // A link is read without user interface; a failed read or a target that is not a folder
        // falls through to be opened as a file.
        if (ReadShellLink(data->Path(), link, true) == 0 && link.FindData.isFolder) {
            if (!Option(sloDontChangeFolder))
                navigateTo(link.TargetIdList.get());
            return;
        }
    }
    if (OnDblClickOpen)
        OnDblClickOpen(this, handled);
    // Unless the handler took it, the item's shell menu runs its default command.
    if (!handled)
        InvokeDefaultCommand(ItemsContextMenu(m_shellFolder, {data->RelIdList()}, ownerWindow()), ownerWindow());
}

void TVtCustomShellList::OpenSelection()
{
    const std::vector<PCItemIDList> lists = selectedRelativeLists();
    // Zero or one selected items go through OpenItem (selectedItem may be null); two or more never
    // enter a folder.
    if (lists.size() < 2) {
        OpenItem(selectedItem());
        return;
    }
    bool handled = false;
    if (OnDblClickOpen)
        OnDblClickOpen(this, handled);
    if (!handled)
        InvokeDefaultCommand(ItemsContextMenu(m_shellFolder, lists, ownerWindow()), ownerWindow());
}

// Returns true only when the verb ran with result 0; after a verb on a network volume the folder
// is read again, as no change report will come.
bool TVtCustomShellList::InvokeVerbOnSelection(const QString& verb)
{
    const std::vector<PCItemIDList> lists = selectedRelativeLists();
    if (lists.empty())
        return false;
    const int error = InvokeVerb(ItemsContextMenu(m_shellFolder, lists, ownerWindow()), verb, ownerWindow());
    if (isOnNetworkVolume(m_folderPath))
        RefreshList();
    return error == 0;
}

bool TVtCustomShellList::InvokeVerbOnFolder(const QString& verb)
{
    if (!m_shellFolder)
        return false;
    // Runs the verb from the folder background menu, with no selection involved.
    return InvokeVerb(FolderBackgroundMenu(m_shellFolder, ownerWindow()), verb, ownerWindow()) == 0;
}

bool TVtCustomShellList::HandleKey(QKeyEvent& event)
{
    // Keys go to the caption editor while an edit is open.
    if (isEditing())
        return false;
    // The shortcuts below work only with sloDefaultKeyHandling and report the key as used even
    // when the verb does nothing; Backspace and Enter further down work always.
    if (Option(sloDefaultKeyHandling)) {
        if (ShortcutMatches(scSelectAll, event)) {
            SelectAllItems();
            return true;
        }
        if (ShortcutMatches(scRefresh, event)) {
            // A fresh reading, so the folder is read again rather than taken from a shared
            // listing.
            fillList(shell::FolderLister::Reading::Fresh);
            return true;
        }
        if (ShortcutMatches(scCopy, event)) {
            InvokeVerbOnSelection(QStringLiteral("copy"));
            return true;
        }
        if (ShortcutMatches(scCut, event)) {
            InvokeVerbOnSelection(QStringLiteral("cut"));
            return true;
        }
        if (ShortcutMatches(scPaste, event)) {
            InvokeVerbOnFolder(QStringLiteral("paste"));
            RefreshList();
            return true;
        }
        if (ShortcutMatches(scRename, event)) {
            if (framework::ListItem* focused = focusedItem())
                editCaption(focused);
            return true;
        }
        if (ShortcutMatches(scDelete, event)) {
            InvokeVerbOnSelection(QStringLiteral("delete"));
            RefreshList();
            return true;
        }
    }
    // Backspace goes up one level only with no modifier held.
    if (event.key() == Qt::Key_Backspace && event.modifiers() == Qt::NoModifier) {
        SelectAncestor(1);
        return true;
    }
    if ((event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)) {
        OpenSelection();
        return true;
    }
    return false;
}

void TVtCustomShellList::SetPopupMenu(QMenu* menu)
{
    m_popupMenu = menu;
}

QMenu* TVtCustomShellList::PopupMenu() const
{
    return m_popupMenu;
}

void TVtCustomShellList::ShowContextMenuAt(const QPoint& point)
{
    // A second menu is not opened while the shell's menu is running.
    if (m_menuDepth > 0)
        return;
    const std::vector<PCItemIDList> lists = selectedRelativeLists();
    const bool onItems = !lists.empty() && m_shellFolder;
    auto* focused = static_cast<TVtShellListItem*>(focusedItem());
    QPoint globalPos = point;
    // On items the menu starts empty, meaning the shell's menu; off items it starts as the popup
    // menu.
    QMenu* menu = onItems ? nullptr : m_popupMenu.data();
    if (OnItemContextMenu)
        OnItemContextMenu(this, onItems ? focused : nullptr, globalPos, menu);
    // A menu named by the handler replaces the shell's menu even over items; off items with no
    // menu nothing shows.
    if (!onItems || menu) {
        if (menu)
            menu->popup(globalPos);
        return;
    }
    std::uint32_t flags = platform::CMF_EXPLORE;
    // Rename is offered only for a focused item with a file-system path in a list that is not
    // read-only.
    if (focused && focused->ShellData() && !focused->ShellData()->Path().isEmpty() && !readOnly())
        flags |= platform::CMF_CANRENAME;
    QString verb;
    ++m_menuDepth;
    // Keeps refreshes held while the menu runs and, on every way out, releases the hold and runs
    // any refresh that came meanwhile.
    struct Depth {
        TVtCustomShellList* list;
        ~Depth()
        {
            --list->m_menuDepth;
            list->runPendingRefresh();
        }
    } depth{this};
    platform::ContextMenuOutcome outcome;
    RunContextMenu(ItemsContextMenu(m_shellFolder, lists, ownerWindow()), flags, ownerWindow(), globalPos, verb,
                   &outcome, [this](const QString& hint) {
                       if (OnPopupHint)
                           OnPopupHint(this, hint);
                   });
    // Focused folder first, else the selected item when it is a folder; anything else does
    // nothing.
    if (outcome.request == platform::ContextMenuRequest::EnterFolder) {
        // "Open" on a folder goes into it, as a double click does; the
        // list is not refilled while the menu runs, so the item is alive.
        if (focused && focused->ShellData() && focused->ShellData()->IsFolder())
            OpenItem(focused);
        else if (auto* item = static_cast<TVtShellListItem*>(selectedItem()); item && item->ShellData()
                                                                                && item->ShellData()->IsFolder())
            OpenItem(item);
        return;
    }
    // Rename from the menu becomes an in-place edit of the focused item.
    if (verb.compare(QLatin1String("rename"), Qt::CaseInsensitive) == 0) {
        if (focused)
            editCaption(focused);
    } else if (!verb.isEmpty() && isOnNetworkVolume(m_folderPath)) {
        // Set before the function ends, so the Depth guard's runPendingRefresh picks it up at
        // once.
        m_refreshPending = true;
    }
}

bool TVtCustomShellList::mayEdit(framework::ListItem& item)
{
    TVtShellListData* data = static_cast<TVtShellListItem&>(item).ShellData();
    // Only items with shell data that the folder allows to rename can be edited.
    return data && data->CanRename();
}

bool TVtCustomShellList::edited(framework::ListItem& item, QString& text)
{
    auto& shellItem = static_cast<TVtShellListItem&>(item);
    TVtShellListData* data = shellItem.ShellData();
    // Queued so that the pending refresh runs after the edit has ended, on every return path; the
    // QPointer drops it if the list is gone by then.
    struct AfterEdit {
        TVtCustomShellList* list;
        ~AfterEdit()
        {
            // The edit has ended only once this handler returns.
            QMetaObject::invokeMethod(list, [l = QPointer<TVtCustomShellList>(list)] {
                if (l)
                    framework::guarded([&] { l->runPendingRefresh(); });
            }, Qt::QueuedConnection);
        }
    } after{this};
    if (!data || !m_shellFolder)
        return false;
    text = text.trimmed();
    // OnEdited sees the trimmed text and may change it; an empty result rejects the edit.
    if (OnEdited)
        OnEdited(this, &item, text);
    if (text.isEmpty())
        return false;
    // The change report of this rename should not trigger a refresh; the flag is taken back if the
    // rename fails.
    IgnoreNextChange();
    platform::IdListPtr renamed;
    if (m_shellFolder->setNameOf(data->RelIdList(), text, platform::SHGDN_INFOLDER, &renamed) != 0) {
        m_ignoreNextChange = false;
        return false;
    }
    // The item keeps the new identifier when the folder returns one, and the caption becomes the
    // folder's in-folder display name, which may differ from what was typed.
    if (renamed) {
        data->ReplaceRelIdList(renamed.release());
        text = GetDisplayName(m_shellFolder, data->RelIdList(), nkInFolder);
    } else {
        text = GetDisplayName(m_shellFolder, data->RelIdList(), nkInFolder);
    }
    // The detail cells are asked for again, since the rename can change them.
    shellItem.SetDetailsGiven(false);
    return true;
}

bool TVtCustomShellList::NewFolder(bool edit)
{
    // New folders are made only in file-system folders.
    if (m_folderPath.isEmpty())
        return false;
    QString name;
    if (!CreateNewFolderIn(m_folderPath, name))
        return false;
    // The refresh brings the new folder into the list; the change report it causes is ignored.
    IgnoreNextChange();
    RefreshList();
    if (edit) {
        m_newFolderName = name;
        // Posted, so the edit starts after the current handling has finished.
        framework::postMessage(this, framework::WM_EDIT_NEW_FOLDER);
    }
    return true;
}

void TVtCustomShellList::editNewFolder()
{
    // Taking the name clears it, so a second message does nothing.
    const QString name = std::exchange(m_newFolderName, QString());
    if (name.isEmpty())
        return;
    // The first row whose display name matches is edited; if no row has the name yet, no edit
    // starts.
    for (int row = 0; row < count(); ++row) {
        TVtShellListData* data = ItemData(row);
        if (data && data->DisplayName() == name) {
            setFocus();
            makeCurrent(item(row));
            editCaption(item(row));
            return;
        }
    }
}

}  // namespace dialog
