// Details columns of TZavShellList with widths remembered per special
// folder, details filled when drawn, and the order of the items.
#include "controls/list/ShellList.h"

#include "framework/ListSortKey.h"

namespace controls {

using namespace shell;

namespace {

constexpr std::int32_t kNotShown = -3;
constexpr int kBuiltEntry = 65;
constexpr int kDefaultWidth = 100;

int sign(int value) { return (value > 0) - (value < 0); }

}  // namespace

void TZavShellList::SaveColumnWidths()
{
    auto& record = ColumnWidthTable[size_t(m_currentRecord)];
    for (int position = 0; position < columnCount() && position <= kBuiltEntry; ++position) {
        const framework::ListColumn c = column(position);
        if (c.tag >= 0 && c.tag < kShellColumnCount && record[size_t(c.tag)] != kNotShown)
            record[size_t(c.tag)] = c.width;
    }
}

void TZavShellList::CreateColumns()
{
    SaveColumnWidths();
    TShellBrowser* browser = Browser();
    const int special = browser->SpecialFolder();
    m_currentRecord = special >= 0 && special < int(ColumnWidthTable.size()) ? special : SF_FILESYSTEMFOLDER;
    auto& record = ColumnWidthTable[size_t(m_currentRecord)];
    const bool firstBuild = record[kBuiltEntry] != 1;
    clearColumns();
    for (int i = 0; i < kShellColumnCount; ++i) {
        const QString title = browser->DetailsText(i, true);
        if (title.isEmpty() && !(i == 0 && !browser->HasDetails()))
            break;
        const TColumnInfo info = browser->ColumnInfo(i);
        auto& entry = record[size_t(i)];
        auto& mapped = ColumnMap[size_t(i)];
        if (mapped == kColumnHidden)
            entry = kNotShown;
        const bool shown = firstBuild ? info.width > 0 : (mapped == kColumnRequested || entry != kNotShown);
        if (shown) {
            const int width = firstBuild ? info.width : (entry != 0 && entry >= -2 ? entry : kDefaultWidth);
            const Qt::Alignment alignment = info.alignment == TColumnAlignment::Right    ? Qt::AlignRight
                                            : info.alignment == TColumnAlignment::Center ? Qt::AlignHCenter
                                                                                         : Qt::AlignLeft;
            mapped = addColumn(title, width, alignment, i);
            entry = 0;
            if (!Details())
                break;
        } else {
            mapped = kColumnHidden;
            entry = kNotShown;
        }
        if (title.isEmpty())
            break;  // a folder without details: one untitled column
    }
    m_columnCount = columnCount();
    record[kBuiltEntry] = 1;
    if (SortColumn() < 0 || SortColumn() > m_columnCount)
        SortByColumn(browser->DefaultSortColumn());
    if (OnCreateColumns)
        OnCreateColumns(this);
    StretchColumn();
}

void TZavShellList::RebuildDetails()
{
    CreateColumns();
    for (int row = 0; row < count(); ++row) {
        TZavShellListItem* it = ShellItem(row);
        it->setSubItems({});
        // Drawn items fill their details again when next drawn.
        if (it->imageRequested())
            it->setImageRequested(false);
    }
}

void TZavShellList::AskDetailsOfDrawnItems()
{
    // Items drawn in another view were given their pictures without
    // details; the details view asks them again as it draws them, so only
    // the rows on screen are looked up, not the whole folder.
    if (viewStyle() != framework::ViewStyle::Report || !Details())
        return;
    for (int row = 0; row < count(); ++row) {
        TZavShellListItem* it = ShellItem(row);
        if (it->imageRequested() && it->subItems().isEmpty() && !it->IsParentFolderItem())
            it->setImageRequested(false);
    }
}

void TZavShellList::FillItemDetails(TZavCheckableListItem& base)
{
    auto& item = static_cast<TZavShellListItem&>(base);
    PositionBrowser(item);
    if (!Details() || item.IsParentFolderItem() || !item.subItems().isEmpty() ||
        viewStyle() != framework::ViewStyle::Report)
        return;
    QStringList texts;
    for (int position = 1; position < m_columnCount && position < columnCount(); ++position)
        texts.append(Browser()->DetailsText(column(position).tag, false));
    item.setSubItems(texts);
}

// ---- Order ----------------------------------------------------------------------

int TZavShellList::CompareNames(const TZavShellListItem& a, const TZavShellListItem& b, bool descending) const
{
    if (a.IsParentFolderItem() != b.IsParentFolderItem())
        return a.IsParentFolderItem() ? -1 : 1;
    int c = int(b.IsFolder()) - int(a.IsFolder());
    if (c == 0)
        c = framework::compareSortKeys(a.captionKey(), b.captionKey());
    return descending ? -c : c;
}

int TZavShellList::CompareItems(platform::ShellFolder& folder, int tag, TZavShellListItem& a, TZavShellListItem& b,
                                int direction)
{
    if (a.IsParentFolderItem() != b.IsParentFolderItem())
        return a.IsParentFolderItem() ? -1 : 1;
    PCItemIDList x = a.RelativeIdList();
    PCItemIDList y = b.RelativeIdList();
    if (!x || !y)
        return 0;
    // The sign of the whole result: a difference of two sizes or dates
    // does not fit in 16 bits.
    return sign(folder.compareIds(tag, x, y)) * direction;
}

void TZavShellList::SortItems()
{
    const int columns = columnCount();
    if (columns > 0 && SortColumn() >= columns) {
        SortByColumn(0);
        return;
    }
    const bool descending = SortDescending();
    const bool byName = columns == 0 || SortColumn() <= 0 || column(SortColumn()).tag == 0 ||
                        Browser()->SpecialFolder() == SF_BITBUCKET;
    // A handler that may reorder any pair needs the pairs: the key paths
    // below never compare two items.
    const auto raised = [this](const framework::ListItem& a, const framework::ListItem& b, int own) {
        OnCompare(this, const_cast<framework::ListItem&>(a), const_cast<framework::ListItem&>(b), own);
        return own;
    };
    if (byName && OnCompare) {
        sortItems(framework::ListModel::CompareFunction(
            [&](const framework::ListItem& a, const framework::ListItem& b) {
                return raised(a, b,
                              CompareNames(static_cast<const TZavShellListItem&>(a),
                                           static_cast<const TZavShellListItem&>(b), descending));
            }));
        return;
    }
    if (byName) {
        // The hot path: the folder's name order is the parent-folder entry,
        // then folders, then natural order, which the items' cached caption
        // keys already give; compared in place, no key is copied per item.
        sortItems(
            framework::ListModel::GroupFunction([](const framework::ListItem& item) {
                const auto& it = static_cast<const TZavShellListItem&>(item);
                return framework::ListModel::SortGroup{it.IsParentFolderItem() ? 0 : 1, it.IsFolder() ? 0 : 1};
            }),
            descending);
        return;
    }
    platform::RefPtr<platform::ShellFolder> folder = Browser()->ShellFolder();
    if (!folder)
        return;
    const int direction = descending ? -1 : 1;
    const int tag = column(SortColumn()).tag;
    sortItems([&](const framework::ListItem& a, const framework::ListItem& b) {
        const int own =
            CompareItems(*folder, tag, const_cast<TZavShellListItem&>(static_cast<const TZavShellListItem&>(a)),
                         const_cast<TZavShellListItem&>(static_cast<const TZavShellListItem&>(b)), direction);
        return OnCompare ? raised(a, b, own) : own;
    });
}

}  // namespace controls
