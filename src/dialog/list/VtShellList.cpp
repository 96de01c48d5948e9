// TVtShellList: construction, options, links, pictures, messages and
// change watching.
#include "dialog/list/VtShellList.h"

#include "dialog/viewbase/VtDragDrop_p.h"
#include "dialog/viewbase/VtViewLink_p.h"
#include "framework/ErrorBox.h"
#include "framework/MessageEvents.h"
#include "platform/changes/ChangeService.h"
#include "platform/namespace/ShellConstants.h"
#include "platform/text/VisibleName.h"
#include "shell/SystemImageList.h"
#include "work/items/ShellWorkItemsIcon.h"
#include "work/pool/WorkerPool.h"
#include "work/pool/WorkerThreadPool.h"

#include <QAbstractItemView>
#include <QKeyEvent>

namespace dialog {

namespace {

// Gives the text after the last dot, without the dot: "a.tar.gz" gives "gz". A name with no dot,
// or whose only dot is its first character like ".bashrc", gives an empty string.
QString extensionOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? QString() : name.mid(dot + 1);
}

}  // namespace

// Wires the folder's change callback, the refresh and drag timers, the system image lists, and the
// header, activation and editing handlers. Images are given on request through giveImage.
// hookViews runs at the end and after every view style change, so the item views present then get
// this list's event filter.
TVtCustomShellList::TVtCustomShellList(QWidget* parent)
    : framework::ListView(parent), m_dragDrop(std::make_unique<VtDragDropState>())
{
    hookLink();
    setAccessibleName(QStringLiteral("Files"));
    model()->setCaptionText(platform::visibleName);
    model()->setItemFactory([] { return std::make_unique<TVtShellListItem>(); });
    m_folder.OnChange = [this] { folderChanged(); };
    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { framework::guarded([this] { refreshTimerFired(); }); });
    connect(&m_dragDrop->tick, &QTimer::timeout, this, [this] { framework::guarded([this] { dragTick(); }); });
    setSmallImages(GetSystemImageList(0));
    setLargeImages(GetSystemImageList(1));
    setViewStyle(framework::ViewStyle::Report);
    setAutoSort(false);
    connect(this, &framework::ListView::columnClicked, this, [this](int column) {
        framework::guarded([this, column] {
            // Header columns are counted from 1 so the sign can carry the direction. With sort 2,
            // clicking header index 1 gives -2, clicking it again gives 2, and any other header
            // sorts ascending by that column.
            const int clicked = column + 1;
            SetSortColumn(std::abs(m_sortColumn) == clicked ? -m_sortColumn : clicked);
        });
    });
    connect(this, &framework::ListView::itemActivated, this,
            [this](framework::ListItem*) { framework::guarded([this] { OpenSelection(); }); });
    connect(this, &framework::ListView::viewStyleChanged, this, [this] {
        hookViews();
        // Items drawn before the details were shown get their cells when
        // they are next drawn.
        if (presentation() == Presentation::Details)
            for (int row = 0; row < count(); ++row)
                if (auto* shellItem = static_cast<TVtShellListItem*>(item(row)); !shellItem->DetailsGiven())
                    shellItem->setImageRequested(false);
    });
    setImageRequestHandler([this](framework::ListItem& item) { giveImage(item); });
    setEditingHandler([this](framework::ListItem& item) { return mayEdit(item); });
    setEditedHandler([this](framework::ListItem& item, QString& text) { return edited(item, text); });
    hookViews();
}

// m_destroying is raised first, so IconReady ignores icons that are still in flight. Listing,
// watches and this list's queued icon work are stopped, and the folder callback is dropped before
// the items are cleared.
TVtCustomShellList::~TVtCustomShellList()
{
    m_destroying = true;
    m_lister.Cancel();
    stopWatching();
    if (work::TWorkerThreadPool* pool = work::WorkerPool())
        pool->CancelWorkItems(nullptr, this);
    m_folder.OnChange = nullptr;
    // Items go before the folder they were listed from.
    clear();
}

