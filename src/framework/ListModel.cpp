/*
 * Holds the items as owned pointers, each knowing its own row and its model, and reports every
 * change to Qt views. Structural changes pass through beginStructureChange, which reports them row
 * by row or, inside an update bracket, turns the bracket into one reset that endUpdate closes.
 * Sorts build a permutation of old rows by stable sort; applyOrder then moves the items, remaps
 * persistent indexes and carries the selection across. For type-ahead, a caption index (rows in
 * caption-key order) follows single inserts and removes, comes ready from a group sort, and is
 * otherwise dropped and rebuilt when idle or on first use. Picture changes collect in m_pictures
 * and come out as dataChanged spans.
 */
#include "framework/ListModel.h"

#include "framework/ErrorBox.h"
#include "framework/Exceptions.h"
#include "framework/ListSortKey.h"

#include <QItemSelectionModel>

#include <QSignalBlocker>

#include <algorithm>
#include <iterator>
#include <numeric>
#include <tuple>

namespace framework {

// The batch hands back spans of rows; each span becomes one dataChanged for column 0, decoration
// role only.
ListModel::ListModel(QObject* parent)
    : QAbstractTableModel(parent),
      m_pictures([this](int first, int last) {
          emit dataChanged(index(first, 0), index(last, 0), {Qt::DecorationRole});
      })
{
    // Zero interval, single shot: the rebuild runs once the event loop is idle, and starts made
    // before it fires still give one run.
    m_indexAhead.setSingleShot(true);
    m_indexAhead.setInterval(0);
    connect(&m_indexAhead, &QTimer::timeout, this, [this] {
        guarded([this] {
            // Rows already in caption order need no index. Otherwise captionOrder is called only
            // to build m_captionIndex as a side effect; its result is discarded.
            if (m_order != Order::CaptionAscending && m_order != Order::CaptionDescending)
                captionOrder();
        });
    });
}

// Below kIndexAheadFrom (2000) items, the index waits for its first use.
void ListModel::dropCaptionIndex()
{
    m_captionIndex.clear();
    // Building the index takes tens of milliseconds at 100,000 items: done
    // when the loop is next idle, not on the first key the user types.
    if (count() >= kIndexAheadFrom)
        m_indexAhead.start();
}

// One item coming or going from outside must not cost a rebuild of the
// whole index (a sort at 100,000 items): the index follows the row, in
// linear time. Inside an update bracket or before the index exists the
// rows are left to the rebuild, or filling would be quadratic.
bool ListModel::captionIndexFollows() const { return m_updateDepth == 0 && !m_captionIndex.empty(); }

void ListModel::captionIndexInserted(int row)
{
    // The index must have covered exactly the items before this insert, one entry fewer than now;
    // anything else means it is stale and is dropped.
    if (!captionIndexFollows() || m_captionIndex.size() + 1 != m_items.size()) {
        dropCaptionIndex();
        return;
    }
    // Rows at or after the insertion point moved down by one, so their entries shift first and the
    // new row number is free. Example: index [2,0,1], insert at 1 gives [3,0,2].
    for (int& at : m_captionIndex)
        if (at >= row)
            ++at;
    const QByteArray& key = m_items[size_t(row)]->captionKey();
    // Equal keys stay in row order, as the stable sort of a rebuild has them.
    const auto place = std::lower_bound(m_captionIndex.begin(), m_captionIndex.end(), row, [&](int at, int added) {
        const int order = compareSortKeys(m_items[size_t(at)]->captionKey(), key);
        return order < 0 || (order == 0 && at < added);
    });
    m_captionIndex.insert(place, row);
}

void ListModel::captionIndexRemoved(int row)
{
    // Before this removal the index held one entry per item, one more than now.
    if (!captionIndexFollows() || m_captionIndex.size() != m_items.size() + 1) {
        dropCaptionIndex();
        return;
    }
    m_captionIndex.erase(std::remove(m_captionIndex.begin(), m_captionIndex.end(), row), m_captionIndex.end());
    for (int& at : m_captionIndex)
        if (at > row)
            --at;
}

ListModel::~ListModel()
{
    // Pending picture rows are discarded rather than emitted from a model being destroyed; then
    // every item loses its owner before m_items destroys it.
    m_pictures.discard();
    for (auto& item : m_items)
        item->m_owner = nullptr;
}

ListItem* ListModel::item(int row) const
{
    // An out-of-range row gives null rather than throwing.
    return row >= 0 && row < count() ? m_items[size_t(row)].get() : nullptr;
}

ListItem* ListModel::add(const QString& caption) { return insert(count(), caption); }

ListItem* ListModel::insert(int row, const QString& caption)
{
    // The caption is set before the row is announced, so a view never sees the item without it.
    std::unique_ptr<ListItem> made = m_factory ? m_factory() : std::make_unique<ListItem>();
    if (!made)
        throw EInvalidOperation(QStringLiteral("The list's item factory made no item"));
    made->m_caption = caption;
    return insert(row, std::move(made));
}

ListItem* ListModel::insert(int row, std::unique_ptr<ListItem> made)
{
    if (!made)
        throw EInvalidOperation(QStringLiteral("No item to insert"));
    if (made->m_owner) {
        // Its own list still owns it: not ours to delete.
        made.release();
        throw EInvalidOperation(QStringLiteral("An item of another list cannot be inserted"));
    }
    // Any row is accepted: -5 inserts at the top, and a row past the end appends.
    row = std::clamp(row, 0, count());
    // False means a reset is open (an update bracket), so no row signals are emitted here.
    const bool report = beginStructureChange();
    if (report)
        beginInsertRows({}, row, row);
    made->m_owner = this;
    m_items.insert(m_items.begin() + row, std::move(made));
    // Every item from the insertion point on gets its new row number. This costs time linear in
    // the rows that follow.
    for (int r = row; r < count(); ++r)
        m_items[size_t(r)]->m_row = r;
    // The new item's place is not checked against any order, so no sort order is assumed
    // afterwards.
    m_order = Order::Unsorted;
    captionIndexInserted(row);
    if (report)
        endInsertRows();
    return m_items[size_t(row)].get();
}

void ListModel::remove(int row)
{
    if (row < 0 || row >= count())
        return;
    const bool report = beginStructureChange();
    if (report)
        beginRemoveRows({}, row, row);
    // Ownership moves out before erase, so the item outlives its slot in the vector.
    std::unique_ptr<ListItem> gone = std::move(m_items[size_t(row)]);
    m_items.erase(m_items.begin() + row);
    for (int r = row; r < count(); ++r)
        m_items[size_t(r)]->m_row = r;
    // No owner and row -1 make isQuiet true for the item, so nothing it changes from here on is
    // reported.
    gone->m_owner = nullptr;
    gone->m_row = -1;
    captionIndexRemoved(row);
    if (report)
        endRemoveRows();
    // Destroyed after the views let go of the row: an item's destructor may
    // run user code (cancelling its work).
    gone.reset();
}

void ListModel::clear()
{
    if (m_items.empty())
        return;
    const bool report = beginStructureChange();
    if (report)
        beginResetModel();
    // Items are swapped out first and destroyed only after endResetModel, as in remove.
    std::vector<std::unique_ptr<ListItem>> gone;
    gone.swap(m_items);
    for (auto& item : gone) {
        item->m_owner = nullptr;
        item->m_row = -1;
    }
    invalidateOrder();
    m_order = Order::Unsorted;
    if (report)
        endResetModel();
    gone.clear();
}

void ListModel::beginUpdate() { ++m_updateDepth; }

void ListModel::endUpdate()
{
    // An endUpdate without a matching beginUpdate is ignored. Only the outermost one closes the
    // reset, and only if a structural change opened it.
    if (m_updateDepth == 0 || --m_updateDepth > 0)
        return;
    if (m_resetOpen) {
        m_resetOpen = false;
        endResetModel();
    }
}

bool ListModel::beginStructureChange()
{
    // Three outcomes. A reset already open gives false. Outside a bracket gives true. The first
    // change inside a bracket opens the reset and gives false.
    if (m_resetOpen)
        return false;
    // Pending rows name the items before the change.
    m_pictures.flush();
    if (m_updateDepth == 0)
        return true;
    beginResetModel();
    m_resetOpen = true;
    return false;
}

void ListModel::invalidateOrder()
{
    m_order = Order::Unsorted;
    dropCaptionIndex();
}

// Columns -------------------------------------------------------------------

int ListModel::addColumn(const ListColumn& column)
{
    // columnCount is at least 1, so the first defined column replaces the implied caption column.
    // Adding it inserts nothing and only changes the header. Adding a third definition at 2
    // inserts column 2.
    const int at = definedColumnCount();
    const bool report = !m_resetOpen && at > 0;
    if (report)
        beginInsertColumns({}, at, at);
    m_columns.push_back(column);
    if (report)
        endInsertColumns();
    else if (!m_resetOpen)
        emit headerDataChanged(Qt::Horizontal, 0, 0);
    return at;
}

void ListModel::setColumn(int i, const ListColumn& column)
{
    if (i < 0 || i >= definedColumnCount())
        return;
    m_columns[size_t(i)] = column;
    if (!m_resetOpen)
        emit headerDataChanged(Qt::Horizontal, i, i);
}

void ListModel::removeColumn(int i)
{
    if (i < 0 || i >= definedColumnCount())
        return;
    // Column 0 stays as the caption column when its definition goes.
    const bool report = !m_resetOpen && definedColumnCount() > 1;
    // Removing definition 0 shifts the rest left, so the shown count drops at the end. With 3
    // definitions, column 2 is reported as removed. With one definition the count stays 1 and
    // nothing is removed.
    const int removed = i == 0 ? definedColumnCount() - 1 : i;
    if (report)
        beginRemoveColumns({}, removed, removed);
    m_columns.erase(m_columns.begin() + i);
    if (report)
        endRemoveColumns();
    if (!m_resetOpen)
        emit headerDataChanged(Qt::Horizontal, 0, std::max(0, definedColumnCount() - 1));
}

void ListModel::clearColumns()
{
    if (m_columns.empty())
        return;
    const bool report = !m_resetOpen && definedColumnCount() > 1;
    // Column 0 stays, showing captions, so only columns 1 to n-1 go.
    if (report)
        beginRemoveColumns({}, 1, definedColumnCount() - 1);
    m_columns.clear();
    if (report)
        endRemoveColumns();
    if (!m_resetOpen)
        emit headerDataChanged(Qt::Horizontal, 0, 0);
}

// Sorting -------------------------------------------------------------------

std::vector<int> ListModel::sortedOrder(const std::function<int(int, int)>& compare, bool descending) const
{
    // The result maps new row to old row. Descending flips the comparison, so equal items keep
    // their row order in both directions. m_items is untouched here, so a throwing compare leaves
    // the list as it was.
    std::vector<int> order(m_items.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = compare(a, b);
        return descending ? c > 0 : c < 0;
    });
    return order;
}

