// ListView: selection, search, hit tests, editing and the handlers the
// delegate and the views call.
#include "framework/ListView.h"

#include "framework/ErrorBox.h"
#include "framework/ListViews_p.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QToolTip>
#include <QItemSelectionModel>

#include <algorithm>
#include <utility>

namespace framework {

// Selection -------------------------------------------------------------------

void ListView::setMultiSelect(bool on)
{
    m_multiSelect = on;
    for (QAbstractItemView* view : m_views) {
        if (view)
            view->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    }
}

// Collects the selection as row ranges, sorted by first row, with overlapping or adjacent ranges
// merged. For example {5,7},{0,2},{3,3},{6,9} sorts to {0,2},{3,3},{5,7},{6,9} and merges to
// {0,3},{5,9}.
std::vector<RowRange> ListView::selectedRanges() const
{
    const QItemSelection selection = m_selection->selection();
    std::vector<RowRange> ranges;
    ranges.reserve(size_t(selection.size()));
    for (const QItemSelectionRange& range : selection) {
        if (range.isValid())
            ranges.push_back({range.top(), range.bottom()});
    }
    // A row selected in the details view comes as one range per column span,
    // and selections made piece by piece may overlap.
    std::sort(ranges.begin(), ranges.end(), [](const RowRange& a, const RowRange& b) { return a.first < b.first; });
    std::vector<RowRange> merged;
    merged.reserve(ranges.size());
    for (const RowRange& r : ranges) {
        // A range that starts at most one row past the previous end joins it. {3,3} after {0,2}
        // gives {0,3}, but {5,7} after {0,3} starts a new range because 5 > 4.
        if (!merged.empty() && r.first <= merged.back().last + 1)
            merged.back().last = std::max(merged.back().last, r.last);
        else
            merged.push_back(r);
    }
    return merged;
}

// Painting asks this once per row, so the merged ranges are read once and reused until
// m_drawnSelectionRead is cleared.
bool ListView::drawnSelected(int row) const
{
    if (!m_drawnSelectionRead) {
        m_drawnSelection = selectedRanges();
        m_drawnSelectionRead = true;
    }
    // upper_bound finds the first range starting after row. Only the range before it can hold row,
    // since the ranges are sorted and disjoint. With {0,3},{5,9}, row 4 lands after {0,3}, and 3 <
    // 4 gives false. Row 7 lands after {5,9}, and 9 >= 7 gives true.
    const auto after = std::upper_bound(m_drawnSelection.begin(), m_drawnSelection.end(), row,
                                        [](int r, const RowRange& range) { return r < range.first; });
    return after != m_drawnSelection.begin() && std::prev(after)->last >= row;
}

// Summing the merged ranges counts each row once even when Qt reports overlapping spans:
// {0,3},{5,9} gives 4 + 5 = 9.
int ListView::selectedCount() const
{
    int n = 0;
    for (const RowRange& r : selectedRanges())
        n += r.last - r.first + 1;
    return n;
}

// Returns the item with the lowest selected row, which need not be the focused item.
ListItem* ListView::selectedItem() const
{
    const std::vector<RowRange> ranges = selectedRanges();
    return ranges.empty() ? nullptr : item(ranges.front().first);
}

std::vector<ListItem*> ListView::selectedItems() const
{
    std::vector<ListItem*> items;
    // Items come in ascending row order, one per selected row.
    for (const RowRange& r : selectedRanges()) {
        for (int row = r.first; row <= r.last; ++row)
            items.push_back(item(row));
    }
    return items;
}

void ListView::selectRanges(const std::vector<RowRange>& ranges, bool clearFirst)
{
    QItemSelection selection;
    selection.reserve(qsizetype(ranges.size()));
    // Each range is clipped to the rows that exist and ranges wholly outside are dropped. With 10
    // rows, {-2,3} becomes {0,3} and {12,15} is skipped. With no rows, last is -1 and every range
    // is dropped. The Clear flag still empties the selection then.
    const int last = count() - 1;
    // Each range spans every column, so whole rows are selected without the Rows flag.
    const int lastColumn = m_model->columnCount() - 1;
    for (const RowRange& r : ranges) {
        const int first = std::max(0, r.first);
        const int end = std::min(last, r.last);
        if (first <= end)
            selection.append(QItemSelectionRange(m_model->index(first, 0), m_model->index(end, lastColumn)));
    }
    // Whole rows are spelled out here: with the Rows flag Qt widens range by
    // range, merging each into the rest, which is quadratic on a scattered
    // selection (minutes for 50,000 ranges).
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::Select;
    if (clearFirst)
        flags |= QItemSelectionModel::Clear;
    m_selection->select(selection, flags);
}

void ListView::selectAll()
{
    if (count() > 0)
        selectRanges({{0, count() - 1}});
}

void ListView::clearSelection() { m_selection->clearSelection(); }

// The current index, which may differ from the selected rows.
ListItem* ListView::focusedItem() const
{
    const QModelIndex current = m_selection->currentIndex();
    return current.isValid() ? item(current.row()) : nullptr;
}

void ListView::makeCurrent(ListItem* target)
{
    // Null items and items of another model are ignored.
    if (!target || target->owner() != m_model)
        return;
    const QModelIndex index = m_model->index(target->index(), 0);
    // The target becomes current and the only selected row.
    m_selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(target);
}

// Search and hit tests -------------------------------------------------------

ListItem* ListView::findCaption(int startRow, const QString& value, bool partial, bool inclusive, bool wrap) const
{
    const int n = count();
    if (n == 0)
        return nullptr;
    // A partial match is a case-insensitive prefix match. Otherwise the whole caption must be
    // equal, ignoring case.
    const auto matches = [&](int row) {
        const QString& caption = item(row)->caption();
        return partial ? caption.startsWith(value, Qt::CaseInsensitive)
                       : caption.compare(value, Qt::CaseInsensitive) == 0;
    };
    // Search starts at startRow, or just after it, clamped to 0..n. With n = 5, startRow 2 and not
    // inclusive, rows 3 and 4 are scanned first. A wrap then scans rows 0 to 2, so startRow itself
    // is checked last.
    const int first = std::clamp(inclusive ? startRow : startRow + 1, 0, n);
    for (int row = first; row < n; ++row) {
        if (matches(row))
            return item(row);
    }
    for (int row = 0; wrap && row < std::min(first, n); ++row) {
        if (matches(row))
            return item(row);
    }
    return nullptr;
}

ListItem* ListView::findCaptionPrefix(const QString& prefix, int afterRow) const
{
    return item(framework::findCaptionPrefix(m_model->captionOrder(), prefix, afterRow));
}

ListItem* ListView::keyboardSearch(const QString& typed)
{
    if (typed.isEmpty())
        return nullptr;
    const TypeAheadBuffer::Search search = m_typed.type(typed, m_clock.elapsed());
    const ListItem* focused = focusedItem();
    // The prefix search continues after the focused row only when the buffer reports next and an
    // item has focus. Otherwise it passes -1.
    ListItem* found = findCaptionPrefix(search.prefix, search.next && focused ? focused->index() : -1);
    // A match becomes current and the sole selection.
    if (found)
        makeCurrent(found);
    return found;
}

ListItem* ListView::itemAt(const QPoint& pos) const
{
    QAbstractItemView* view = currentView();
    if (!view)
        return nullptr;
    // pos is in this widget's coordinates and must be mapped into the viewport's before indexAt.
    const QModelIndex index = view->indexAt(view->viewport()->mapFrom(this, pos));
    return index.isValid() ? item(index.row()) : nullptr;
}

QRect ListView::itemRect(const ListItem* target) const
{
    QAbstractItemView* view = currentView();
    if (!view || !target || target->owner() != m_model)
        return {};
    const QRect rect = view->visualRect(m_model->index(target->index(), 0));
    // An empty visual rect yields a null QRect rather than a mapped empty one.
    if (rect.isEmpty())
        return {};
    // Maps the top-left back to this widget's coordinates; the size is unchanged.
    return QRect(view->viewport()->mapTo(this, rect.topLeft()), rect.size());
}

void ListView::scrollTo(const ListItem* target)
{
    if (QAbstractItemView* view = currentView(); view && target && target->owner() == m_model)
        view->scrollTo(m_model->index(target->index(), 0));
}

// Editing -------------------------------------------------------------------

void ListView::setReadOnly(bool on)
{
    m_readOnly = on;
    m_model->setEditable(!on);
}

bool ListView::editCaption(ListItem* target)
{
    QAbstractItemView* view = currentView();
    if (!view || !target || target->owner() != m_model)
        return false;
    const QModelIndex index = m_model->index(target->index(), 0);
    view->scrollTo(index);
    // This goes through the view's virtual edit override with AllEditTriggers, which asks mayEdit.
    // The editor may therefore be refused, and isEditing reports whether one actually opened.
    view->edit(index);
    return isEditing();
}

bool ListView::isEditing() const
{
    QAbstractItemView* view = currentView();
    // Only the two view types can report an open editor; any other view gives false.
    if (const auto* list = qobject_cast<const ListPresentationView*>(view))
        return list->isEditing();
    const auto* details = qobject_cast<const ListDetailsView*>(view);
    return details && details->isEditing();
}

bool ListView::mayEdit(const QModelIndex& index)
{
    ListItem* target = item(index.row());
    // Only the caption column is editable. Read-only lists and missing items are refused before
    // the handler runs.
    if (m_readOnly || !target || index.column() != 0)
        return false;
    bool allowed = true;
    // A handler that fails inside guarded counts as a refusal.
    if (m_onEditing && !guarded([&] { allowed = m_onEditing(*target); }))
        allowed = false;
    return allowed;
}

bool ListView::commitEdit(ListItem& target, const QString& text)
{
    QString accepted = text;
    bool keep = true;
    // Cleared first so that only a request to keep editing made during this handler call counts.
    m_keepEditing = false;
    if (m_onEdited && !guarded([&] { keep = m_onEdited(target, accepted); }))
        keep = false;
    // The editor stays open only when the handler both rejected the text and asked to keep
    // editing. Rejected without that request, it closes with the caption unchanged. std::exchange
    // also leaves the flag cleared for the next edit.
    const bool stayOpen = std::exchange(m_keepEditing, false) && !keep;
    if (keep)
        target.setCaption(accepted);
    return !stayOpen;
}

bool ListView::mayEditOnClick(int row) const
{
    // A pending type-ahead search blocks editing by click.
    if (m_typed.pending(m_clock.elapsed()))
        return false;
    const QModelIndex current = m_selection->currentIndex();
    if (!current.isValid() || current.row() != row)
        return false;
    const std::vector<RowRange> ranges = selectedRanges();
    // Only when the clicked row is current and the sole selected row. Selection {3,3} with current
    // row 3 allows row 3; {3,4} does not.
    return ranges.size() == 1 && ranges.front() == RowRange{row, row};
}

// Handlers the delegate calls ------------------------------------------------

void ListView::requestImage(ListItem& target)
{
    if (m_onImageRequest) {
        m_model->setQuietItem(&target);
        // alive lets the flag be set only if the item still exists after the handler.
        const ListItemRef alive(&target);
        guarded([&] { m_onImageRequest(target); });
        m_model->setQuietItem(nullptr);
        // The flag is set afterwards, so that the handler's own reset of the
        // image index does not ask again, and a failing handler is not asked
        // on every paint.
        if (ListItem* still = alive.item())
            still->setImageRequested(true);
        return;
    }
    // With no handler, the flag is set at once so the item is not asked for again.
    target.setImageRequested(true);
}

QColor ListView::itemColour(const ListItem& target) const
{
    // Stays an invalid QColor when there is no handler or the handler fails.
    QColor colour;
    if (m_onItemColour)
        guarded([&] { colour = m_onItemColour(target); });
    return colour;
}

QString ListView::toolTip(const ListItem& target) const
{
    QString text;
    if (m_onToolTip)
        guarded([&] { text = m_onToolTip(target); });
    return text;
}

QSize ListView::cursorSize()
{
    // The cursor theme's size as X clients are told it; Xcursor's own
    // default otherwise.
    const int size = qEnvironmentVariableIntValue("XCURSOR_SIZE");
    // qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number, so either
    // case falls back to 24.
    return size > 0 ? QSize(size, size) : QSize(24, 24);
}

void ListView::showItemTip(const ListItem* target, const QString& text)
{
    QAbstractItemView* view = currentView();
    // The cell is clipped to the viewport, so an item scrolled out of view gives an empty cell and
    // the tip is hidden.
    const QRect cell = view && target && target->owner() == m_model
                           ? view->visualRect(m_model->index(target->index(), 0)).intersected(view->viewport()->rect())
                           : QRect();
    if (text.isEmpty() || cell.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    QWidget* viewport = view->viewport();
    // The tip sits one cursor size below and right of the cell's corner. With a 24-pixel cursor
    // and the cell at (10,40), it goes to viewport (34,64), then global.
    const QPoint at = viewport->mapToGlobal(cell.topLeft() + QPoint(cursorSize().width(), cursorSize().height()));
    // Passing cell makes Qt hide the tip once the mouse leaves that cell.
    QToolTip::showText(at, text, viewport, cell);
    // Qt places its tip by the mouse and as wide as the longest line: put
    // it where the item is and no wider than the list.
    const int maxWidth = viewport->width();
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* label = qobject_cast<QLabel*>(top);
        if (!label || label->objectName() != QLatin1String("qtooltip_label") || !label->isVisible())
            continue;
        label->setWordWrap(true);
        label->setMaximumWidth(maxWidth);
        const int width = qMin(label->sizeHint().width(), maxWidth);
        // heightForWidth may report no value (<= 0), and the size hint's height is used then. With
        // a 300-pixel viewport and a 500-pixel hint, the label becomes 300 wide and wraps.
        label->resize(width, label->heightForWidth(width) > 0 ? label->heightForWidth(width) : label->sizeHint().height());
        label->move(at);
    }
}

}  // namespace framework