QString TVtCustomShellList::FolderPath() const
{
    return m_folderPath;
}

TVtCustomShellTree* TVtCustomShellList::ShellTree() const
{
    return m_tree ? m_tree->tree : nullptr;
}

TVtCustomShellCombo* TVtCustomShellList::ShellCombo() const
{
    return m_combo ? m_combo->combo : nullptr;
}

void TVtCustomShellList::SetTreeLink(TVtCustomShellTree* tree)
{
    m_tree = VtViewLink::of(tree);
}

void TVtCustomShellList::SetComboLink(TVtCustomShellCombo* combo)
{
    m_combo = VtViewLink::of(combo);
}

void TVtCustomShellList::hookLink()
{
    // Gives a linked tree or combo its ways to reach this list: showing a folder, following a
    // node, asking whether folders are hidden, and recording the link.
    m_link = std::make_unique<VtViewLink>(this);
    m_link->showFolder = [this](PCItemIDList folder) { m_folder.SetIdList(folder); };
    m_link->followNode = [this](framework::TreeNode* node) { FollowNode(node); };
    m_link->hidesFoldersForTree = [this] { return Option(sloHideFoldersWhenLinkedToTree); };
    m_link->treeLinked = [this](VtViewLink* tree) { m_tree = tree; };
    m_link->comboLinked = [this](VtViewLink* combo) { m_combo = combo; };
}

// The filter is split on ';', and each mask is trimmed, with blanks dropped: " *.txt ; ;*.log"
// gives "*.txt" and "*.log". The list is refilled only under auto fill, when not loading and when
// a folder is bound.
void TVtCustomShellList::SetFileFilter(const QString& filter)
{
    if (filter == m_fileFilter)
        return;
    m_fileFilter = filter;
    m_masks.clear();
    for (const QString& mask : filter.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!mask.trimmed().isEmpty())
            m_masks << mask.trimmed();
    if (Option(sloAutoFill) && !m_loading && m_shellFolder)
        FillList();
}

void TVtCustomShellList::SetOptions(TVtShellListOptions options)
{
    // The XOR leaves set exactly the flags that differ from the current options.
    const TVtShellListOptions changed = options ^ m_options;
    m_options = options;
    if (changed & sloDynamicRefresh) {
        if (Option(sloDynamicRefresh))
            startWatching();
        else
            stopWatching();
    }
    if (changed & sloOleDrop)
        hookViews();
    // Hidden objects are always listed, so a refresh would keep them: the
    // hidden-file rule needs a fresh fill.
    if ((changed & sloShowHidden) && !m_loading && m_shellFolder)
        FillList();
    else if ((changed & sloHideFoldersWhenLinkedToTree) && !m_loading && m_shellFolder)
        RefreshList();
}

void TVtCustomShellList::SetHeaderSortDisplayMode(TVtLVHeaderSortDisplayMode mode)
{
    m_sortDisplayMode = mode;
    showSortIndicator();
}

// When loading ends with auto fill on and an empty list, one WM_AUTO_FILL message is posted.
// m_autoFillPosted blocks further posts until event() handles it.
void TVtCustomShellList::SetLoading(bool loading)
{
    m_loading = loading;
    if (!loading && Option(sloAutoFill) && count() == 0 && !m_autoFillPosted) {
        m_autoFillPosted = true;
        framework::postMessage(this, framework::WM_AUTO_FILL);
    }
}

void TVtCustomShellList::showEvent(QShowEvent* event)
{
    framework::ListView::showEvent(event);
    hookViews();
    if (Option(sloAutoFill) && count() == 0 && !m_autoFillPosted && !m_loading) {
        m_autoFillPosted = true;
        framework::postMessage(this, framework::WM_AUTO_FILL);
    }
}

void TVtCustomShellList::hookViews()
{
    // Removing the filter before installing it keeps repeated calls from installing it twice on
    // the same view.
    for (QAbstractItemView* view : findChildren<QAbstractItemView*>()) {
        view->removeEventFilter(this);
        view->installEventFilter(this);
        view->setContextMenuPolicy(Qt::DefaultContextMenu);
        hookDragDrop(view);
    }
}