void ListModel::sortByCaption(bool descending)
{
    // Key references are taken once, so each comparison reads no more than two stored keys. Equal
    // keys fall back to QString::compare of the plain captions.
    std::vector<const QByteArray*> keys(m_items.size());
    for (size_t i = 0; i < m_items.size(); ++i)
        keys[i] = &m_items[i]->captionKey();
    const std::vector<int> order = sortedOrder(
        [&](int a, int b) {
            if (const int c = compareSortKeys(*keys[size_t(a)], *keys[size_t(b)]))
                return c;
            return m_items[size_t(a)]->m_caption.compare(m_items[size_t(b)]->m_caption);
        },
        descending);
    applyOrder(order, descending ? Order::CaptionDescending : Order::CaptionAscending);
}

void ListModel::sortByKey(const KeyFunction& key, bool descending)
{
    // The key function runs once per item. The keys are stored in m_sortKey only after the sort
    // has produced its order.
    std::vector<QByteArray> keys(m_items.size());
    for (size_t i = 0; i < m_items.size(); ++i)
        keys[i] = key(*m_items[i]);
    const std::vector<int> order = sortedOrder(
        [&](int a, int b) {
            if (const int c = compareSortKeys(keys[size_t(a)], keys[size_t(b)]))
                return c;
            const ListItem& x = *m_items[size_t(a)];
            const ListItem& y = *m_items[size_t(b)];
            if (const int c = compareSortKeys(x.captionKey(), y.captionKey()))
                return c;
            return x.m_caption.compare(y.m_caption);
        },
        descending);
    for (size_t i = 0; i < m_items.size(); ++i)
        m_items[i]->m_sortKey = std::move(keys[i]);
    applyOrder(order, Order::Other);
}

