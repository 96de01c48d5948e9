// TVtShellTree: filling, lazy levels, selecting a folder through levels
// that are not loaded yet, and refreshing by diffing.
#include "dialog/common/VtIdListArray.h"
#include "dialog/common/VtPidlList.h"
#include "dialog/tree/VtShellTree.h"
#include "dialog/viewbase/VtViewLink_p.h"

#include "framework/BusyCursor.h"
#include "framework/ErrorBox.h"
#include "framework/Exceptions.h"
#include "platform/namespace/ShellConstants.h"
#include "shell/PathText.h"

#include <QApplication>
#include <QGuiApplication>

namespace dialog {

namespace {

using framework::BusyCursor;

// Opens the tree's update batch on construction and closes it in the destructor, so the batch also
// ends when an exception leaves the scope, such as one thrown by expand inside SelectIdList.
struct UpdateBracket {
    framework::TreeView* tree;
    explicit UpdateBracket(framework::TreeView* t) : tree(t) { tree->beginUpdate(); }
    ~UpdateBracket() { tree->endUpdate(); }
};

}  // namespace

// Folders are always listed. stoShowHidden adds hidden items and stoIncludeNonFolders adds files.
// For example, with only stoShowHidden set the flags are SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN.
// startNodeListing passes these flags to every reading.
std::uint32_t TVtCustomShellTree::enumFlags() const
{
    std::uint32_t flags = platform::SHCONTF_FOLDERS;
    if (Option(stoShowHidden))
        flags |= platform::SHCONTF_INCLUDEHIDDEN;
    if (Option(stoIncludeNonFolders))
        flags |= platform::SHCONTF_NONFOLDERS;
    return flags;
}

// Rebuilds the whole tree from the base folder. While refreshHeld() is true it only records
// m_refreshPending, which StartDrag checks and acts on once its drag ends. Every old node is
// reported through deletingNode before clear(). Then the base folder is bound and filled. After
// that the remembered folder, or else the first node, is selected.
void TVtCustomShellTree::FillTree()
{
    if (refreshHeld()) {
        m_refreshPending = true;
        return;
    }
    BusyCursor busy;
    {
        // The selection reset, the delete reports and the clearing all happen in this scope, so
        // IgnoreChanges has ended before the new fill and selection run.
        IgnoreChanges ignore(this);
        select(nullptr);
        for (int i = 0; i < topLevel().count(); ++i)
            deletingNode(static_cast<TVtShellTreeNode*>(topLevel().child(i)));
        clear();
    }
    ShellFolderPtr folder;
    // A nonzero error from binding aborts the fill with an exception carrying the system's text
    // for that error; the tree is left empty.
    if (const int error = BindToFolder(m_baseFolder.IdList(), folder))
        throw framework::Exception(shell::SysErrorText(error));
    FillNode(folder, nullptr);
    if (m_selectedFolder.IdList()) {
        // SelectIdList walks a copy owned here, not the list held by m_selectedFolder.
        platform::IdListPtr target(shell::IDListClone(m_selectedFolder.IdList()));
        SelectIdList(target.get());
    } else if (firstNode()) {
        m_quickSelect = true;
        select(firstNode());
    }
    FlushDelayedSelection();
    if (Option(stoDynamicRefresh))
        watchFolders();
}

void TVtCustomShellTree::FillNode(const ShellFolderPtr& folder, TVtShellTreeNode* node)
{
    fillNode(folder, node, shell::FolderLister::Reading::Shared);
}

// OnFillStart fires first. Complete's destructor fires OnFillComplete on every way out: the early
// returns, the return on a read error, and exceptions. A null node means the root is created here;
// it holds a copy of the base folder's whole list as its relative list and owns the folder it was
// given. If the listing finishes during startNodeListing, its items are added at once; otherwise
// the node shows its loading caption and nodeListed settles it later.
void TVtCustomShellTree::fillNode(const ShellFolderPtr& folder, TVtShellTreeNode* node,
                                  shell::FolderLister::Reading reading)
{
    if (OnFillStart)
        OnFillStart(this);
    struct Complete {
        TVtCustomShellTree* tree;
        ~Complete()
        {
            if (tree->OnFillComplete)
                framework::guarded([this] { tree->OnFillComplete(tree); });
        }
    } complete{this};
    if (!node) {
        PCItemIDList base = m_baseFolder.IdList();
        node = static_cast<TVtShellTreeNode*>(addChild(nullptr, GetAbsoluteDisplayName(base)));
        node->m_relative.reset(CopyIdList(base));
        node->m_ownFolder = folder;
        node->setHasChildren(true);
        if (OnInsertItem)
            OnInsertItem(this, node);
    }
    // Without a folder nothing can be read, so the node keeps its button.
    if (!folder) {
        node->setHasChildren(true);
        return;
    }
    // A reading under way (a slow folder reopened) goes on.
    if (!node->IsLoading() && startNodeListing(node, false, reading)) {
        // The items are moved out and the vector is cleared, so m_listed is certainly empty for
        // the next reading; a moved-from vector is not guaranteed to be empty.
        std::vector<platform::IdListPtr> items = std::move(node->m_listed);
        node->m_listed.clear();
        const int error = node->m_listingError;
        if (error == 0)
            addListed(node, items);
        settleNode(node, error);
        // A folder that cannot be read stays closed.
        if (error != 0)
            return;
    }
    if (node == firstNode())
        expand(node);
}

// Returns null and adds nothing when the folder reports none of kNodeAttributes for the item.
// Unless force is set, two more filters apply. Items outside the file system are dropped unless
// stoVirtualFolders is set, and OnAddItem may veto the rest. SelectIdList passes force so that a
// filtered folder on the target's path can still be reached.
TVtShellTreeNode* TVtCustomShellTree::addNode(const ShellFolderPtr& folder, PCItemIDList item,
                                              TVtShellTreeNode* parent, bool force)
{
    using namespace platform;
    const std::uint32_t attributes = folder->attributesOf(item, kNodeAttributes);
    if (!attributes)
        return nullptr;
    if (!force) {
        if (!Option(stoVirtualFolders) && !(attributes & (SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR)))
            return nullptr;
        bool allow = true;
        if (OnAddItem)
            OnAddItem(this, folder, parent ? parent->AbsIdList() : nullptr, item, attributes, allow);
        if (!allow)
            return nullptr;
    }
    auto* node = static_cast<TVtShellTreeNode*>(addChild(parent, GetDisplayName(folder, item, nkInFolder)));
    node->m_relative.reset(shell::IDListClone(item));
    // Whether a folder has subfolders would cost a read of every folder
    // listed: a folder shows its button until it is opened and found empty.
    node->setHasChildren(attributes & SFGAO_FOLDER);
    // A shared folder gets the share overlay even if it is also a link.
    if (attributes & SFGAO_SHARE)
        node->setOverlayIndex(SharedOverlayIndex());
    else if (attributes & SFGAO_LINK)
        node->setOverlayIndex(LinkOverlayIndex());
    if (attributes & SFGAO_HIDDEN)
        node->setCut(true);
    if (OnInsertItem)
        OnInsertItem(this, node);
    return node;
}

// Orders the children with the folder's own compareIds on column 0. A node without its own folder
// keeps its current order.
void TVtCustomShellTree::sortChildrenOf(TVtShellTreeNode* node)
{
    const ShellFolderPtr folder = node->OwnFolder();
    if (!folder)
        return;
    sortChildren(node, [folder](const framework::TreeNode& a, const framework::TreeNode& b) {
        return folder->compareIds(0, static_cast<const TVtShellTreeNode&>(a).RelIdList(),
                                  static_cast<const TVtShellTreeNode&>(b).RelIdList());
    });
}

// Always returns true, so the expansion itself is never refused. A read happens only for a node
// that shows a button, has no finished reading and has no reading under way.
bool TVtCustomShellTree::expanding(framework::TreeNode& base)
{
    auto& node = static_cast<TVtShellTreeNode&>(base);
    // A node closed while it was being read, or one reached before it was
    // read, keeps what it has and is read again (the rest added) when
    // opened.
    if (node.hasChildren() && !node.Loaded() && !node.IsLoading()) {
        BusyCursor busy;
        FillNode(node.OwnFolder(), &node);
        if (Option(stoDynamicRefresh))
            watchFolders();
    }
    return true;
}

// Walks down from the root one level of the target at a time. Each child is matched with
// compareIds, and a level the filters hid is added with force. For example, with a base of depth 2
// and a target of depth 4, the loop runs for levels 2 and 3. A target that is null or not below
// the base selects the root. A base of depth 0 counts every deeper target as below it.
void TVtCustomShellTree::SelectIdList(PCItemIDList target)
{
    if (m_ignoreChanges > 0 || !firstNode())
        return;
    m_quickSelect = true;
    TVtShellTreeNode* reached = RootNode();
    {
        UpdateBracket update(this);
        TVtIdListArray baseLevels(m_baseFolder.IdList());
        TVtIdListArray targetLevels(target);
        const int baseDepth = baseLevels.Count();
        const int targetDepth = targetLevels.Count();
        // A folder outside the base folder selects the root as well.
        const bool below = target && targetDepth > baseDepth
                           && (baseDepth == 0
                               || CompareIdLists(targetLevels.Ancestor(targetDepth - baseDepth),
                                                 m_baseFolder.IdList())
                                      == 0);
        if (!target || !below) {
            expand(reached);
        } else {
            expand(reached);
            for (int level = baseDepth; level < targetDepth; ++level) {
                platform::IdListPtr item(shell::IDListClone(targetLevels.Item(level)));
                const ShellFolderPtr folder = reached->OwnFolder();
                if (!folder)
                    break;
                TVtShellTreeNode* next = nullptr;
                for (int i = 0; i < reached->count() && !next; ++i) {
                    auto* child = static_cast<TVtShellTreeNode*>(reached->child(i));
                    if (folder->compareIds(0, child->RelIdList(), item.get()) == 0)
                        next = child;
                }
                // A folder the filters hid can still be reached.
                if (!next)
                    next = addNode(folder, item.get(), reached, true);
                // Even a forced add fails when the folder reports no attributes for the item. The
                // walk then beeps and stops, and the deepest node reached is selected.
                if (!next) {
                    QApplication::beep();
                    break;
                }
                reached = next;
                const bool last = level == targetDepth - 1;
                // Intermediate levels are always opened. The target itself is opened only when the
                // linked list says it hides folders, so its subfolders stay visible in the tree.
                if (!last || (m_list && m_list->askHidesFoldersForTree()))
                    expand(reached);
            }
        }
    }
    // The selection and the scroll come after the update bracket has closed.
    select(reached);
    scrollTo(reached);
    // A selection that did not move raises no change: hand it on anyway.
    if (m_quickSelect)
        propagate(reached);
}

// Climbs n levels and stops early at the root; for example, n = 5 from depth 2 ends at the root.
// When n <= 0, the current node is selected and handed on again. Nothing happens when the root
// itself is selected.
void TVtCustomShellTree::SelectAncestor(int n)
{
    TVtShellTreeNode* node = SelectedNode();
    if (!node || !node->parent())
        return;
    for (int i = 0; i < n && node->parent(); ++i)
        node = node->ParentNode();
    m_quickSelect = true;
    select(node);
    if (m_quickSelect)
        propagate(node);
}

// When OnDeleteItem is unset, the subtree is not walked at all.
void TVtCustomShellTree::deletingNode(TVtShellTreeNode* node)
{
    // Every node that goes is reported, its children first.
    if (!OnDeleteItem)
        return;
    for (int i = 0; i < node->count(); ++i)
        deletingNode(static_cast<TVtShellTreeNode*>(node->child(i)));
    OnDeleteItem(this, node);
}

// An empty tree gets a full FillTree. Otherwise each node whose contents are known is diffed
// against a fresh reading. remembered follows the selection: if its node is deleted, it becomes
// the parent that lost it. On an exception OnFillComplete still fires, guarded, before the
// exception is rethrown.
void TVtCustomShellTree::RefreshTree()
{
    if (refreshHeld()) {
        m_refreshPending = true;
        return;
    }
    if (!firstNode()) {
        FillTree();
        return;
    }
    BusyCursor busy;
    if (OnFillStart)
        OnFillStart(this);
    TVtShellTreeNode* remembered = SelectedNode();
    {
        IgnoreChanges ignore(this);
        // Clearing the selection before merging keeps a node that is about to be deleted from
        // being selected while it goes.
        select(nullptr);
        UpdateBracket update(this);
        try {
            refreshNode(RootNode(), remembered);
        } catch (...) {
            if (OnFillComplete)
                framework::guarded([this] { OnFillComplete(this); });
            throw;
        }
    }
    if (OnFillComplete)
        OnFillComplete(this);
    if (remembered) {
        m_quickSelect = true;
        select(remembered);
        if (m_quickSelect)
            propagate(remembered);
    }
    if (Option(stoDynamicRefresh))
        watchFolders();
}

// Works depth first. Only nodes whose contents are known are read: loaded ones, and ones without a
// button. A node with a button that was never read waits until it is opened. The merge flag makes
// a slow reading return false here, and nodeListed merges it when it ends.
void TVtCustomShellTree::refreshNode(TVtShellTreeNode* node, TVtShellTreeNode*& remembered)
{
    // Read again and merged; a slow folder's reading is merged when it
    // ends, and a node already being read shows the folder as it is.
    if ((node->Loaded() || !node->hasChildren()) && !node->IsLoading()) {
        const ShellFolderPtr folder = node->OwnFolder();
        if (folder && startNodeListing(node, true, shell::FolderLister::Reading::Fresh)
            && node->m_listingError == 0) {
            std::vector<platform::IdListPtr> fresh = std::move(node->m_listed);
            node->m_listed.clear();
            mergeChildren(node, folder, std::move(fresh), remembered);
        }
    }
    for (int i = 0; i < node->count(); ++i)
        refreshNode(static_cast<TVtShellTreeNode*>(node->child(i)), remembered);
}

// Indexes the shown children in a sorted list keyed by the folder's comparison, then marks each
// fresh item it finds there. Unmarked shown nodes are deleted, and unfound fresh items are added
// through the normal filters. For example, shown {A, B, C} and fresh {B, C, D}: A is deleted, D is
// added, and the children are sorted again.
void TVtCustomShellTree::mergeChildren(TVtShellTreeNode* node, const ShellFolderPtr& folder,
                                       std::vector<platform::IdListPtr> fresh, TVtShellTreeNode*& remembered)
{
    if (!folder)
        return;
    TVtPidlList shown;
    shown.SetShellFolder(folder);
    shown.SetDuplicates(dupAccept);
    for (int i = 0; i < node->count(); ++i) {
        auto* child = static_cast<TVtShellTreeNode*>(node->child(i));
        shown.AddObject(const_cast<PItemIDList>(child->RelIdList()), child);
    }
    shown.SetSorted(true);
    // stays is indexed by position in the sorted list, which is why it is sized after SetSorted.
    std::vector<bool> stays(std::size_t(shown.Count()), false);
    std::vector<platform::IdListPtr> added;
    for (platform::IdListPtr& item : fresh) {
        const int index = shown.IndexOf(item.get());
        if (index >= 0)
            stays[std::size_t(index)] = true;
        else
            added.push_back(std::move(item));
    }
    for (int i = 0; i < shown.Count(); ++i) {
        if (stays[std::size_t(i)])
            continue;
        auto* gone = static_cast<TVtShellTreeNode*>(shown.Object(i));
        // remembered must leave a node before deleteNode frees it; it is moved to the parent whose
        // child went.
        if (remembered && (remembered == gone || gone->isAncestorOf(remembered)))
            remembered = node;
        deletingNode(gone);
        deleteNode(gone);
    }
    bool anyAdded = false;
    for (auto& item : added)
        anyAdded |= addNode(folder, item.get(), node, false) != nullptr;
    // Afterwards the button matches the contents: it is set when anything was added and cleared
    // when no children remain.
    node->m_loaded = true;
    if (anyAdded) {
        node->setHasChildren(true);
        sortChildrenOf(node);
    } else if (node->count() == 0) {
        node->setHasChildren(false);
    }
}

}  // namespace dialog
