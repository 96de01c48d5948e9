// TZavShellTree: construction, rooting, the selection change with its
// history and the link hub, and the hub's calls into the tree.
#include "controls/tree/ShellTree.h"

#include "controls/selection/SelectionStateImageList.h"
#include "controls/tree/ShellTree_p.h"
#include "framework/ErrorBox.h"
#include "platform/text/VisibleName.h"
#include "shell/PathShape.h"
#include "shell/FileFacts.h"
#include "shell/ShellBrowserError.h"
#include "work/pool/WorkerPool.h"

#include <QApplication>
#include <QTreeView>

namespace controls {

using namespace shell;

// The node owns both ID lists and frees them here; before that, any work items queued under this
// node are cancelled so no result is delivered to a node that no longer exists.
TZavShellTreeNode::~TZavShellTreeNode()
{
    if (WorkQueued) {
        if (work::TWorkerThreadPool* pool = work::WorkerPool())
            pool->CancelWorkItems(this, nullptr);
    }
    IDListFree(m_relative);
    IDListFree(m_absolute);
}

TZavShellTree* TZavShellTreeNode::Tree() const { return static_cast<TZavShellTree*>(owner()); }

// Takes ownership of both lists and frees the ones held before.
void TZavShellTreeNode::SetIdLists(PItemIDList relative, PItemIDList absolute)
{
    IDListFree(m_relative);
    IDListFree(m_absolute);
    m_relative = relative;
    m_absolute = absolute;
}

// The notifier and the root watcher are children of the tree, and the framework's node factory
// makes every node a TZavShellTreeNode, which the static casts throughout rely on.
TZavShellTree::TZavShellTree(QWidget* parent)
    : framework::TreeView(parent), m_browser(new TShellBrowser(this)), m_nodeImages(new TZavSystemImageList(this)),
      m_notifier(new TZavShellChangeNotifier(this)), m_rootWatcher(new TZavShellChangeNotifier(this))
{
    setCaptionText(platform::visibleName);
    m_browser->SetShowErrorMessages(false);
    m_browser->SetFileSystemOnly(false);
    setNodeFactory([] { return std::make_unique<TZavShellTreeNode>(); });
    setImages(m_nodeImages);
    setChangeDelay(kDefaultChangeDelayMs);
    resize(200, 300);
    view()->setAccessibleName(QStringLiteral("Folders"));

    // The framework's callbacks are routed to private handlers; SelectionChangeDone runs after the
    // framework's change delay.
    onExpanding = [this](framework::TreeNode& node) { return MayExpand(node); };
    onChanging = [this](framework::TreeNode* node) { return MayChange(node); };
    onChange = [this](framework::TreeNode*) { SelectionChangeDone(); };
    onImageRequest = [this](framework::TreeNode& node) { NodeImageRequested(node); };
    onNodeColour = [this](const framework::TreeNode& node) { return NodeColour(node); };
    onEditing = [this](framework::TreeNode& node) { return MayEdit(node); };
    onEdited = [this](framework::TreeNode& node, QString& text) { return Edited(node, text); };
    onEditCanceled = [this](framework::TreeNode& node) {
        if (OnEditCanceled)
            OnEditCanceled(this, static_cast<TZavShellTreeNode&>(node));
    };

    // The main notifier watches recursively with the tree's event filter, and its reports go to
    // ChangeHeard.
    m_notifier->SetRecursive(true);
    m_notifier->SetEventFilter(kTreeEventFilter);
    m_notifier->OnIdListChange = [this](TZavShellChangeNotifier*, TNotificationEvent event, PCItemIDList first,
                                        PCItemIDList second) { ChangeHeard(event, first, second); };
    m_notifier->Loaded();
    m_notifier->SetEnabled(true);
    // The root watcher is set up flat, for folder create, delete and rename events only, but it is
    // not enabled here; SetAutomaticRefresh enables it only while it watches a folder.
    m_rootWatcher->SetRecursive(false);
    m_rootWatcher->SetEventFilter(NotificationEventBit(neFolderCreate) | NotificationEventBit(neFolderDelete) |
                                  NotificationEventBit(neFolderRename));
    m_rootWatcher->OnIdListChange = [this](TZavShellChangeNotifier*, TNotificationEvent event, PCItemIDList first,
                                           PCItemIDList second) { RootChangeHeard(event, first, second); };
    m_rootWatcher->Loaded();
    // Each report restarts this single-shot timer, so ApplyChanges runs once, kChangePauseMs (200
    // ms) after the last report of a burst; it runs guarded so no exception crosses the Qt frame.
    m_changeTimer.setSingleShot(true);
    m_changeTimer.setInterval(kChangePauseMs);
    connect(&m_changeTimer, &QTimer::timeout, this, [this] { framework::guarded([&] { ApplyChanges(); }); });

    // Both the view and its viewport are filtered and accept drops, because mouse and drag events
    // reach the viewport, not the view.
    view()->installEventFilter(this);
    view()->viewport()->installEventFilter(this);
    view()->viewport()->setAcceptDrops(true);
    view()->setAcceptDrops(true);
}

TZavShellTree::~TZavShellTree()
{
    // Set first so that SelectionChangeDone, which clear() may trigger, returns early; pending
    // changes, queued work and the callbacks are dropped before the nodes go.
    m_destroying = true;
    m_changeTimer.stop();
    DropChanges();
    CancelAllWork();
    m_link.Set(nullptr);
    m_notifier->OnIdListChange = nullptr;
    m_rootWatcher->OnIdListChange = nullptr;
    onChange = nullptr;
    onChanging = nullptr;
    onImageRequest = nullptr;
    m_dropNode = nullptr;
    clear();
}

// ---- Work --------------------------------------------------------------------------------

void TZavShellTree::QueueWork(work::WorkItemPtr item, TZavShellTreeNode* tag)
{
    // The flag tells the node's destructor that it must cancel work tagged with it.
    if (tag)
        tag->WorkQueued = true;
    // A set WorkSink takes every item in place of the pool; with neither, the item is not queued.
    if (WorkSink) {
        WorkSink(std::move(item));
        return;
    }
    if (work::TWorkerThreadPool* pool = work::WorkerPool())
        pool->AddWorkItem(std::move(item));
}

void TZavShellTree::CancelAllWork()
{
    // Cancels the items keyed by the tree, as opposed to the per-node cancel in the node
    // destructor.
    if (work::TWorkerThreadPool* pool = work::WorkerPool())
        pool->CancelWorkItems(nullptr, this);
}

// ---- Node queries --------------------------------------------------------------------------

bool TZavShellTree::IsNodeValid(const framework::TreeNode* node) const
{
    try {
        // A node counts as valid only when it is still in this tree and either has a parent or is
        // the top level; any exception counts as invalid.
        return node && contains(node) && (node->parent() || node->level() == 0);
    } catch (...) {
        return false;
    }
}

QString TZavShellTree::NodePath(const TZavShellTreeNode* node) const
{
    if (!IsNodeValid(node))
        return {};
    return PathFromIDList(node->AbsoluteIdList());
}

QString TZavShellTree::SelectedFolder() const { return NodePath(SelectedNode()); }

TZavShellFolder TZavShellTree::SpecialFolder() const
{
    // A separate probe browser is used so that m_browser keeps its position; an invalid node or
    // SF_INVALID both give SF_FILESYSTEMFOLDER.
    const TZavShellTreeNode* node = SelectedNode();
    if (!IsNodeValid(node))
        return SF_FILESYSTEMFOLDER;
    TShellBrowser probe;
    probe.SetAbsoluteIDList(node->AbsoluteIdList());
    const TZavShellFolder folder = probe.ObjectSpecialFolder();
    return folder == SF_INVALID ? SF_FILESYSTEMFOLDER : folder;
}

void TZavShellTree::SetSpecialFolder(TZavShellFolder folder)
{
    // SF_FILESYSTEMFOLDER is ignored here; the list from FolderIDList belongs to this method and
    // is freed after the selection.
    if (folder == SF_FILESYSTEMFOLDER)
        return;
    m_browser->SetSpecialFolder(folder);
    const PItemIDList list = m_browser->FolderIDList();
    SelectPidl(list);
    IDListFree(list);
}

// ---- Rooting -------------------------------------------------------------------------------

void TZavShellTree::SetRootedAt(TZavShellFolder value)
{
    // The pending delayed change report is held off during rerooting and restarted afterwards; the
    // report is sent explicitly because Reroot runs with m_rooting set, and SelectionChangeDone
    // returns early while that flag is set.
    const bool timer = changePending();
    stopChangeTimer();
    m_rootedAt = value;
    if (value != SF_FILESYSTEMFOLDER)
        m_rootedAtPath.clear();
    Reroot();
    if (timer)
        startChangeTimer();
    if (SelectedNode())
        SelectionChangeDone();
}

void TZavShellTree::SetRootedAtFileSystemFolder(const QString& path)
{
    // An empty path only forgets the stored path; the tree keeps its current root.
    if (path.isEmpty()) {
        m_rootedAtPath.clear();
        return;
    }
    // A volume root is always a place to root at; anything else must be a
    // directory that exists now (a trailing '/' is not part of the lookup).
    if (!IsDriveRoot(path) && !isDirectory(path, true))
        throw EShellBrowserError(
            QStringLiteral("TZavShellTree cannot be rooted at a file or non existing folder. Path: ") + path);
    // On a failed Reroot the previous path and root kind are put back and the exception is
    // rethrown.
    const bool timer = changePending();
    stopChangeTimer();
    const QString previous = m_rootedAtPath;
    const TZavShellFolder previousAt = m_rootedAt;
    m_rootedAtPath = path;
    m_rootedAt = SF_FILESYSTEMFOLDER;
    try {
        Reroot();
    } catch (...) {
        m_rootedAtPath = previous;
        m_rootedAt = previousAt;
        if (timer)
            startChangeTimer();
        throw;
    }
    if (timer)
        startChangeTimer();
    // The root's selection above made no change report: this is the one.
    SelectionChangeDone();
}

void TZavShellTree::Reroot()
{
    // m_rooting stays set for the whole call, so MayChange skips its probe and SelectionChangeDone
    // does nothing; queued changes and work are dropped before clear() because they refer to the
    // old nodes.
    tree::BusyCursor busy;
    tree::Flag rooting(m_rooting);
    DropChanges();
    CancelAllWork();
    beginUpdate();
    tree::UpdateBracket bracket(*this);
    clear();
    m_rootGone = false;
    auto* root = static_cast<TZavShellTreeNode*>(addChild(nullptr, {}));
    root->NodeFlags = TZavShellTreeNode::kFolderNode;
    PItemIDList watched = nullptr;
    if (m_rootedAt == SF_DESKTOP) {
        // The desktop root gets two fresh two-byte lists, plus a third for the watch, and is
        // always marked as having children.
        root->SetIdLists(IDListAlloc(2), IDListAlloc(2));
        root->setImageIndex(TShellBrowser::DesktopIconIndex());
        root->setSelectedImageIndex(TShellBrowser::DesktopIconIndex());
        root->setText(TShellBrowser::DesktopDisplayName());
        root->setHasChildren(true);
        watched = IDListAlloc(2);
    } else {
        if (m_rootedAt != SF_FILESYSTEMFOLDER)
            m_browser->SetSpecialFolder(m_rootedAt);
        else
            m_browser->SetFolder(m_rootedAtPath);
        // FolderIDList is called twice because the caller owns each list it returns and the node
        // needs two of them.
        root->SetIdLists(m_browser->FolderIDList(), m_browser->FolderIDList());
        m_browser->SelectFolderAsObject();
        root->SetParentFolder(m_browser->ShellFolder());
        root->SetName(m_browser->ObjectName());
        root->setImageIndex(m_browser->SmallIconIndex());
        root->setSelectedImageIndex(m_browser->OpenIconIndex());
        root->setText(m_browser->DisplayName(true));
        // One node: asking the folder itself is cheap enough.
        root->setHasChildren(ShowFiles() || Option(kShowHidden) || m_browser->HasSubFolders());
        // A file-system root with no path leaves watched null, so nothing is watched.
        if (m_rootedAt != SF_FILESYSTEMFOLDER || !m_rootedAtPath.isEmpty())
            watched = IDListClone(root->AbsoluteIdList());
    }
    m_notifier->WatchFolder(nullptr);
    m_notifier->Directories()->Clear();
    // A drive root is watched flat (see m_flatWatch); every other root is watched recursively.
    m_flatWatch = m_rootedAt == SF_FILESYSTEMFOLDER && IsDriveRoot(m_rootedAtPath);
    m_notifier->SetRecursive(!m_flatWatch);
    m_notifier->WatchFolder(watched);
    IDListFree(watched);
    WatchRoot();
    // The update bracket is closed before expanding and selecting, and the history is cleared so
    // that Back and Forward never lead into the previous root.
    bracket.close();
    expand(root);
    select(root);
    stopChangeTimer();
    m_history.Clear();
}

// ---- Selection change, history, hub -------------------------------------------------------

bool TZavShellTree::MayChange(framework::TreeNode* base)
{
    auto* node = static_cast<TZavShellTreeNode*>(base);
    if (!node)
        return true;
    // With error messages on, a non-root folder node is probed first; if it cannot be opened, its
    // message is shown and the selection is refused. This is skipped while rooting.
    if (Option(kShowErrorMessages) && node->parent() && node->IsFolderNode() && !m_rooting) {
        try {
            TShellBrowser probe;
            probe.SetFolderIDList(node->AbsoluteIdList());
        } catch (const EShellBrowserError& error) {
            framework::showErrorBox(error.message());
            return false;
        }
    }
    // A node with no open picture yet gets its closed one at once, and the open picture is queued
    // for it.
    if (node->selectedImageIndex() < 1 && node->imageIndex() >= 0) {
        node->setSelectedImageIndex(node->imageIndex());
        QueueIcon(*node, work::TIconWorkItem::kOpen);
    }
    return true;
}

void TZavShellTree::SelectionChangeDone()
{
    // The kept reading is released on every change, even while destroying or rooting.
    if (m_listerKept && m_listerKept != SelectedNode()) {
        // The tree shows another folder now: the reading of the last one goes.
        if (contains(m_listerKept))
            ReleaseLister(*m_listerKept);
        m_listerKept = nullptr;
    }
    if (m_destroying || m_rooting)
        return;
    TZavShellTreeNode* node = SelectedNode();
    // Moving in history must not add an entry; when Add refuses the copy, the copy is freed here.
    if (!m_movingInHistory && node) {
        PItemIDList copy = IDListClone(node->AbsoluteIdList());
        if (!m_history.Add(copy))
            IDListFree(copy);
    }
    if (OnChange)
        OnChange(this, node);
    NotifyLink(node);
    // Collapses every sibling, but expands the node itself only while the left button is up.
    if (ExpandOnSelected && IsNodeValid(node)) {
        for (framework::TreeNode* s = node->previousSibling(); s; s = s->previousSibling())
            collapse(s);
        for (framework::TreeNode* s = node->nextSibling(); s; s = s->nextSibling())
            collapse(s);
        if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
            expand(node);
    }
    setChangeDelay(0);
}

void TZavShellTree::NotifyLink(TZavShellTreeNode* node)
{
    TZavShellLink* link = ShellLink();
    if (!IsNodeValid(node) || !link)
        return;
    // Moving to a parent folder is allowed only below the root.
    link->SetParentFolderAllowed(node->level() > 0);
    // A record folder that is gone has nothing to show.
    if (m_rootGone && node->level() == 0)
        return;
    // With ShowFiles, a file node is reported as a selection inside its parent folder; every other
    // node is reported as a folder change.
    if (ShowFiles() && !node->IsFolderNode() && node->ParentNode())
        link->NotifySelectionChanged(this, node->ParentNode()->AbsoluteIdList(), node->RelativeIdList());
    else
        link->NotifyFolderChanged(this, node->AbsoluteIdList());
}

void TZavShellTree::MoveInHistory(int steps)
{
    if (m_history.Count() == 0)
        return;
    // While this flag is set, SelectionChangeDone records no history entry; zero or negative steps
    // go back by -steps.
    tree::Flag moving(m_movingInHistory);
    setChangeDelay(0);
    const int from = m_history.CurrentIndex();
    if (steps <= 0)
        m_history.Back(-steps);
    else
        m_history.Forward(steps);
    // A step the hub refuses is not taken: Back and Forward stay as they were.
    if (!MayShow(m_history.Current()))
        m_history.SetCurrentIndex(from);
    else
        LocateNode(m_history.Current(), lmSelect);
}

bool TZavShellTree::CanMoveInHistory(int steps) const
{
    // Example: steps -2 with current index 4 gives 4 >= 2, so true; steps 2 with 6 entries at
    // index 3 gives 6-1-3 = 2 >= 2, so true.
    if (steps < 1)
        return m_history.CurrentIndex() >= -steps && m_history.Count() > 0;
    return m_history.Count() - 1 - m_history.CurrentIndex() >= steps;
}

bool TZavShellTree::GoUp()
{
    TZavShellTreeNode* node = SelectedNode();
    // Fails for an invalid node or the root.
    if (!IsNodeValid(node) || !node->ParentNode())
        return false;
    TZavShellTreeNode* parent = node->ParentNode();
    setChangeDelay(0);
    select(parent);
    return true;
}

void TZavShellTree::SetShellLink(TZavShellLink* link)
{
    m_link.Set(link);
    // Check boxes need a link (IncrementalRefresh updates check states only with one), so removing
    // the link turns them off.
    if (!link && m_checkboxes)
        SetCheckboxes(false);
}

bool TZavShellTree::MayShow(PCItemIDList folder) const
{
    const TZavShellLink* link = ShellLink();
    // With no link, every folder may be shown.
    return !link || link->MayShowFolder(folder);
}

bool TZavShellTree::SelectPidl(PCItemIDList pidl)
{
    return MayShow(pidl) && LocateNode(pidl, lmSelect);
}

void TZavShellTree::FolderChanged(PCItemIDList folder)
{
    // Another control shows it already: the hub's news are followed as they are.
    if (folder)
        LocateNode(folder, lmSelect);
}

void TZavShellTree::SelectionChanged(PCItemIDList folder, PCItemIDList)
{
    // The item is ignored; the folder is followed only when files are shown.
    if (ShowFiles())
        FolderChanged(folder);
}

// ---- Options ---------------------------------------------------------------------------------

void TZavShellTree::SetOptions(std::uint16_t options)
{
    // Setting the same options does nothing; otherwise the browser's error messages follow
    // kShowErrorMessages, ShowFiles adds the file events to the filter, and the whole tree is
    // rebuilt.
    if (options == m_options)
        return;
    m_options = options;
    m_browser->SetShowErrorMessages(Option(kShowErrorMessages));
    TNotificationEvents filter = kTreeEventFilter;
    if (ShowFiles())
        filter |= NotificationEventBit(neFileCreate) | NotificationEventBit(neFileDelete) |
                  NotificationEventBit(neFileRename);
    m_notifier->SetEventFilter(filter);
    FullRefresh();
}

void TZavShellTree::SetAutomaticRefresh(bool on)
{
    m_automaticRefresh = on;
    m_notifier->SetEnabled(on);
    // The root watcher is enabled only while it actually watches a folder.
    m_rootWatcher->SetEnabled(on && m_rootWatcher->WatchedFolder());
}

void TZavShellTree::SetShowOverlayIcons(bool on)
{
    if (on == m_showOverlayIcons)
        return;
    m_showOverlayIcons = on;
    FullRefresh();
}

void TZavShellTree::FullRefresh()
{
    // With no root, a file-system root that has no path is left empty; any other setting builds
    // the root.
    if (!RootNode()) {
        if (m_rootedAt == SF_FILESYSTEMFOLDER && m_rootedAtPath.isEmpty())
            return;
        Reroot();
        return;
    }
    // While the root is gone, the tree is rebuilt only once its path is a directory again;
    // otherwise nothing happens.
    if (m_rootGone) {
        if (isDirectory(m_rootedAtPath, true))
            RootCameBack(m_rootedAtPath);
        return;
    }
    tree::BusyCursor busy;
    beginUpdate();
    tree::UpdateBracket bracket(*this);
    RefreshNode(RootNode(), true, true);
}

void TZavShellTree::IncrementalRefresh()
{
    TZavShellTreeNode* node = SelectedNode();
    if (!node)
        return;
    // A selected node with empty text is refreshed through its parent.
    if (node->text().isEmpty() && node->ParentNode())
        node = node->ParentNode();
    beginUpdate();
    tree::UpdateBracket bracket(*this);
    RefreshNode(node, true, false);
    if (m_checkboxes && ShellLink())
        UpdateParentCheckStates(node);
}

}  // namespace controls