void ListModel::sortByCompare(const CompareFunction& compare, bool descending)
{
    // The compare function runs for every pair and decides alone, with no caption fallback.
    const std::vector<int> order = sortedOrder(
        [&](int a, int b) { return compare(*m_items[size_t(a)], *m_items[size_t(b)]); }, descending);
    applyOrder(order, Order::Other);
}

void ListModel::sortByGroupAndCaption(const GroupFunction& group, bool descending)
{
    struct Entry {
        int pinned;
        int group;
        const QByteArray* key;
    };
    std::vector<Entry> entries(m_items.size());
    for (size_t i = 0; i < m_items.size(); ++i) {
        const SortGroup g = group(*m_items[i]);
        entries[i] = {g.pinned, g.group, &m_items[i]->captionKey()};
    }
    std::vector<int> order(m_items.size());
    std::iota(order.begin(), order.end(), 0);
    // Pinned ranks always compare ascending; group and caption comparisons are multiplied by
    // direction. With folders as group 0 and files as group 1, a descending sort gives (0 - 1) *
    // -1 = 1, so files come first.
    const int direction = descending ? -1 : 1;
    const auto earlier = [&](int a, int b) {
        const Entry& x = entries[size_t(a)];
        const Entry& y = entries[size_t(b)];
        if (x.pinned != y.pinned)
            return x.pinned < y.pinned;
        if (x.group != y.group)
            return (x.group - y.group) * direction < 0;
        return compareSortKeys(*x.key, *y.key) * direction < 0;
    };
    // Items that came in order (a folder another view sorted first) cost
    // one pass instead of a sort.
    if (!std::is_sorted(order.begin(), order.end(), earlier))
        std::stable_sort(order.begin(), order.end(), earlier);

    // Each group's new rows are already in caption order (mirrored when
    // descending), so the caption index for type-ahead is a merge of the
    // groups: linear, where a rebuild is another full sort.
    const auto keyAt = [&](int row) -> const QByteArray& { return *entries[size_t(order[size_t(row)])].key; };
    // The rebuild's order: by key, equal keys by row.
    const auto before = [&](int a, int b) {
        const int c = compareSortKeys(keyAt(a), keyAt(b));
        return c < 0 || (c == 0 && a < b);
    };
    std::vector<int> index;
    std::vector<int> run;
    std::vector<int> merged;
    int groups = 0;
    // Each run of equal pinned and group ranks occupies consecutive new rows from start to end -
    // 1. A run is merged into the index in linear time. After 16 runs the loop stops and the index
    // is given up.
    for (size_t start = 0; start < order.size() && groups <= kMergedGroupsAtMost; ++groups) {
        const Entry& head = entries[size_t(order[start])];
        size_t end = start + 1;
        while (end < order.size() && entries[size_t(order[end])].pinned == head.pinned &&
               entries[size_t(order[end])].group == head.group)
            ++end;
        run.resize(end - start);
        std::iota(run.begin(), run.end(), int(start));
        // A descending run holds falling keys, so reversing it gives rising keys. Example: new
        // rows 4,5,6 with keys c,a,a reverse to 6,5,4. The equal block 6,5 is turned back, giving
        // 5,6,4: by key, then by row.
        if (descending) {
            std::reverse(run.begin(), run.end());
            // Equal keys kept their earlier order in the sort, which the
            // mirror turned round: turn them back.
            for (size_t i = 0; i < run.size();) {
                size_t j = i + 1;
                while (j < run.size() && compareSortKeys(keyAt(run[i]), keyAt(run[j])) == 0)
                    ++j;
                std::reverse(run.begin() + qsizetype(i), run.begin() + qsizetype(j));
                i = j;
            }
        }
        merged.clear();
        merged.reserve(index.size() + run.size());
        std::merge(index.begin(), index.end(), run.begin(), run.end(), std::back_inserter(merged), before);
        index.swap(merged);
        start = end;
    }
    // An empty index makes applyOrder leave the index to the idle rebuild.
    if (groups > kMergedGroupsAtMost)
        index.clear();
    applyOrder(order, Order::Other, std::move(index));
}

