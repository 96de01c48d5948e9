#include "framework/ListView.h"

#include "framework/ErrorBox.h"
#include "framework/ImageList.h"
#include "framework/ListItemDelegate.h"
#include "framework/ListSortKey.h"
#include "framework/ListViews_p.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace framework {

namespace {

constexpr int kPad = 2;
// Caption widths in average characters: under a large icon, and beside a
// small one in the list. A fixed width keeps every cell the same size, so Qt
// never measures captions (measuring 100,000 of them takes about a second).
constexpr int kIconCaptionChars = 12;
constexpr int kListCaptionChars = 24;

QSize sizeOf(const ImageList* images, int fallback)
{
    return images ? QSize(images->width(), images->height()) : QSize(fallback, fallback);
}

}  // namespace

ListView::ListView(QWidget* parent)
    : QWidget(parent),
      m_model(new ListModel(this)),
      m_selection(new QItemSelectionModel(m_model, this)),
      m_stack(new QStackedWidget(this))
{
    m_model->setSelectionModel(m_selection);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    setAccessibleName(tr("Items"));
    m_clock.start();

    connect(m_model, &ListModel::sortRequested, this,
            [this](int column, Qt::SortOrder) { guarded([&] { onSortRequested(column); }); });
    connect(m_selection, &QItemSelectionModel::selectionChanged, this, [this] {
        m_drawnSelectionRead = false;
        emit selectionChanged();
    });
    // Rows that move, come or go move the selection with them, not always
    // with a signal of the selection model.
    const auto rowsMoved = [this] { m_drawnSelectionRead = false; };
    connect(m_model, &QAbstractItemModel::layoutChanged, this, rowsMoved);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, rowsMoved);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, rowsMoved);
    connect(m_model, &QAbstractItemModel::modelReset, this, rowsMoved);
    connect(m_model, &QAbstractItemModel::columnsInserted, this, rowsMoved);
    connect(m_model, &QAbstractItemModel::columnsRemoved, this, rowsMoved);
    connect(m_selection, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { emit currentItemChanged(item(current.row())); });
    // Every presentation's view is made now, while the model is empty and
    // making one costs nothing; a switch then only shows a page. Hidden
    // pages owe their layout until they are shown.
    for (const Presentation p : {Presentation::Icons, Presentation::List, Presentation::Details})
        ensureView(p);
    m_stack->setCurrentWidget(currentView());
    setFocusProxy(currentView());
}

ListView::~ListView()
{
    // Views go first: they must not paint or ask the model while it dies.
    for (QAbstractItemView*& view : m_views) {
        delete view;
        view = nullptr;
    }
}

void ListView::deleteItem(ListItem* item)
{
    if (item && item->owner() == m_model)
        m_model->remove(item->index());
}

void ListView::beginUpdate()
{
    if (m_updateDepth++ == 0)
        m_stack->setUpdatesEnabled(false);
    m_model->beginUpdate();
}

void ListView::endUpdate()
{
    if (m_updateDepth == 0)
        return;
    m_model->endUpdate();
    if (--m_updateDepth == 0)
        m_stack->setUpdatesEnabled(true);
}

// Presentations ---------------------------------------------------------------

ListView::Presentation ListView::presentationOf(ViewStyle style)
{
    switch (style) {
    case ViewStyle::Icon:
        return Presentation::Icons;
    case ViewStyle::SmallIcon:
    case ViewStyle::List:
        return Presentation::List;
    case ViewStyle::Report:
        return Presentation::Details;
    }
    return Presentation::Icons;
}

QAbstractItemView* ListView::viewFor(Presentation presentation) const { return m_views[int(presentation)]; }

QAbstractItemView* ListView::currentView() const { return viewFor(presentation()); }

void ListView::setViewStyle(ViewStyle style)
{
    QAbstractItemView* before = currentView();
    const bool hadFocus = before && before->hasFocus();
    m_viewStyle = style;
    QAbstractItemView* view = ensureView(presentationOf(style));
    if (view == before)
        return;
    m_stack->setCurrentWidget(view);
    setFocusProxy(view);
    if (hadFocus)
        view->setFocus();
    if (m_selection->currentIndex().isValid())
        view->scrollTo(m_selection->currentIndex());
    emit viewStyleChanged();
}

QAbstractItemView* ListView::ensureView(Presentation presentation)
{
    if (QAbstractItemView* view = viewFor(presentation))
        return view;
    QAbstractItemView* view = presentation == Presentation::Details ? static_cast<QAbstractItemView*>(makeDetailsView())
                                                                     : makeListView(presentation);
    return view;
}

