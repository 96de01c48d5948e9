// Selection memory of TZavShellList: the names of the selected items,
// kept across refills, and the hub's news of a single selection.
#include "controls/list/ShellList.h"

#include <QHash>

namespace controls {

using namespace shell;

void TZavShellList::SelectionTouched()
{
    if (m_busy)
        return;
    m_selectedFiles.clear();
    TZavShellLink* hub = ShellLink();
    if (!hub)
        return;
    const int selected = selectedCount();
    if (selected == 1) {
        TZavShellListItem* item = SelectedItem();
        if (item && !item->IsParentFolderItem())
            hub->NotifySelectionChanged(this, m_folderIdList, item->RelativeIdList());
    } else if (selected == 0) {
        hub->NotifySelectionChanged(this, nullptr, nullptr);
    }
}

QStringList TZavShellList::SelectedFiles()
{
    if (!m_selectedFiles.isEmpty() || selectedCount() == 0) {
        if (selectedCount() == 0)
            m_selectedFiles.clear();
        return m_selectedFiles;
    }
    for (const framework::RowRange& range : selectedRanges()) {
        for (int row = range.first; row <= range.last; ++row) {
            TZavShellListItem* it = ShellItem(row);
            if (it->IsParentFolderItem())
                continue;
            PositionBrowser(*it);
            QString name = Browser()->ObjectName();
            if (name.isEmpty())
                name = Browser()->DisplayName(true);
            m_selectedFiles.append(name);
        }
    }
    return m_selectedFiles;
}

void TZavShellList::SetSelectedFiles(const QStringList& names)
{
    m_selectedFiles = names;
    SelectByNames();
}

void TZavShellList::SelectWhenListed(const QStringList& names)
{
    // A reading still on its way restores what was remembered when it
    // started: the names must replace that memory, not be replaced by it.
    if (Loading())
        m_listingRemembered = names;
    SetSelectedFiles(names);
}

void TZavShellList::SelectByNames()
{
    if (m_busy)
        return;
    if (m_selectedFiles.isEmpty()) {
        clearSelection();
        return;
    }
    platform::RefPtr<platform::ShellFolder> folder = Browser()->ShellFolder();
    if (!folder)
        return;
    m_busy = true;
    clearSelection();
    // Names are looked up by caption, then confirmed by the folder: a pass
    // over every item per name would be quadratic on large folders.
    QHash<QString, int> rowOfCaption;
    rowOfCaption.reserve(count());
    for (int row = count() - 1; row >= 0; --row)
        rowOfCaption.insert(item(row)->caption(), row);
    // On a slow volume the folder is never asked on this thread (its server
    // may not answer): the names are those of the items its listing brought,
    // found by caption and, for a caption that is not the name, among all.
    QHash<QString, int> rowOfName;
    const auto listedRow = [&](const QString& name) {
        if (const int row = rowOfCaption.value(name, -1); row >= 0 && !ShellItem(row)->IsParentFolderItem()) {
            PositionBrowser(*ShellItem(row));
            if (Browser()->ObjectName() == name)
                return row;
        }
        if (rowOfName.isEmpty()) {
            rowOfName.reserve(count());
            for (int row = count() - 1; row >= 0; --row)
                if (TZavShellListItem* it = ShellItem(row); !it->IsParentFolderItem()) {
                    PositionBrowser(*it);
                    rowOfName.insert(Browser()->ObjectName(), row);
                }
        }
        return rowOfName.value(name, -1);
    };
    std::vector<int> rows;
    for (QString& name : m_selectedFiles) {
        if (m_slowFolder) {
            if (const int row = listedRow(name); row >= 0)
                rows.push_back(row);
            continue;
        }
        platform::IdListPtr child;
        if (folder->parseDisplayName(name, child) != 0 || !child)
            continue;  // stays remembered: it may come back
        Browser()->SetObjectIDList(child.get());
        if (const QString resolved = Browser()->ObjectName(); !resolved.isEmpty())
            name = resolved;
        int row = rowOfCaption.value(Browser()->DisplayName(true), -1);
        if (row < 0 || folder->compareIds(0, ShellItem(row)->RelativeIdList(), child.get()) != 0)
            row = IndexOfPidl(child.get());
        if (row >= 0)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    std::vector<framework::RowRange> ranges;
    for (const int row : rows) {
        if (!ranges.empty() && ranges.back().last + 1 >= row)
            ranges.back().last = qMax(ranges.back().last, row);
        else
            ranges.push_back({row, row});
    }
    if (!rows.empty()) {
        selectRanges(ranges);
        ShellItem(rows.front())->setFocused(true);
        scrollTo(ShellItem(rows.front()));
    }
    m_busy = false;
}

}  // namespace controls