void ListModel::applyOrder(const std::vector<int>& newOrder, Order order, std::vector<int> captionIndex)
{
    // While a reset is open, views re-read everything at endResetModel, so no layout signals are
    // sent and no selection is carried.
    const bool report = !m_resetOpen;
    // The selection leaves the selection model before the change and comes
    // back in one call after it, mapped to the new rows (see the header).
    // Plain rows: the selection's own indexes are persistent and would move.
    struct Span {
        int top;
        int bottom;
        int left;
        int right;
    };
    std::vector<Span> selected;
    // Ranges are copied as plain numbers before the selection is cleared, with its signals
    // blocked.
    const bool carry = report && m_selection && m_selection->model() == this && m_selection->hasSelection();
    if (carry) {
        for (const QItemSelectionRange& range : m_selection->selection()) {
            if (range.isValid())
                selected.push_back({range.top(), range.bottom(), range.left(), range.right()});
        }
        const QSignalBlocker quiet(m_selection);
        m_selection->clearSelection();
    }
    if (report) {
        // Pending picture rows are reported in the old numbering before the layout change.
        m_pictures.flush();
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    }
    std::vector<std::unique_ptr<ListItem>> sorted(m_items.size());
    std::vector<int> newRowOf(m_items.size());
    // newRowOf is the inverse of newOrder. Example: newOrder [2,0,1] gives newRowOf [1,2,0].
    for (size_t row = 0; row < newOrder.size(); ++row) {
        const int old = newOrder[row];
        sorted[row] = std::move(m_items[size_t(old)]);
        sorted[row]->m_row = int(row);
        newRowOf[size_t(old)] = int(row);
    }
    m_items.swap(sorted);
    // The index passed in replaces the dropped one only if it covers every item. The timer that
    // dropCaptionIndex may have started is then stopped.
    dropCaptionIndex();
    if (!captionIndex.empty() && captionIndex.size() == m_items.size()) {
        m_captionIndex = std::move(captionIndex);
        m_indexAhead.stop();
    }
    m_order = order;
    if (report) {
        // Every persistent index, such as a view's current index, moves to its item's new row and
        // keeps its column.
        const QModelIndexList from = persistentIndexList();
        QModelIndexList to;
        to.reserve(from.size());
        for (const QModelIndex& old : from)
            to.append(index(newRowOf[size_t(old.row())], old.column()));
        changePersistentIndexList(from, to);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }
    if (carry) {
        // Each selected row at its new place with its columns, then runs of
        // rows with the same columns joined into ranges.
        struct Cell {
            int left;
            int right;
            int row;
            bool operator<(const Cell& o) const { return std::tie(left, right, row) < std::tie(o.left, o.right, o.row); }
        };
        std::vector<Cell> cells;
        for (const Span& span : selected) {
            for (int row = span.top; row <= span.bottom; ++row)
                cells.push_back({span.left, span.right, newRowOf[size_t(row)]});
        }
        std::sort(cells.begin(), cells.end());
        QItemSelection moved;
        for (size_t i = 0; i < cells.size();) {
            size_t j = i + 1;
            while (j < cells.size() && cells[j].left == cells[i].left && cells[j].right == cells[i].right &&
                   cells[j].row <= cells[j - 1].row + 1)
                ++j;
            moved.append(
                QItemSelectionRange(index(cells[i].row, cells[i].left), index(cells[j - 1].row, cells[i].right)));
            i = j;
        }
        // The same items end up selected, so the reselection is done without selection signals.
        const QSignalBlocker quiet(m_selection);
        m_selection->select(moved, QItemSelectionModel::Select);
    }
}

