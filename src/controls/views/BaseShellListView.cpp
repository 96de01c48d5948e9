/*
 * Builds the shell list view on the framework's list view. The constructor creates the browser,
 * the change notifier and the thumbnail list, and routes the framework's image requests and header
 * clicks to this class. It also hooks each item view the framework shows, so mouse and drag events
 * on its viewport pass through eventFilter. The presentation setters switch the large image list
 * between system icons and thumbnails and then refresh the items. Background work goes to a test
 * sink, a volume lane or the process pool, in that order, and the destructor cancels it by this
 * view's group tag.
 */
#include "controls/views/BaseShellListView.h"

#include "controls/selection/SelectionStateImageList.h"
#include "framework/ErrorBox.h"
#include "platform/text/VisibleName.h"
#include "work/pool/WorkerPool.h"

#include <QAbstractItemView>
#include <QDragEnterEvent>
#include <QEnterEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeView>

namespace controls {

using namespace shell;

TZavBaseShellListView::TZavBaseShellListView(QWidget* parent)
    : framework::ListView(parent),
      m_browser(new TShellBrowser(this)),
      m_notifier(new TZavShellChangeNotifier(this)),
      m_thumbnailImages(new framework::ImageList(96, 96, this))
{
    // Every entry starts at 0, which is neither kColumnHidden nor kColumnRequested.
    ColumnMap.fill(0);
    setImageRequestHandler([this](framework::ListItem& item) { onImageRequest(item); });
    // Names are bytes: what cannot be seen is shown escaped (docs/platform.md).
    model()->setCaptionText(platform::visibleName);
    installImageLists();
    // Hooks the view present at construction; later views are hooked when the style changes, and
    // hookView skips any view it has already marked.
    hookView(currentView());
    connect(this, &framework::ListView::viewStyleChanged, this, [this] { hookView(currentView()); });
    connect(this, &framework::ListView::columnClicked, this, [this](int column) {
        framework::guarded([&] {
            // ChooseSortColumn runs first, so OnColumnClick sees the list already sorted and the
            // new sort state.
            ChooseSortColumn(column);
            if (OnColumnClick)
                OnColumnClick(this, column);
        });
    });
    // The framework does not reorder the items itself; order comes from SortItems and the sort
    // state kept here.
    setAutoSort(false);
}

TZavBaseShellListView::~TZavBaseShellListView()
{
    // Set first so that onImageRequest ignores any picture request raised while the view is torn
    // down.
    m_destroying = true;
    // Pool and lane work tagged with this view is cancelled before the lane itself is destroyed.
    CancelAllWork();
    m_volumeLane.reset();
    delete m_headerMenu.data();
    // The image lists are children of this view: let the framework forget
    // them while it is still a list view, not when QObject frees them.
    setLargeImages(nullptr);
    setSmallImages(nullptr);
    setStateImages(nullptr);
    delete m_stateImages;
    delete m_largeImages;
    delete m_thumbnailImages;
}

QString TZavBaseShellListView::Version() const
{
    // Keeps only the class name after the last namespace separator
    // (controls::TZavBaseShellListView gives TZavBaseShellListView), then appends the fixed
    // version text.
    return QString::fromLatin1(metaObject()->className()).section(QLatin1String("::"), -1) +
           QStringLiteral(" V7.3.0.579");
}

TZavSystemImageList* TZavBaseShellListView::LargeSystemImages()
{
    // Created on first use with the current large size; the destructor deletes it explicitly.
    if (!m_largeImages) {
        m_largeImages = new TZavSystemImageList(this);
        m_largeImages->setSize(m_largeSize);
    }
    return m_largeImages;
}

void TZavBaseShellListView::installImageLists()
{
    // The thumbnail list serves as the large images only while thumbnails are on; the small images
    // always come from SystemImages.
    setLargeImages(m_thumbnails ? m_thumbnailImages : static_cast<framework::ImageList*>(LargeSystemImages()));
    setSmallImages(SystemImages);
}

// ---- Presentation ----------------------------------------------------------------

void TZavBaseShellListView::SetViewStyle(framework::ViewStyle style)
{
    // The small-icon style is shown as the list style instead.
    if (style == framework::ViewStyle::SmallIcon)
        style = framework::ViewStyle::List;
    // Any style but Icon drops extra-large or jumbo sizes back to the normal large size, so a
    // later switch back to Icon shows normal icons.
    if (style != framework::ViewStyle::Icon && m_largeSize != si_large) {
        m_largeSize = si_large;
        LargeSystemImages()->setSize(si_large);
    }
    // Thumbnails end on every call, even a switch to Icon, so SetThumbnails(true) must come after
    // SetViewStyle.
    SetThumbnails(false);
    setViewStyle(style);
    UpdateSortArrows();
}

void TZavBaseShellListView::SetThumbnails(bool on)
{
    // An unchanged state returns early and avoids a full refresh.
    if (on == m_thumbnails)
        return;
    m_thumbnails = on;
    // Icon style is set before the lists are installed and the items refreshed, so the thumbnail
    // list becomes the large images. setViewStyle is used rather than SetViewStyle, which would
    // turn thumbnails off again.
    if (on)
        setViewStyle(framework::ViewStyle::Icon);
    installImageLists();
    FullRefresh();
}

void TZavBaseShellListView::SetThumbnailWidth(int width)
{
    m_thumbnailImages->setSize(width, m_thumbnailImages->height());
    // ApplyThumbnailSize makes every item ask again, so pictures of the old size are replaced.
    ApplyThumbnailSize();
}

void TZavBaseShellListView::SetThumbnailHeight(int height)
{
    m_thumbnailImages->setSize(m_thumbnailImages->width(), height);
    ApplyThumbnailSize();
}

void TZavBaseShellListView::SetThumbnailBorderColor(const QColor& colour)
{
    m_thumbnailBorderColor = colour;
    ApplyThumbnailSize();
}

void TZavBaseShellListView::SetShowExtraLargeIcons(bool on)
{
    // Turning this off returns to the normal large size, even if jumbo icons were on.
    m_largeSize = on ? si_extralarge : si_large;
    LargeSystemImages()->setSize(m_largeSize);
    // SetViewStyle keeps the size chosen here because the style is Icon.
    if (on)
        SetViewStyle(framework::ViewStyle::Icon);
}

void TZavBaseShellListView::SetShowJumboIcons(bool on)
{
    m_largeSize = on ? si_jumbo : si_large;
    LargeSystemImages()->setSize(m_largeSize);
    if (on)
        SetViewStyle(framework::ViewStyle::Icon);
}

void TZavBaseShellListView::SetDetails(bool on)
{
    if (on == m_details)
        return;
    m_details = on;
    FullRefresh();
}

void TZavBaseShellListView::SetAutomaticRefresh(bool on)
{
    m_notifier->SetEnabled(on);
    m_automaticRefresh = on;
}

void TZavBaseShellListView::SetCheckboxes(bool on)
{
    m_checkboxes = on;
    // The state list is created once and handed to the framework. Turning check boxes off detaches
    // it from the framework before deleting it, so the framework never holds a freed list.
    if (on && !m_stateImages) {
        m_stateImages = new TZavSelectionStateImageList(this);
        setStateImages(m_stateImages);
    } else if (!on && m_stateImages) {
        setStateImages(nullptr);
        delete m_stateImages;
        m_stateImages = nullptr;
    }
    // Items are rebuilt in both directions so their state pictures appear or disappear.
    FullRefresh();
}

// ---- Pictures ------------------------------------------------------------------------

void TZavBaseShellListView::onImageRequest(framework::ListItem& item)
{
    // Items of other types get neither a picture nor the OnGetImageIndex event.
    auto* shellItem = dynamic_cast<TZavCheckableListItem*>(&item);
    if (!shellItem || m_destroying)
        return;
    // A picture is requested once per item, or again while its image index is negative.
    // OnGetImageIndex runs on every request, so a handler can still set the index.
    if (!item.imageRequested() || item.imageIndex() < 0)
        RequestItemImage(*shellItem);
    if (OnGetImageIndex)
        OnGetImageIndex(this, item);
}

void TZavBaseShellListView::RequestItemImage(TZavCheckableListItem& item)
{
    // An auto-size column at or beyond the column count fits every column. For example, 3 columns
    // and m_autoSizeColumn 5 fit all three on each picture request.
    if (m_autoSizeColumn >= 0 && columnCount() > 0 && columnCount() <= m_autoSizeColumn)
        FitAllColumns();
    item.setImageRequested(true);
}

// ---- Background work -------------------------------------------------------------------

void TZavBaseShellListView::QueueWork(work::WorkItemPtr item, TZavCheckableListItem* tagItem)
{
    // The item notes the work before dispatch, even when no destination takes it.
    if (tagItem)
        tagItem->NoteWorkQueued();
    // A test sink takes priority over the volume lane, and the lane over the process pool; with
    // none of them the item is dropped.
    if (WorkSink) {
        WorkSink(std::move(item));
        return;
    }
    if (m_volumeLane) {
        m_volumeLane->Add(std::move(item));
        return;
    }
    if (work::TWorkerThreadPool* pool = work::WorkerPool())
        pool->AddWorkItem(std::move(item));
}

void TZavBaseShellListView::CancelAllWork()
{
    // Both destinations cancel by group tag (this view) with no item tag, so all of this view's
    // work is cancelled.
    if (work::TWorkerThreadPool* pool = work::WorkerPool())
        pool->CancelWorkItems(nullptr, this);
    if (m_volumeLane)
        m_volumeLane->Cancel(nullptr, this);
}

void TZavBaseShellListView::SetWorkVolume(const QString& volume)
{
    // The same volume keeps the existing lane and its queued work. Any other value replaces the
    // lane, and an empty one leaves no lane, so work goes to the pool.
    if (m_volumeLane && m_volumeLane->Volume() == volume)
        return;
    m_volumeLane.reset();
    if (!volume.isEmpty())
        m_volumeLane = std::make_unique<VolumeWorkLane>(volume);
}

void TZavBaseShellListView::CancelItemWork(TZavCheckableListItem* tagItem)
{
    // Only the volume lane is asked to cancel by item tag.
    if (m_volumeLane)
        m_volumeLane->Cancel(tagItem, nullptr);
}

// ---- Views, mouse and resize ----------------------------------------------------------

void TZavBaseShellListView::hookView(QAbstractItemView* view)
{
    // The property marks a view as already hooked, so switching styles back and forth adds no
    // second filter or header connection.
    if (!view || view->property("zavHooked").toBool())
        return;
    view->setProperty("zavHooked", true);
    view->viewport()->installEventFilter(this);
    // Views hooked later take the current drop setting here; SetOleDragDrop changes only the view
    // current at that time.
    view->viewport()->setAcceptDrops(m_oleDragDrop);
    // Only a tree view, the details style, has a header and so a column chooser and sort arrows.
    if (auto* tree = qobject_cast<QTreeView*>(view)) {
        QHeaderView* header = tree->header();
        header->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(header, &QHeaderView::customContextMenuRequested, this,
                [this](const QPoint& pos) { framework::guarded([&] { showHeaderMenu(pos); }); });
        UpdateSortArrows();
    }
}

bool TZavBaseShellListView::eventFilter(QObject* watched, QEvent* event)
{
    bool handled = false;
    framework::guarded([&] {
        auto* viewport = qobject_cast<QWidget*>(watched);
        // Only events on the viewport of an item view are handled; anything else goes straight to
        // the base filter.
        auto* view = viewport ? qobject_cast<QAbstractItemView*>(viewport->parentWidget()) : nullptr;
        if (!view)
            return;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A press is consumed only when it lands on a check box, so other clicks still select
            // and drag.
            if (mouse->button() == Qt::LeftButton && m_checkboxes)
                handled = checkBoxClick(view, mouse->position().toPoint());
            break;
        }
        case QEvent::DragEnter:
            DragEnter(static_cast<QDragEnterEvent*>(event));
            // Drag events are always consumed once the hook has run; the hook decides whether the
            // drag is accepted.
            handled = true;
            break;
        case QEvent::DragMove:
            DragOver(static_cast<QDragMoveEvent*>(event));
            handled = true;
            break;
        case QEvent::DragLeave:
            DragLeave(static_cast<QDragLeaveEvent*>(event));
            handled = true;
            break;
        case QEvent::Drop:
            Drop(static_cast<QDropEvent*>(event));
            handled = true;
            break;
        default:
            break;
        }
    });
    return handled || framework::ListView::eventFilter(watched, event);
}

void TZavBaseShellListView::resizeEvent(QResizeEvent* event)
{
    // The base resize runs first so that StretchColumn reads the current viewport width.
    framework::ListView::resizeEvent(event);
    framework::guarded([&] { StretchColumn(); });
}

void TZavBaseShellListView::enterEvent(QEnterEvent* event)
{
    framework::ListView::enterEvent(event);
    framework::guarded([&] {
        if (OnMouseEnter)
            OnMouseEnter(this);
    });
}

void TZavBaseShellListView::leaveEvent(QEvent* event)
{
    framework::ListView::leaveEvent(event);
    framework::guarded([&] {
        if (OnMouseLeave)
            OnMouseLeave(this);
    });
}

void TZavBaseShellListView::SetOleDragDrop(bool on)
{
    if (on == m_oleDragDrop)
        return;
    m_oleDragDrop = on;
    if (QAbstractItemView* view = currentView()) {
        view->viewport()->setAcceptDrops(on);
        view->setDragEnabled(on);
    }
}

}  // namespace controls
