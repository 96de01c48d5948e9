// Sort state, the column chooser and column widths of the shell list view.
#include "controls/views/BaseShellListView.h"

#include "framework/ErrorBox.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QSet>
#include <QTreeView>

namespace controls {

using namespace shell;

namespace {

// The column state flag of columns meant for secondary views only.
constexpr std::uint32_t kSecondaryUiColumn = 0x80;
// Room around a fitted column's widest text.
constexpr int kFitPadding = 12;

}  // namespace

void TZavBaseShellListView::SortByColumn(int column)
{
    if (column != m_sortColumnState)
        m_sortColumnState = column;
    else
        m_sortDescendingState = !m_sortDescendingState;
    UpdateSortArrows();
    SortItems();
}

void TZavBaseShellListView::ChooseSortColumn(int column)
{
    // Whoever picks another column expects it from its first value up, not
    // in the direction the last column happened to be in.
    if (column != m_sortColumnState)
        m_sortDescendingState = false;
    SortByColumn(column);
}

void TZavBaseShellListView::UpdateSortArrows()
{
    // The header's own indicator is the arrow; the framework keeps it in
    // step with the details view whenever that view exists.
    setSortIndicator(m_sortColumnState < columnCount() || columnCount() == 0 ? m_sortColumnState : -1,
                     m_sortDescendingState);
}

// ---- Column chooser ------------------------------------------------------------------

QMenu* TZavBaseShellListView::HeaderMenu()
{
    if (m_headerMenu)
        return m_headerMenu;
    auto* menu = new QMenu(this);
    QSet<QString> titles;
    for (int i = 0; i < kShellColumnCount; ++i) {
        if (m_browser->ColumnState(i) & kSecondaryUiColumn)
            continue;
        const QString title = m_browser->DetailsText(i, true);
        if (title.isEmpty())
            break;
        if (titles.contains(title))
            continue;
        titles.insert(title);
        QAction* action = menu->addAction(title);
        action->setCheckable(true);
        action->setChecked(ColumnMap[size_t(i)] != kColumnHidden);
        action->setEnabled(i != 0);
        action->setData(i);
        connect(action, &QAction::toggled, this, [this, i](bool checked) {
            framework::guarded([&] { ShowShellColumn(m_browser->ColumnId(i), checked); });
        });
    }
    m_headerMenu = menu;
    return menu;
}

void TZavBaseShellListView::DropHeaderMenu()
{
    if (m_headerMenu)
        m_headerMenu->deleteLater();
    m_headerMenu = nullptr;
}

void TZavBaseShellListView::showHeaderMenu(const QPoint& pos)
{
    auto* tree = qobject_cast<QTreeView*>(currentView());
    if (!tree)
        return;
    HeaderMenu()->popup(tree->header()->mapToGlobal(pos));
}

int TZavBaseShellListView::ShowShellColumn(const platform::ColumnId& id, bool show)
{
    const int i = m_browser->ColumnIndexOfId(id);
    if (i < 0 || i >= kShellColumnCount)
        return -1;
    int result = -1;
    beginUpdate();
    try {
        if (show) {
            ColumnMap[size_t(i)] = kColumnRequested;
            RebuildColumns();
            result = ShellColumnPosition(id);
        } else if (i != 0) {
            ColumnMap[size_t(i)] = kColumnHidden;
            RebuildColumns();
        }
    } catch (...) {
        endUpdate();
        throw;
    }
    endUpdate();
    return result;
}

int TZavBaseShellListView::ShellColumnPosition(const platform::ColumnId& id)
{
    const int i = m_browser->ColumnIndexOfId(id);
    return i < 0 || i >= kShellColumnCount ? -1 : ColumnMap[size_t(i)];
}

// ---- Widths ---------------------------------------------------------------------------

void TZavBaseShellListView::StretchColumn()
{
    const int n = columnCount();
    if (m_autoSizeColumn < 0 || m_autoSizeColumn >= n)
        return;
    int sum = 0;
    for (int i = 0; i < n; ++i)
        sum += column(i).width;
    QAbstractItemView* details = currentView();
    const int client = qobject_cast<QTreeView*>(details) ? details->viewport()->width() : width();
    const int own = column(m_autoSizeColumn).width;
    setColumnWidth(m_autoSizeColumn, qMax(80, own + client - sum));
}

void TZavBaseShellListView::FitAllColumns()
{
    const QFontMetrics metrics(font());
    const int n = columnCount();
    std::vector<int> widths(size_t(n), 0);
    for (int c = 0; c < n; ++c)
        widths[size_t(c)] = metrics.horizontalAdvance(column(c).caption);
    for (int row = 0; row < count(); ++row) {
        const framework::ListItem* it = item(row);
        if (n > 0)
            widths[0] = qMax(widths[0], metrics.horizontalAdvance(it->caption()));
        const QStringList& subs = it->subItems();
        for (int c = 1; c < n && c - 1 < subs.size(); ++c)
            widths[size_t(c)] = qMax(widths[size_t(c)], metrics.horizontalAdvance(subs[c - 1]));
    }
    // The first column also holds the state picture and the small icon.
    const int pictures = (stateImages() ? stateImages()->width() : 0) + (smallImages() ? smallImages()->width() : 16);
    for (int c = 0; c < n; ++c)
        setColumnWidth(c, widths[size_t(c)] + kFitPadding + (c == 0 ? pictures : 0));
}

}  // namespace controls
