#include "framework/ListViews_p.h"

#include "framework/ErrorBox.h"

#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <functional>
#include <vector>

namespace framework {

namespace {

// Asks the list only for edits the view would start anyway: Qt calls edit()
// on every click and key press, and the handler must not run for those.
bool wantsEdit(const QAbstractItemView* view, QAbstractItemView::EditTrigger trigger)
{
    return trigger == QAbstractItemView::AllEditTriggers || (view->editTriggers() & trigger);
}

// The item under the mouse when the viewport tracks hovering (Qt keeps its
// own hover index private).
QModelIndex hoveredIndex(const QAbstractItemView* view)
{
    const QWidget* viewport = view->viewport();
    if (!viewport->testAttribute(Qt::WA_Hover) || !viewport->underMouse())
        return {};
    return view->indexAt(viewport->mapFromGlobal(QCursor::pos()));
}

// Calls stale whenever rows or columns come, go or move; the connections
// made replace those in `watch`.
void watchStructure(QAbstractItemModel* model, QObject* context, const std::function<void()>& stale,
                    std::vector<QMetaObject::Connection>& watch)
{
    for (const QMetaObject::Connection& c : watch)
        QObject::disconnect(c);
    watch.clear();
    if (!model)
        return;
    watch.push_back(QObject::connect(model, &QAbstractItemModel::rowsInserted, context, stale));
    watch.push_back(QObject::connect(model, &QAbstractItemModel::rowsRemoved, context, stale));
    watch.push_back(QObject::connect(model, &QAbstractItemModel::rowsMoved, context, stale));
    watch.push_back(QObject::connect(model, &QAbstractItemModel::columnsInserted, context, stale));
    watch.push_back(QObject::connect(model, &QAbstractItemModel::columnsRemoved, context, stale));
    watch.push_back(QObject::connect(model, &QAbstractItemModel::columnsMoved, context, stale));
    watch.push_back(QObject::connect(model, &QAbstractItemModel::layoutChanged, context, stale));
    watch.push_back(QObject::connect(model, &QAbstractItemModel::modelReset, context, stale));
}

// Far outside any contents: a paint event for it draws no item.
const QRect kNowhere(-(1 << 29), -(1 << 29), 1, 1);

}  // namespace

// ---- Slow click ------------------------------------------------------------------

SlowClickEdit::SlowClickEdit(QAbstractItemView* view, ListView* owner, std::function<void(const QModelIndex&)> edit)
    : m_view(view), m_owner(owner), m_edit(std::move(edit))
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, view, [this] { guarded([&] { elapsed(); }); });
}

void SlowClickEdit::pressed(const QModelIndex& index, const QMouseEvent& event)
{
    // Any press ends the wait: a second click makes a double click, and a
    // click elsewhere has nothing to do with the first.
    cancel();
    if (event.button() != Qt::LeftButton || event.modifiers() != Qt::NoModifier || !index.isValid()
        || index.column() != 0 || m_owner->isEditing() || !m_owner->mayEditOnClick(index.row()))
        return;
    m_pressed = index;
}

void SlowClickEdit::released(const QModelIndex& index, const QMouseEvent& event)
{
    if (!m_pressed.isValid())
        return;
    // Still waiting after an earlier click: this release ends a press the
    // view never saw, the second of a double click that an owner took
    // before the view (widgets get press, release, double click, release).
    if (m_timer.isActive() || event.button() != Qt::LeftButton || index != m_pressed || m_owner->isEditing()) {
        cancel();
        return;
    }
    m_timer.start(QApplication::doubleClickInterval());
}

void SlowClickEdit::cancel()
{
    m_timer.stop();
    m_pressed = QPersistentModelIndex();
}

void SlowClickEdit::elapsed()
{
    const QModelIndex index = m_pressed;
    m_pressed = QPersistentModelIndex();
    // What held at the press must still hold: the item may have gone, the
    // selection may have changed under it, or a key may have been typed.
    if (!index.isValid() || !m_view->isVisible() || !m_view->hasFocus() || m_owner->isEditing()
        || !m_owner->mayEditOnClick(index.row()))
        return;
    m_edit(index);
}

// ---- Icons and list -------------------------------------------------------------

ListPresentationView::ListPresentationView(ListView* owner)
    : QListView(owner), m_owner(owner),
      m_slowClick(this, owner, [this](const QModelIndex& index) { edit(index, AllEditTriggers, nullptr); })
{
}

void ListPresentationView::keyboardSearch(const QString& search)
{
    guarded([&] { m_owner->keyboardSearch(search); });
}

bool ListPresentationView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (wantsEdit(this, trigger) && !m_owner->mayEdit(index))
        return false;
    return QListView::edit(index, trigger, event);
}