CaptionOrder ListModel::captionOrder() const
{
    CaptionOrder result;
    result.count = count();
    const int last = count() - 1;
    // Sorted by caption, positions are the rows themselves. Descending maps position p to row last
    // - p: with 10 items, p = 0 reads row 9.
    if (m_order == Order::CaptionAscending) {
        result.keyAt = [this](int p) -> const QByteArray& { return m_items[size_t(p)]->captionKey(); };
        result.captionAt = [this](int p) -> const QString& { return m_items[size_t(p)]->m_caption; };
        return result;
    }
    if (m_order == Order::CaptionDescending) {
        result.mapping = CaptionOrder::Mapping::Reversed;
        result.keyAt = [this, last](int p) -> const QByteArray& { return m_items[size_t(last - p)]->captionKey(); };
        result.captionAt = [this, last](int p) -> const QString& { return m_items[size_t(last - p)]->m_caption; };
        return result;
    }
    // The index is rebuilt by a stable sort on the caption key alone, so equal keys stay in row
    // order. The lambdas read the items at call time, not a copy.
    if (m_captionIndex.size() != m_items.size()) {
        std::vector<const QByteArray*> keys(m_items.size());
        for (size_t i = 0; i < m_items.size(); ++i)
            keys[i] = &m_items[i]->captionKey();
        m_captionIndex.resize(m_items.size());
        std::iota(m_captionIndex.begin(), m_captionIndex.end(), 0);
        std::stable_sort(m_captionIndex.begin(), m_captionIndex.end(),
                         [&](int a, int b) { return compareSortKeys(*keys[size_t(a)], *keys[size_t(b)]) < 0; });
    }
    result.mapping = CaptionOrder::Mapping::Arbitrary;
    result.keyAt = [this](int p) -> const QByteArray& {
        return m_items[size_t(m_captionIndex[size_t(p)])]->captionKey();
    };
    result.captionAt = [this](int p) -> const QString& {
        return m_items[size_t(m_captionIndex[size_t(p)])]->m_caption;
    };
    result.rowAt = [this](int p) { return m_captionIndex[size_t(p)]; };
    return result;
}