bool TVtCustomShellList::event(QEvent* event)
{
    // The flag is cleared before filling, and the fill only happens if the list is still empty
    // when the message arrives.
    if (framework::MessageEvent::as(event, framework::WM_AUTO_FILL)) {
        m_autoFillPosted = false;
        framework::guarded([this] {
            if (count() == 0)
                FillList();
        });
        return true;
    }
    if (framework::MessageEvent::as(event, framework::WM_EDIT_NEW_FOLDER)) {
        framework::guarded([this] { editNewFolder(); });
        return true;
    }
    return framework::ListView::event(event);
}

// Drag and drop gets each event first, then keys. A context menu is shown only under
// sloContextMenus. An event that any of these uses goes no further.
bool TVtCustomShellList::eventFilter(QObject* watched, QEvent* event)
{
    bool used = false;
    framework::guarded([&] { used = dragDropEvent(watched, event); });
    if (used)
        return true;
    if (event->type() == QEvent::KeyPress) {
        bool used = false;
        framework::guarded([&] { used = HandleKey(*static_cast<QKeyEvent*>(event)); });
        if (used)
            return true;
    } else if (event->type() == QEvent::ContextMenu && Option(sloContextMenus)) {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        framework::guarded([&] { ShowContextMenuAt(menuEvent->globalPos()); });
        return true;
    }
    return framework::ListView::eventFilter(watched, event);
}

// ---- Pictures --------------------------------------------------------------------

void TVtCustomShellList::giveImage(framework::ListItem& base)
{
    auto& item = static_cast<TVtShellListItem&>(base);
    TVtShellListData* data = item.ShellData();
    if (!data)
        return;
    // Details cells are given the first time an item is drawn in details view.
    if (presentation() == Presentation::Details && !item.DetailsGiven())
        giveDetails(item);
    if (item.imageIndex() >= 0)
        return;
    // At once a folder or the extension's icon from the listing alone; the
    // object's own icon comes from a worker.
    const std::uint32_t attributes = data->Attributes(platform::SFGAO_FOLDER);
    // An icon is set at once, either the folder icon or the icon for the extension, so the item
    // never waits on a worker.
    item.setImageIndex(attributes & platform::SFGAO_FOLDER
                           ? shell::TZavSystemImageList::FolderIconIndex()
                           : shell::TZavSystemImageList::IconIndexOfExtension(extensionOf(item.caption()), false,
                                                                             false));
    if (OnGetImageIndex)
        OnGetImageIndex(this, &item);
    if (work::TWorkerThreadPool* pool = work::WorkerPool()) {
        // The item is recorded so IconReady accepts only tags it queued work for.
        item.NoteWorkQueued();
        m_itemsWithWork.insert(&item);
        pool->AddWorkItem(std::make_shared<work::TIconWorkItem>(shell::IDListClone(data->AbsIdList()), this, &item,
                                                                static_cast<work::IIconViewer*>(this),
                                                                work::TIconWorkItem::kNormal));
    }
}

void TVtCustomShellList::IconReady(int imageIndex, int kind, const void* tag)
{
    // Icons are ignored during destruction, when the kind is not the normal icon, when the index
    // is negative, or when the tag was never queued. The item must still belong to this model.
    if (m_destroying || kind != work::IIconViewer::kNormalIcon || imageIndex < 0 || !m_itemsWithWork.count(tag))
        return;
    auto* item = static_cast<TVtShellListItem*>(const_cast<void*>(tag));
    if (item && item->owner() == model()) {
        item->setImageIndex(imageIndex);
        if (OnGetImageIndex)
            OnGetImageIndex(this, item);
    }
}

// ---- Folder changes and watching ---------------------------------------------------