void ListPresentationView::mousePressEvent(QMouseEvent* event)
{
    m_slowClick.pressed(indexAt(event->position().toPoint()), *event);
    QListView::mousePressEvent(event);
}

void ListPresentationView::mouseReleaseEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    QListView::mouseReleaseEvent(event);
    m_slowClick.released(index, *event);
}

void ListPresentationView::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_slowClick.cancel();
    QListView::mouseDoubleClickEvent(event);
}

void ListPresentationView::keyPressEvent(QKeyEvent* event)
{
    m_slowClick.cancel();
    QListView::keyPressEvent(event);
}

void ListPresentationView::focusOutEvent(QFocusEvent* event)
{
    m_slowClick.cancel();
    QListView::focusOutEvent(event);
}

void ListPresentationView::setModel(QAbstractItemModel* model)
{
    m_layoutStale = true;
    QListView::setModel(model);
    watchStructure(model, this, [this] { m_layoutStale = true; }, m_watch);
}

void ListPresentationView::doItemsLayout()
{
    if (isHidden()) {
        m_layoutOwed = true;
        return;
    }
    // Qt lays the items out within the largest viewport, less a scroll
    // bar's width where one may come: a scroll bar that comes or goes
    // afterwards moves no item, only the scroll ranges.
    if (!m_layoutOwed && !m_layoutStale && m_laidOutBounds == maximumViewportSize() && m_laidOutGrid == gridSize()) {
        updateGeometries();
        viewport()->update();
        return;
    }
    m_layoutOwed = false;
    m_layoutStale = false;
    QListView::doItemsLayout();
    m_laidOutBounds = maximumViewportSize();
    m_laidOutGrid = gridSize();
}

bool ListPresentationView::event(QEvent* event)
{
    if (event->type() == QEvent::ShowToParent && m_layoutOwed)
        scheduleDelayedItemsLayout();
    return QListView::event(event);
}

void ListPresentationView::paintEvent(QPaintEvent* event)
{
    QAbstractItemDelegate* delegate = itemDelegate();
    if (!delegate || !model())
        return;
    const QRect exposed = event->rect();
    // Cells are uniform and tile the contents, so probing the exposed area
    // one cell apart finds the first and the last row drawn; rows between
    // them that lie outside are skipped below.
    QSize step = gridSize();
    if (!step.isValid() || step.isEmpty())
        step = QSize(16, 16);
    int first = INT_MAX;
    int last = -1;
    for (int y = exposed.top();; y += step.height()) {
        const int atY = std::min(y, exposed.bottom());
        for (int x = exposed.left();; x += step.width()) {
            const int atX = std::min(x, exposed.right());
            const QModelIndex index = indexAt(QPoint(atX, atY));
            if (index.isValid()) {
                first = std::min(first, index.row());
                last = std::max(last, index.row());
            }
            if (atX >= exposed.right())
                break;
        }
        if (atY >= exposed.bottom())
            break;
    }

    if (first <= last) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QStyle::State base = option.state;
        const bool editing = state() == EditingState;
        const QModelIndex current = currentIndex();
        const QModelIndex hover = hoveredIndex(this);
        const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
        const bool enabled = base & QStyle::State_Enabled;
        const int maxWidth = std::max(viewport()->width(), contentsSize().width()) - 2 * spacing();
        const int maxHeight = std::max(viewport()->height(), contentsSize().height()) - 2 * spacing();
        QPainter painter(viewport());
        for (int row = first; row <= last; ++row) {
            const QModelIndex index = model()->index(row, 0, rootIndex());
            QRect rect = visualRect(index);
            if (!rect.intersects(exposed))
                continue;
            if (flow() == TopToBottom)
                rect.setWidth(std::min(maxWidth, rect.width()));
            else
                rect.setHeight(std::min(maxHeight, rect.height()));
            option.rect = rect;
            option.state = base;
            if (m_owner->drawnSelected(row))
                option.state |= QStyle::State_Selected;
            if (enabled)
                option.palette.setCurrentColorGroup(QPalette::Normal);
            if (focus && current == index) {
                option.state |= QStyle::State_HasFocus;
                if (editing)
                    option.state |= QStyle::State_Editing;
            }
            option.state.setFlag(QStyle::State_MouseOver, index == hover);
            delegate->paint(&painter, option, index);
        }
    }
    // Qt's own paint for what lies over the items (the selection rectangle
    // of a mouse drag, a drop indicator), asked to draw no item.
    QPaintEvent overlay(kNowhere);
    QListView::paintEvent(&overlay);
}

// ---- Details ----------------------------------------------------------------------

ListDetailsView::ListDetailsView(ListView* owner)
    : QTreeView(owner), m_owner(owner),
      m_slowClick(this, owner, [this](const QModelIndex& index) { edit(index, AllEditTriggers, nullptr); })
{
}

