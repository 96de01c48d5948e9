// TVtShellTree: nodes, construction, links, handing on the selection,
// pictures, messages and change watching.
#include "dialog/tree/VtShellTree.h"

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

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QTreeView>

namespace dialog {

// ---- Nodes --------------------------------------------------------------------------

TVtShellTreeNode::~TVtShellTreeNode()
{
    if (m_workQueued)
        if (work::TWorkerThreadPool* pool = work::WorkerPool())
            pool->CancelWorkItems(this, nullptr);
}

TVtCustomShellTree* TVtShellTreeNode::Tree() const
{
    // The owner is always the TVtCustomShellTree, since the constructor's node factory makes every
    // node, so the static cast needs no check.
    return static_cast<TVtCustomShellTree*>(owner());
}

PCItemIDList TVtShellTreeNode::AbsIdList()
{
    // The absolute list is built once and kept until Invalidate: a child joins its parent's
    // absolute list with its own relative list, and a root copies its own list.
    if (!m_absolute) {
        if (TVtShellTreeNode* parentNode = ParentNode())
            m_absolute.reset(ConcatIdLists(parentNode->AbsIdList(), m_relative.get()));
        else
            m_absolute.reset(CopyIdList(m_relative.get()));
    }
    return m_absolute.get();
}

QString TVtShellTreeNode::Path()
{
    return IdListToPath(AbsIdList());
}

ShellFolderPtr TVtShellTreeNode::ParentFolder()
{
    if (TVtShellTreeNode* parentNode = ParentNode())
        return parentNode->OwnFolder();
    // Only a root reaches here. Its containing folder is bound once from its list minus the last
    // item. For example, a list of 3 items binds the first 2; std::max keeps the count at 0 for an
    // empty list.
    if (!m_rootParentFolder) {
        const int count = shell::IDListCount(AbsIdList());
        platform::IdListPtr parentList(shell::IDListCloneFirst(AbsIdList(), std::max(0, count - 1)));
        BindToFolder(parentList.get(), m_rootParentFolder);
    }
    return m_rootParentFolder;
}

ShellFolderPtr TVtShellTreeNode::OwnFolder()
{
    if (!m_ownFolder)
        BindToFolder(AbsIdList(), m_ownFolder);
    return m_ownFolder;
}

bool TVtShellTreeNode::CanRename()
{
    // A root or an empty (desktop) list is never renamed, because there is no parent folder entry
    // to rename it through.
    if (!ParentNode() || shell::IDListCount(AbsIdList()) == 0)
        return false;
    const ShellFolderPtr folder = ParentFolder();
    return folder
           && (folder->attributesOf(m_relative.get(), platform::SFGAO_CAPABILITYMASK | platform::SFGAO_FOLDER)
               & platform::SFGAO_CANRENAME);
}

void TVtShellTreeNode::ReplaceRelIdList(PItemIDList relative)
{
    // The node takes ownership of `relative`. Invalidate then drops the absolute list and folder
    // that were built from the old one.
    m_relative.reset(relative);
    Invalidate();
}

void TVtShellTreeNode::Invalidate()
{
    m_absolute.reset();
    m_ownFolder.reset();
}

// ---- The tree -----------------------------------------------------------------------

TVtCustomShellTree::TVtCustomShellTree(QWidget* parent)
    : framework::TreeView(parent), m_dragDrop(std::make_unique<VtDragDropState>())
{
    // The link end is made first, so the callbacks set below and SetShellList can already hand it
    // to linked controls.
    hookLink();
    setAccessibleName(QStringLiteral("Folders"));
    setCaptionText(platform::visibleName);
    resize(150, 150);
    setNodeFactory([] { return std::make_unique<TVtShellTreeNode>(); });
    setImages(GetSystemImageList(0));
    setChangeDelay(0);
    m_timer.setSingleShot(true);
    // Timer callbacks run guarded: an exception from a hand-on or a refresh does not leave the Qt
    // event loop.
    connect(&m_timer, &QTimer::timeout, this, [this] { framework::guarded([this] { timerFired(); }); });
    m_baseFolder.OnChange = [this] { baseFolderChanged(); };
    m_selectedFolder.OnChange = [this] { selectedFolderChanged(); };
    onExpanding = [this](framework::TreeNode& node) { return expanding(node); };
    onCollapsed = [this](framework::TreeNode& node) { stopListings(&node); };
    onChange = [this](framework::TreeNode* node) { selectionChanged(node); };
    onImageRequest = [this](framework::TreeNode& node) { giveImage(node); };
    onEditing = [this](framework::TreeNode& node) { return mayEdit(node); };
    onEdited = [this](framework::TreeNode& node, QString& text) { return edited(node, text); };
    onEditCanceled = [this](framework::TreeNode&) { runPendingRefresh(); };
    view()->installEventFilter(this);
    view()->setContextMenuPolicy(Qt::DefaultContextMenu);
    connect(&m_dragDrop->tick, &QTimer::timeout, this, [this] { framework::guarded([this] { dragTick(); }); });
    hookDragDrop();
}

TVtCustomShellTree::~TVtCustomShellTree()
{
    // Raised first, so icon results that are still delivered while the tree is taken down are
    // dropped by IconReady.
    m_destroying = true;
    stopWatching();
    if (work::TWorkerThreadPool* pool = work::WorkerPool())
        pool->CancelWorkItems(nullptr, this);
    // The locators' callbacks are cut before the nodes go. Clearing the tree under IgnoreChanges
    // then hands no selection change to the locators or the linked views.
    m_baseFolder.OnChange = nullptr;
    m_selectedFolder.OnChange = nullptr;
    IgnoreChanges ignore(this);
    clear();
}

void TVtCustomShellTree::SetOptions(TVtShellTreeOptions options)
{
    // XOR gives the bits that flipped. For example, going from 0x3BB to 0x39B gives 0x20,
    // stoDynamicRefresh, so only watching is stopped and drag hooks stay as they are.
    const TVtShellTreeOptions changed = options ^ m_options;
    m_options = options;
    if (changed & stoDynamicRefresh) {
        if (Option(stoDynamicRefresh))
            watchFolders();
        else
            stopWatching();
    }
    if (changed & stoOleDrop)
        hookDragDrop();
}

void TVtCustomShellTree::SetLoading(bool loading)
{
    m_loading = loading;
    // Leaving the loading state auto-fills only an empty tree with stoAutoFill set and no combo
    // linked.
    if (!loading && Option(stoAutoFill) && !firstNode() && !ShellCombo())
        FillTree();
}

TVtCustomShellList* TVtCustomShellTree::ShellList() const
{
    return m_list ? m_list->list : nullptr;
}

TVtCustomShellCombo* TVtCustomShellTree::ShellCombo() const
{
    return m_combo ? m_combo->combo : nullptr;
}

void TVtCustomShellTree::SetComboLink(TVtCustomShellCombo* combo)
{
    m_combo = VtViewLink::of(combo);
}

void TVtCustomShellTree::SetShellList(TVtCustomShellList* list)
{
    if (ShellList() == list)
        return;
    // The old list is told it is unlinked before the new link replaces it.
    if (m_list)
        m_list->askTreeLinked(nullptr);
    m_list = VtViewLink::of(list);
    if (m_list) {
        m_list->askTreeLinked(m_link.get());
        // A newly linked list is shown the current folder at once, when one is set.
        if (m_selectedFolder.IdList())
            m_list->askShowFolder(m_selectedFolder.IdList());
    }
}

void TVtCustomShellTree::hookLink()
{
    m_link = std::make_unique<VtViewLink>(this, this);
    m_link->showFolder = [this](PCItemIDList folder) { m_selectedFolder.SetIdList(folder); };
    m_link->selectFolder = [this](PCItemIDList folder) { SelectIdList(folder); };
    m_link->selectFromLocator = [this](TVtShellLocator& locator) { SelectFromLocator(locator); };
    m_link->goUp = [this](int n) { SelectAncestor(n); };
    m_link->flushDelayedSelection = [this] { FlushDelayedSelection(); };
    m_link->refresh = [this] { RefreshTree(); };
    // Answers only for the node that is selected in its own tree. Any other node, or a node that
    // is not a shell node, gives no list.
    m_link->selectedNodeFolder = [](framework::TreeNode* node) -> PCItemIDList {
        auto* shellNode = dynamic_cast<TVtShellTreeNode*>(node);
        if (!shellNode || !shellNode->owner() || shellNode->owner()->selected() != node)
            return nullptr;
        return shellNode->AbsIdList();
    };
    m_link->comboLinked = [this](VtViewLink* combo) { m_combo = combo; };
}

void TVtCustomShellTree::SelectFromLocator(TVtShellLocator& locator)
{
    // While loading or while changes are ignored, the tree stays as it is and only the linked list
    // is sent to the locator's folder.
    if (m_loading || m_ignoreChanges > 0) {
        if (m_list)
            m_list->askShowFolder(locator.IdList());
        return;
    }
    m_selectedFolder.SetIdList(locator.IdList());
}

QString TVtCustomShellTree::SelectedPath()
{
    TVtShellTreeNode* node = SelectedNode();
    return node ? node->Path() : QString();
}

void TVtCustomShellTree::baseFolderChanged()
{
    {
        // The scope makes clearing the selected folder skip selectedFolderChanged. It closes
        // before FillTree, so the fill's own selection is handed on normally.
        IgnoreChanges ignore(this);
        m_selectedFolder.Clear();
    }
    if (Option(stoAutoFill) && !m_loading) {
        // The first selection after the refill is handed on at once rather than after the keyboard
        // delay.
        m_quickSelect = true;
        FillTree();
    }
}

void TVtCustomShellTree::selectedFolderChanged()
{
    // With no nodes yet there is nothing to select. The folder stays in the locator until a fill
    // selects it.
    if (m_ignoreChanges > 0 || !firstNode())
        return;
    SelectIdList(m_selectedFolder.IdList());
}

// ---- Handing on the selection ------------------------------------------------------

void TVtCustomShellTree::selectionChanged(framework::TreeNode* base)
{
    auto* node = static_cast<TVtShellTreeNode*>(base);
    if (m_loading)
        return;
    // A selection made while changes are ignored still updates SelectedFolder, under a nested
    // guard so the locator's OnChange does not call SelectIdList back, but no linked view is told.
    if (m_ignoreChanges > 0) {
        if (node) {
            IgnoreChanges ignore(this);
            m_selectedFolder.SetIdList(node->AbsIdList());
        }
        return;
    }
    // With no list linked, or right after a refill, there is nothing costly to delay, so the
    // hand-on is immediate.
    if (m_quickSelect || !ShellList()) {
        propagate(node);
        return;
    }
    // Keyboard browsing with a list linked: the list refills once the
    // selection has rested.
    m_timerTag = ttPropagate;
    m_timer.start(kSelectionDelayMs);
}

void TVtCustomShellTree::propagate(TVtShellTreeNode* node)
{
    // m_quickSelect is one-shot: it is cleared by the first hand-on it permits.
    m_quickSelect = false;
    if (!node)
        return;
    // The guard keeps SetIdList's OnChange from reselecting the node that was just selected.
    IgnoreChanges ignore(this);
    m_selectedFolder.SetIdList(node->AbsIdList());
    if (m_list)
        m_list->askFollowNode(node);
    if (m_combo)
        m_combo->askFollowNode(node);
}

void TVtCustomShellTree::FlushDelayedSelection()
{
    // Only a waiting selection hand-on is run early. A waiting refresh keeps its timer.
    if (m_timer.isActive() && m_timerTag == ttPropagate) {
        m_timer.stop();
        m_timerTag = ttNone;
        propagate(SelectedNode());
    }
}

void TVtCustomShellTree::timerFired()
{
    // The tag is cleared before acting, so a timer that is re-armed inside propagate or
    // RefreshTree keeps its new tag.
    const TimerTag tag = std::exchange(m_timerTag, ttNone);
    if (tag == ttPropagate)
        propagate(SelectedNode());
    else if (tag == ttRefresh)
        RefreshTree();
}

// ---- Pictures -------------------------------------------------------------------------

void TVtCustomShellTree::giveImage(framework::TreeNode& base)
{
    auto& node = static_cast<TVtShellTreeNode&>(base);
    // A node with no picture first gets the generic folder icon for both states, so it is drawn at
    // once while the worker looks up its real icons.
    if (node.imageIndex() < 0) {
        node.setImageIndex(shell::TZavSystemImageList::FolderIconIndex());
        node.setSelectedImageIndex(shell::TZavSystemImageList::FolderIconIndex());
    }
    // The node's own pictures may need the disk: a worker finds them. Not
    // for a folder on a slow volume, whose server could hold a pool worker
    // that local folders wait for: it keeps the folder picture.
    if (shell::FolderLister::IsSlow(node.AbsIdList()))
        return;
    if (work::TWorkerThreadPool* pool = work::WorkerPool()) {
        // Marked so that the node's destructor cancels the item if the node goes first.
        node.m_workQueued = true;
        // The work item gets its own clone of the absolute list, with the node as its tag and the
        // tree as the viewer that receives IconReady, and asks for both the normal and the open
        // icon.
        pool->AddWorkItem(std::make_shared<work::TIconWorkItem>(
            shell::IDListClone(node.AbsIdList()), this, &node, static_cast<work::IIconViewer*>(this),
            work::TIconWorkItem::kNormal | work::TIconWorkItem::kOpen));
    }
}

void TVtCustomShellTree::IconReady(int imageIndex, int kind, const void* tag)
{
    if (m_destroying || imageIndex < 0)
        return;
    // Nodes cancel their work when they go, so a tag that arrives is alive.
    auto* node = static_cast<TVtShellTreeNode*>(const_cast<void*>(tag));
    // contains checks that the node is still in this tree before it is touched.
    if (!node || !contains(node))
        return;
    if (kind == work::IIconViewer::kNormalIcon)
        node->setImageIndex(imageIndex);
    else if (kind == work::IIconViewer::kOpenIcon)
        node->setSelectedImageIndex(imageIndex);
}

// ---- Messages, keys and menus from Qt ------------------------------------------------------

void TVtCustomShellTree::showEvent(QShowEvent* event)
{
    framework::TreeView::showEvent(event);
    // The fill is posted, not run, so it happens after the show completes. The flag stops a second
    // show from posting a second fill.
    if (Option(stoAutoFill) && !firstNode() && !m_autoFillPosted && !m_loading) {
        m_autoFillPosted = true;
        framework::postMessage(this, framework::WM_AUTO_FILL);
    }
}

bool TVtCustomShellTree::event(QEvent* event)
{
    if (framework::MessageEvent::as(event, framework::WM_AUTO_FILL)) {
        m_autoFillPosted = false;
        framework::guarded([this] {
            // The tree is checked again because a fill may have happened between the post and its
            // delivery.
            if (!firstNode())
                FillTree();
        });
        return true;
    }
    return framework::TreeView::event(event);
}

bool TVtCustomShellTree::eventFilter(QObject* watched, QEvent* event)
{
    bool dragDrop = false;
    // Drag and drop events are offered first; one that is used goes no further.
    framework::guarded([&] { dragDrop = dragDropEvent(watched, event); });
    if (dragDrop)
        return true;
    if (watched == view() && event->type() == QEvent::KeyPress) {
        bool used = false;
        framework::guarded([&] { used = HandleKey(*static_cast<QKeyEvent*>(event)); });
        if (used)
            return true;
    } else if (watched == view() && event->type() == QEvent::ContextMenu && Option(stoContextMenus)) {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        // The node may be null off the nodes; ShowContextMenuFor returns at once for null.
        auto* node = static_cast<TVtShellTreeNode*>(nodeAt(mapFromGlobal(menuEvent->globalPos())));
        framework::guarded([&] { ShowContextMenuFor(node, menuEvent->globalPos()); });
        return true;
    }
    return framework::TreeView::eventFilter(watched, event);
}

// ---- Change watching ----------------------------------------------------------------------

QStringList TVtCustomShellTree::WatchedFolders() const
{
    return m_watched;
}

void TVtCustomShellTree::watchFolders()
{
    // Watches are rebuilt from nothing each time, so folders of nodes unloaded since the last call
    // are dropped.
    stopWatching();
    if (!Option(stoDynamicRefresh))
        return;
    // The folders of loaded nodes, each on its own: a watch on a whole
    // volume would cost a kernel watch per folder of the volume.
    using namespace platform::shcne;
    std::uint32_t events = MKDIR | RMDIR | RENAMEFOLDER | UPDATEDIR;
    if (Option(stoIncludeNonFolders))
        events |= CREATE | DELETE | RENAMEITEM;
    auto& service = platform::ChangeService::instance();
    // Reports arrive on the window's thread and are handled there and then:
    // folders no longer watched take their queued reports with them, and a
    // burst is one refresh when the timer runs out.
    auto heard = [this](const platform::ChangeReportPtr&) { framework::guarded([this] { folderChangeHeard(); }); };
    // An iterative walk from the root. A node that is not loaded is skipped together with
    // everything below it, since the continue comes before its children are pushed.
    std::vector<TVtShellTreeNode*> pending;
    if (RootNode())
        pending.push_back(RootNode());
    while (!pending.empty()) {
        TVtShellTreeNode* node = pending.back();
        pending.pop_back();
        if (!node->Loaded())
            continue;
        const QString path = node->Path();
        // A folder already watched, or with no file-system path, gets no second registration.
        if (!path.isEmpty() && !m_watched.contains(path)) {
            // A zero id means the registration was not made, and the path is then not recorded as
            // watched.
            if (const unsigned id = service.registerWatch(this, path, false, events, heard)) {
                m_watchIds.push_back(id);
                m_watched << path;
            }
        }
        for (int i = 0; i < node->count(); ++i)
            pending.push_back(static_cast<TVtShellTreeNode*>(node->child(i)));
    }
    // One further watch with an empty path follows drives and media. It checks the drives and
    // refreshes the whole tree.
    m_volumeWatchId = service.registerWatch(this, QString(), false, DRIVEADD | DRIVEREMOVED | MEDIAINSERTED | MEDIAREMOVED,
                                            [this](const platform::ChangeReportPtr&) {
                                                framework::guarded([this] {
                                                    ValidateDrives();
                                                    DriveValidationPause pause;
                                                    RefreshTree();
                                                });
                                            });
}

void TVtCustomShellTree::stopWatching()
{
    auto& service = platform::ChangeService::instance();
    for (unsigned id : m_watchIds)
        service.deregister(id);
    m_watchIds.clear();
    m_watched.clear();
    service.deregister(std::exchange(m_volumeWatchId, 0));
}

void TVtCustomShellTree::folderChangeHeard()
{
    // One report is swallowed after the tree changed a folder itself (a rename, a new folder), so
    // that change does not cause a second refresh.
    if (m_ignoreNextChange) {
        m_ignoreNextChange = false;
        return;
    }
    // Reports heard while a context menu is open start no refresh.
    if (m_menuDepth > 0)
        return;
    m_timerTag = ttRefresh;
    // Each report restarts the timer, so a burst ends in one refresh: 400 ms after the last report
    // when the tree has focus, 2000 ms otherwise.
    m_timer.start(hasFocus() || view()->hasFocus() ? kRefreshDelayFocusedMs : kRefreshDelayMs);
}

bool TVtCustomShellTree::refreshHeld() const
{
    // True while a menu is open, a name is being edited or a drag is under way.
    return m_menuDepth > 0 || isEditing() || Dragging();
}

void TVtCustomShellTree::runPendingRefresh()
{
    // Runs only if a refresh was marked pending, and clears the mark.
    if (!std::exchange(m_refreshPending, false))
        return;
    // Queued, so the refresh runs after the current handler (menu or edit) has returned. The
    // QPointer skips it if the tree was deleted in the meantime.
    QMetaObject::invokeMethod(this, [t = QPointer<TVtCustomShellTree>(this)] {
        if (t)
            framework::guarded([&] { t->RefreshTree(); });
    }, Qt::QueuedConnection);
}

}  // namespace dialog