void TVtCustomShellList::folderChanged()
{
    // The depth guard stops reentry while the tree or combo is told of the new folder. The Depth
    // object lowers the count on every way out. The tree is preferred over the combo, and neither
    // is told while loading.
    if (m_folderChangeDepth > 0)
        return;
    ++m_folderChangeDepth;
    struct Depth {
        int& depth;
        ~Depth() { --depth; }
    } depth{m_folderChangeDepth};
    if (!m_loading) {
        if (m_tree)
            m_tree->askSelectFolder(m_folder.IdList());
        else if (m_combo)
            m_combo->askShowFolder(m_folder.IdList());
    }
    FillList();
    if (OnFolderChanged)
        OnFolderChanged(this);
}

void TVtCustomShellList::FollowNode(framework::TreeNode* node)
{
    // Nodes are ignored while loading, as are nodes whose tree gives no folder.
    if (m_loading)
        return;
    if (VtViewLink* tree = VtViewLink::ofNode(node))
        if (PCItemIDList folder = tree->askSelectedNodeFolder(node))
            m_folder.SetIdList(folder);
}

void TVtCustomShellList::startWatching()
{
    // Stopping first means a call never leaves two registrations. The folder watch needs a path,
    // while the volume watch is registered whenever watching is on.
    stopWatching();
    if (!Option(sloDynamicRefresh) || !m_shellFolder)
        return;
    auto& service = platform::ChangeService::instance();
    // Reports arrive on the window's thread and are handled there and then:
    // a folder left behind takes its queued reports with it, and a burst is
    // one refresh when the refresh timer runs out.
    auto heard = [this](const platform::ChangeReportPtr&) { framework::guarded([this] { folderChangeHeard(); }); };
    using namespace platform::shcne;
    if (!m_folderPath.isEmpty())
        m_watchId = service.registerWatch(this, m_folderPath, false,
                                          CREATE | DELETE | MKDIR | RMDIR | RENAMEITEM | RENAMEFOLDER | UPDATEDIR
                                              | UPDATEITEM | ATTRIBUTES,
                                          heard);
    m_volumeWatchId = service.registerWatch(
        this, QString(), false, DRIVEADD | DRIVEREMOVED | MEDIAINSERTED | MEDIAREMOVED,
        [this](const platform::ChangeReportPtr&) {
            framework::guarded([this] {
                // After a drive or medium change, drives are revalidated. The Computer folder is
                // refilled while drive validation is paused.
                ValidateDrives();
                if (SpecialFolderOfIdList(m_folderList.get()) == kComputerFolderNumber) {
                    DriveValidationPause pause;
                    FillList();
                }
            });
        });
}

void TVtCustomShellList::stopWatching()
{
    auto& service = platform::ChangeService::instance();
    service.deregister(std::exchange(m_watchId, 0));
    service.deregister(std::exchange(m_volumeWatchId, 0));
}

void TVtCustomShellList::folderChangeHeard()
{
    if (m_ignoreNextChange) {
        m_ignoreNextChange = false;
        return;
    }
    if (m_menuDepth > 0)
        return;
    // Each report restarts the single-shot timer, so a burst of reports gives one refresh after
    // the last one. The delay depends on whether the list or its view has focus.
    m_refreshTimer.start(hasFocus() || (currentView() && currentView()->hasFocus()) ? kRefreshDelayFocusedMs
                                                                                   : kRefreshDelayMs);
}

void TVtCustomShellList::refreshTimerFired()
{
    // The tree's delayed selection is flushed first, so the refresh lists the folder the tree
    // shows.
    FlushLinkedSelection();
    RefreshList();
}

bool TVtCustomShellList::RefreshHeld() const
{
    // A refresh is held while a menu is open, an item is being edited, or a drag is running.
    return m_menuDepth > 0 || isEditing() || Dragging();
}

void TVtCustomShellList::runPendingRefresh()
{
    // The flag is cleared and the list refreshed once, only when a refresh was pending.
    if (std::exchange(m_refreshPending, false))
        RefreshList();
}

void TVtCustomShellList::FlushLinkedSelection()
{
    // With no tree linked, this does nothing.
    if (m_tree)
        m_tree->askFlushDelayedSelection();
}

}  // namespace dialog
