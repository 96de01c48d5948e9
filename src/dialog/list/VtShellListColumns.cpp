// TVtShellList: columns from the folder's details or the fallback set, the
// process-wide width cache, cells for drawn items, and sorting.
#include "dialog/list/VtShellList.h"

#include "platform/namespace/ShellConstants.h"

namespace dialog {

namespace {

// Pixels per character of a details column's width.
constexpr int kCharWidth = 7;

// One column of the set shown when the folder gives no details: its caption, its width in pixels
// and its alignment.
struct FallbackColumn {
    const char* caption;
    int width;
    Qt::Alignment alignment;
};
// There is no registry of column widths on Linux: the built-in defaults
// stand for Explorer's (docs/platform.md, "Dialog controls").
constexpr FallbackColumn kFallbackColumns[] = {{"Name", 200, Qt::AlignLeft},
                                               {"Size", 60, Qt::AlignRight},
                                               {"Type", 100, Qt::AlignLeft},
                                               {"Modified", 120, Qt::AlignLeft}};

// Only the low two bits of a details format choose the alignment: right and centre map to Qt's,
// and any other value, left included, gives AlignLeft.
Qt::Alignment alignmentOf(int format)
{
    switch (format & 3) {
    case platform::LVCFMT_RIGHT: return Qt::AlignRight;
    case platform::LVCFMT_CENTER: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

}  // namespace

// A function-local static made on the first call and shared by every list in the process; it holds
// column widths by position, as saveColumnWidths last wrote them.
std::vector<int>& TVtCustomShellList::ColumnWidthCache()
{
    static std::vector<int> widths;
    return widths;
}

// Saves only when the columns on show were set up for a file-system folder and there are any; the
// cache is replaced whole, so a folder with fewer columns shortens it.
void TVtCustomShellList::saveColumnWidths()
{
    if (!m_columnsOfFileSystem || columnCount() == 0)
        return;
    std::vector<int>& cache = ColumnWidthCache();
    cache.clear();
    for (int i = 0; i < columnCount(); ++i)
        cache.push_back(column(i).width);
}

void TVtCustomShellList::setUpColumns()
{
    // Must run before clearColumns, since the widths are read from the columns about to go.
    saveColumnWidths();
    clearColumns();
    // A folder counts as file-system exactly when it has a path.
    const bool fileSystem = !m_folderPath.isEmpty();
    const std::vector<int>& cache = ColumnWidthCache();
    if (m_details) {
        // Asks for column headers (null item) at 0, 1, 2 and so on until GetDetailsOf fails; the
        // first failing index ends the set.
        for (int i = 0;; ++i) {
            platform::ShellDetails header;
            if (m_details->GetDetailsOf(nullptr, i, header) != 0)
                break;
            // A header of 20 characters gives 140 pixels unless the cache holds a width at that
            // position.
            int width = header.widthInChars * kCharWidth;
            if (fileSystem && std::size_t(i) < cache.size())
                width = cache[std::size_t(i)];
            addColumn(header.text.text, width, alignmentOf(header.format), i);
        }
    } else {
        int i = 0;
        for (const FallbackColumn& c : kFallbackColumns) {
            // Here a cached width is taken whether or not the folder is file-system.
            const int width = std::size_t(i) < cache.size() ? cache[std::size_t(i)] : c.width;
            addColumn(QString::fromLatin1(c.caption), width, c.alignment, i);
            ++i;
        }
    }
    // Recorded only after the new columns exist, so the next save knows whose widths it is
    // reading.
    m_columnsOfFileSystem = fileSystem;
    // A sort column beyond the new set, such as -6 with four columns, falls back to ascending on
    // the first.
    if (std::abs(m_sortColumn) > columnCount())
        m_sortColumn = 1;
    showSortIndicator();
}

// Marks the details given before checking for data, so an item without data is not asked again;
// with details there is one cell per column after the name, else three for Size, Type and
// Modified, asked by 1-based column.
void TVtCustomShellList::giveDetails(TVtShellListItem& item)
{
    TVtShellListData* data = item.ShellData();
    item.SetDetailsGiven(true);
    if (!data)
        return;
    const int cells = m_details ? columnCount() - 1 : 3;
    QStringList texts;
    texts.reserve(cells);
    for (int i = 1; i <= cells; ++i)
        texts << data->ColumnText(i);
    item.setSubItems(texts);
}

void TVtCustomShellList::SetSortColumn(int column)
{
    // No range check here; setUpColumns resets an out-of-range column on the next folder.
    m_sortColumn = column;
    SortList();
}

void TVtCustomShellList::SortList()
{
    // A sort column of 0, or no folder bound, changes no order but still refreshes the indicator.
    if (std::abs(m_sortColumn) == 1 && !m_folderPath.isEmpty()) {
        // By name in a file-system folder: a key per item (folders first, the
        // natural key of the name, then the exact name) instead of a pair of
        // decoded names per comparison; the order is the folder's own.
        const ShellFolderPtr folder = m_shellFolder;
        sortItems(
            [folder](const framework::ListItem& item) {
                const auto* data = static_cast<const TVtShellListItem&>(item).ShellData();
                // Items without shell data get no folder attribute and sort among the files.
                const bool isFolder
                    = data && (folder->attributesOf(data->RelIdList(), platform::SFGAO_FOLDER) & platform::SFGAO_FOLDER);
                // A leading zero byte for folders and one for other items puts folders ahead of
                // files in ascending order.
                QByteArray key(1, isFolder ? '\0' : '\1');
                key += item.captionKey();
                // The zero byte ends the name key so that items with equal keys are then ordered
                // by their exact UTF-8 names.
                key += '\0';
                key += item.caption().toUtf8();
                return key;
            },
            m_sortColumn < 0);
    } else if (m_sortColumn != 0 && m_shellFolder) {
        const int byColumn = std::abs(m_sortColumn) - 1;
        ShellFolderPtr folder = m_shellFolder;
        sortItems(
            [folder, byColumn](const framework::ListItem& a, const framework::ListItem& b) {
                const auto* da = static_cast<const TVtShellListItem&>(a).ShellData();
                const auto* db = static_cast<const TVtShellListItem&>(b).ShellData();
                // An item without shell data compares equal to any other.
                if (!da || !db)
                    return 0;
                // The folder's comparison takes the 0-based column: sort column -3 compares by
                // column 2, in descending order.
                return folder->compareIds(byColumn, da->RelIdList(), db->RelIdList());
            },
            m_sortColumn < 0);
    }
    showSortIndicator();
}

void TVtCustomShellList::showSortIndicator()
{
    // Any mode but hsdmNone shows the indicator; the indicator's column is 0-based and descending
    // shows for negative sort columns.
    if (m_sortDisplayMode == hsdmNone || m_sortColumn == 0)
        setSortIndicator(-1, false);
    else
        setSortIndicator(std::abs(m_sortColumn) - 1, m_sortColumn < 0);
}

}  // namespace dialog