QListView* ListView::makeListView(Presentation presentation)
{
    auto* view = new ListPresentationView(this);
    const bool icons = presentation == Presentation::Icons;
    // Icons are the list mode flowing left to right in rows: with uniform
    // cells on a grid that is the icon layout, and Qt's icon mode would
    // place every item in a spatial tree (about 20 ms at 100,000 items on
    // each layout, against 5 for the list mode).
    view->setViewMode(QListView::ListMode);
    view->setFlow(icons ? QListView::LeftToRight : QListView::TopToBottom);
    if (icons)
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setWrapping(true);
    view->setMovement(QListView::Static);
    view->setResizeMode(QListView::Adjust);
    // Batched layout shows half-placed items and never settles in list mode.
    view->setLayoutMode(QListView::SinglePass);
    view->setUniformItemSizes(true);
    view->setSpacing(0);
    view->setGridSize(cellSize(presentation));
    view->setSelectionRectVisible(true);
    view->setAccessibleName(icons ? tr("Icons") : tr("List"));
    adoptView(view, presentation);
    return view;
}

QTreeView* ListView::makeDetailsView()
{
    auto* view = new ListDetailsView(this);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setItemsExpandable(false);
    view->setAllColumnsShowFocus(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setAccessibleName(tr("Details"));
    adoptView(view, Presentation::Details);
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // With an indicator on a column, enabling sorting would sort at once.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    view->setSortingEnabled(true);
    applyColumnWidths();
    showSortIndicator();
    return view;
}

void ListView::adoptView(QAbstractItemView* view, Presentation presentation)
{
    view->setItemDelegate(new ListItemDelegate(this, presentation, view));
    view->setModel(m_model);
    QItemSelectionModel* own = view->selectionModel();
    view->setSelectionModel(m_selection);
    delete own;
    view->setSelectionMode(m_multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    // Qt's own SelectedClicked would edit on a click on any selected item,
    // one of several included; the views' slow click decides instead.
    view->setEditTriggers(QAbstractItemView::EditKeyPressed);
    view->setTextElideMode(Qt::ElideRight);
    connect(view, &QAbstractItemView::activated, this,
            [this](const QModelIndex& index) { emit itemActivated(item(index.row())); });
    m_views[int(presentation)] = view;
    m_stack->addWidget(view);
}

QSize ListView::cellSize(Presentation presentation) const
{
    const QFontMetrics metrics(font());
    const QSize state = m_stateImages ? QSize(m_stateImages->width(), m_stateImages->height()) : QSize(0, 0);
    if (presentation == Presentation::Icons) {
        const QSize image = sizeOf(m_largeImages, 32);
        const int width = qMax(image.width() + 4 * kPad + 2 * state.width(), metrics.averageCharWidth() * kIconCaptionChars);
        return QSize(width, kPad + image.height() + kPad + 2 * metrics.lineSpacing() + 2 * kPad);
    }
    const QSize image = sizeOf(m_smallImages, 16);
    const int height = qMax(qMax(image.height(), state.height()), metrics.height()) + 2 * kPad;
    if (presentation == Presentation::Details)
        return QSize(0, height);
    return QSize(kPad + state.width() + image.width() + 2 * kPad + metrics.averageCharWidth() * kListCaptionChars + kPad,
                 height);
}

void ListView::applyCellSizes()
{
    for (const Presentation p : {Presentation::Icons, Presentation::List}) {
        if (auto* view = qobject_cast<QListView*>(viewFor(p)); view && view->gridSize() != cellSize(p))
            view->setGridSize(cellSize(p));
    }
    // The details rows take their height from the cells when laid out.
    if (auto* details = static_cast<ListDetailsView*>(viewFor(Presentation::Details))) {
        details->forgetLayout();
        details->doItemsLayout();
    }
}

void ListView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        applyCellSizes();
}

// Image lists -------------------------------------------------------------------

ImageList* ListView::imagesFor(Presentation presentation) const
{
    return presentation == Presentation::Icons ? m_largeImages.data() : m_smallImages.data();
}

void ListView::setLargeImages(ImageList* images)
{
    if (m_largeImages)
        disconnect(m_largeImages, nullptr, this, nullptr);
    m_largeImages = images;
    if (images) {
        connect(images, &ImageList::changed, this, [this] { imagesChanged(); });
        connect(images, &QObject::destroyed, this, [this] { imagesChanged(); });
    }
    imagesChanged();
}

void ListView::setSmallImages(ImageList* images)
{
    if (m_smallImages)
        disconnect(m_smallImages, nullptr, this, nullptr);
    m_smallImages = images;
    if (images) {
        connect(images, &ImageList::changed, this, [this] { imagesChanged(); });
        connect(images, &QObject::destroyed, this, [this] { imagesChanged(); });
    }
    imagesChanged();
}

void ListView::setStateImages(ImageList* images)
{
    if (m_stateImages)
        disconnect(m_stateImages, nullptr, this, nullptr);
    m_stateImages = images;
    if (images) {
        connect(images, &ImageList::changed, this, [this] { imagesChanged(); });
        connect(images, &QObject::destroyed, this, [this] { imagesChanged(); });
    }
    imagesChanged();
}

void ListView::imagesChanged()
{
    // Pictures added or replaced reach the screen through the items that
    // show them (their image index changes); only a new size matters here.
    guarded([this] {
        applyCellSizes();
        if (QAbstractItemView* view = currentView())
            view->viewport()->update();
    });
}

// Columns ---------------------------------------------------------------------

int ListView::addColumn(const QString& caption, int width, Qt::Alignment alignment, int tag)
{
    const int i = m_model->addColumn(ListColumn{caption, width, alignment, tag});
    if (auto* tree = qobject_cast<QTreeView*>(viewFor(Presentation::Details)))
        tree->setColumnWidth(i, width);
    return i;
}

void ListView::removeColumn(int i)
{
    m_model->removeColumn(i);
    applyColumnWidths();
}

void ListView::clearColumns() { m_model->clearColumns(); }

ListColumn ListView::column(int i) const
{
    if (i < 0 || i >= m_model->definedColumnCount())
        return ListColumn{};
    ListColumn c = m_model->column(i);
    if (auto* tree = qobject_cast<QTreeView*>(viewFor(Presentation::Details)); tree && i < tree->header()->count())
        c.width = tree->columnWidth(i);
    return c;
}

void ListView::setColumnWidth(int i, int width)
{
    if (i < 0 || i >= m_model->definedColumnCount())
        return;
    ListColumn c = m_model->column(i);
    c.width = width;
    m_model->setColumn(i, c);
    if (auto* tree = qobject_cast<QTreeView*>(viewFor(Presentation::Details)))
        tree->setColumnWidth(i, width);
}

void ListView::applyColumnWidths()
{
    auto* tree = qobject_cast<QTreeView*>(viewFor(Presentation::Details));
    if (!tree)
        return;
    for (int i = 0; i < m_model->definedColumnCount(); ++i)
        tree->setColumnWidth(i, m_model->column(i).width);
}

// Sorting ---------------------------------------------------------------------

void ListView::sortByCaption(bool descending) { m_model->sortByCaption(descending); }

void ListView::sortItems(const ListModel::KeyFunction& key, bool descending) { m_model->sortByKey(key, descending); }

void ListView::sortItems(const ListModel::CompareFunction& compare, bool descending)
{
    m_model->sortByCompare(compare, descending);
}

void ListView::sortItems(const ListModel::GroupFunction& group, bool descending)
{
    m_model->sortByGroupAndCaption(group, descending);
}

void ListView::setSortIndicator(int column, bool descending)
{
    m_sortColumn = column;
    m_sortDescending = descending;
    showSortIndicator();
}

void ListView::showSortIndicator()
{
    auto* tree = qobject_cast<QTreeView*>(viewFor(Presentation::Details));
    if (!tree)
        return;
    // Setting the indicator makes the tree ask the model to sort; that
    // request is ours and is not a click.
    m_showingIndicator = true;
    tree->header()->setSortIndicator(m_sortColumn, m_sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
    m_showingIndicator = false;
}

void ListView::onSortRequested(int column)
{
    if (m_showingIndicator)
        return;
    // The header has moved its arrow on its own; it shows ours again below.
    emit columnClicked(column);
    if (m_autoSort)
        sortByColumn(column);
    showSortIndicator();
}

void ListView::sortByColumn(int column)
{
    if (column == m_sortColumn)
        m_sortDescending = !m_sortDescending;
    else
        m_sortColumn = column;
    if (column <= 0) {
        m_model->sortByCaption(m_sortDescending);
    } else {
        const int sub = column - 1;
        m_model->sortByKey(
            [sub](const ListItem& item) {
                return sub < item.subItems().size() ? naturalSortKey(item.subItems()[sub]) : QByteArray();
            },
            m_sortDescending);
    }
    showSortIndicator();
}

}  // namespace framework