// Change reports ------------------------------------------------------------

bool ListModel::isQuiet(const ListItem* item) const
{
    // Quiet covers four cases: a reset is open, the item is being drawn, it belongs to another
    // list or none, or it has no row.
    return m_resetOpen || item == m_quietItem || item->m_owner != this || item->m_row < 0;
}

void ListModel::textChanged(ListItem* item, bool caption)
{
    // A caption order becomes Unsorted. Other stays, because it never claimed caption order. The
    // index is dropped even when the change goes unreported.
    if (caption) {
        // The order by caption no longer holds for certain.
        if (m_order != Order::Other)
            m_order = Order::Unsorted;
        dropCaptionIndex();
    }
    if (isQuiet(item))
        return;
    // The whole row is reported, since data() may show this text in any column.
    emit dataChanged(index(item->m_row, 0), index(item->m_row, columnCount() - 1),
                     {Qt::DisplayRole, Qt::EditRole});
}

void ListModel::pictureChanged(ListItem* item)
{
    // The row waits in the batch and is reported with its neighbours later.
    if (!isQuiet(item))
        m_pictures.add(item->m_row);
}

// QAbstractItemModel --------------------------------------------------------

int ListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

int ListModel::columnCount(const QModelIndex& parent) const
{
    // With no columns defined there is still one column, the captions.
    return parent.isValid() ? 0 : std::max(1, definedColumnCount());
}

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count() || index.column() >= columnCount())
        return {};
    const ListItem& it = *m_items[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::AccessibleTextRole:
        if (index.column() == 0)
            return shownCaption(it);
        // Column i shows sub item i - 1. A missing sub item shows as an empty string.
        return index.column() - 1 < it.m_subItems.size() ? it.m_subItems[index.column() - 1] : QString();
    case Qt::TextAlignmentRole:
        // Alignment is given only for defined columns, so a list without column definitions has
        // none.
        if (index.column() < definedColumnCount())
            return QVariant::fromValue(m_columns[size_t(index.column())].alignment | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QString ListModel::shownCaption(const ListItem& item) const
{
    return m_captionText ? m_captionText(item.m_caption) : item.m_caption;
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= definedColumnCount())
        return {};
    const ListColumn& c = m_columns[size_t(section)];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return c.caption;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(c.alignment | Qt::AlignVCenter);
    default:
        return {};
    }
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Only the caption column can be edited.
    if (m_editable && index.column() == 0)
        f |= Qt::ItemIsEditable;
    return f;
}

void ListModel::sort(int column, Qt::SortOrder order)
{
    // Out-of-range columns are ignored. The model never reorders itself here.
    if (column >= 0 && column < columnCount())
        emit sortRequested(column, order);
}

}  // namespace framework