void ListDetailsView::keyboardSearch(const QString& search)
{
    guarded([&] { m_owner->keyboardSearch(search); });
}

bool ListDetailsView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (wantsEdit(this, trigger) && !m_owner->mayEdit(index))
        return false;
    return QTreeView::edit(index, trigger, event);
}

void ListDetailsView::mousePressEvent(QMouseEvent* event)
{
    m_slowClick.pressed(indexAt(event->position().toPoint()), *event);
    QTreeView::mousePressEvent(event);
}

void ListDetailsView::mouseReleaseEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    QTreeView::mouseReleaseEvent(event);
    m_slowClick.released(index, *event);
}

void ListDetailsView::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_slowClick.cancel();
    QTreeView::mouseDoubleClickEvent(event);
}

void ListDetailsView::keyPressEvent(QKeyEvent* event)
{
    m_slowClick.cancel();
    QTreeView::keyPressEvent(event);
}

void ListDetailsView::focusOutEvent(QFocusEvent* event)
{
    m_slowClick.cancel();
    QTreeView::focusOutEvent(event);
}

void ListDetailsView::setModel(QAbstractItemModel* model)
{
    m_layoutStale = true;
    QTreeView::setModel(model);
    watchStructure(model, this, [this] { m_layoutStale = true; }, m_watch);
}

void ListDetailsView::doItemsLayout()
{
    if (isHidden()) {
        m_layoutOwed = true;
        return;
    }
    // The rows of a flat list with uniform heights do not depend on the
    // viewport's size; only the scroll ranges do.
    if (!m_layoutOwed && !m_layoutStale) {
        updateGeometries();
        viewport()->update();
        return;
    }
    m_layoutOwed = false;
    m_layoutStale = false;
    QTreeView::doItemsLayout();
}

bool ListDetailsView::event(QEvent* event)
{
    if (event->type() == QEvent::ShowToParent && m_layoutOwed)
        scheduleDelayedItemsLayout();
    return QTreeView::event(event);
}

// Qt's row drawing for a flat, whole-row list: the row background and each
// visible column through the delegate, the focus frame over the whole row.
void ListDetailsView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QHeaderView* header = this->header();
    const int row = index.row();
    const QModelIndex current = currentIndex();
    const bool selected = m_owner->drawnSelected(row);
    const bool enabled = option.state & QStyle::State_Enabled;
    const bool editingHere = state() == EditingState && current.row() == row;
    const bool hoverRow = hoveredIndex(this).row() == row && row >= 0;
    const bool focusRow = hasFocus() && current.isValid() && current.row() == row;

    std::vector<int> sections;
    sections.reserve(size_t(header->count()));
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            sections.push_back(logical);
    }
    QStyleOptionViewItem opt = option;
    // Rows are selected whole: the style draws the selection across the
    // cells, not around each text.
    opt.showDecorationSelected = true;
    for (size_t i = 0; i < sections.size(); ++i) {
        const int section = sections[i];
        const QModelIndex cell = model()->index(row, section, index.parent());
        if (!cell.isValid())
            continue;
        opt.state = option.state;
        if (editingHere)
            opt.state |= QStyle::State_Active;
        if (selected)
            opt.state |= QStyle::State_Selected;
        opt.state.setFlag(QStyle::State_MouseOver, hoverRow);
        if (enabled)
            opt.palette.setCurrentColorGroup((opt.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive);
        opt.features.setFlag(QStyleOptionViewItem::Alternate, alternatingRowColors() && (row & 1));
        opt.viewItemPosition = sections.size() == 1 ? QStyleOptionViewItem::OnlyOne
                               : i == 0             ? QStyleOptionViewItem::Beginning
                               : i + 1 == sections.size() ? QStyleOptionViewItem::End
                                                          : QStyleOptionViewItem::Middle;
        opt.rect = QRect(columnViewportPosition(section), option.rect.y(), header->sectionSize(section),
                         option.rect.height());
        const QStyle::State kept = opt.state;
        opt.state &= ~QStyle::State_Selected;
        style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &opt, painter, this);
        opt.state = kept;
        itemDelegateForIndex(cell)->paint(painter, opt, cell);
    }

    if (focusRow) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.state |= QStyle::State_KeyboardFocusChange;
        const QPalette::ColorGroup group = enabled ? QPalette::Normal : QPalette::Disabled;
        focus.backgroundColor = option.palette.color(group, selected ? QPalette::Highlight : QPalette::Window);
        const QRect across(-header->offset(), option.rect.y(), header->length(), option.rect.height());
        focus.rect = style()->visualRect(layoutDirection(), viewport()->rect(), across);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter);
    }
}

}  // namespace framework
