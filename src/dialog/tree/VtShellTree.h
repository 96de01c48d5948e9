#pragma once

// TVtShellTree: the dialog's folder tree below a base folder, expanded
// lazily. Its SelectedFolder follows the selected node and drives a linked
// TVtShellList and TVtShellCombo: at once when the selection is made by a
// program, 500 ms after the last key when the user browses with a list
// linked. Each node learns its folders from a folder lister
// (shell::FolderLister), which it keeps while loaded so that the list on
// the same folder shares the reading. It refreshes by merging a fresh
// reading into each loaded level, renames in place, makes new folders, runs
// shell verbs on keys and in its context menu, and follows changes to the
// loaded folders and the volumes through the platform's change service. A
// folder on a slow (network) volume is read in the background: its children
// come in batches while its caption says it is loading, and collapsing the
// node, deleting it, refilling the tree or StopLoading drop the reading.
//
// User-interface thread only. Failures: binding the base folder raises
// framework::Exception with the system's text; a folder that cannot be
// listed keeps its expand button and shows nothing. Entries from Qt run
// guarded.

#include "dialog/locator/VtShellLocator.h"
#include "framework/TreeView.h"
#include "shell/FolderLister.h"
#include "work/items/ShellWorkItemsViewers.h"

#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

class QDragMoveEvent;
class QDropEvent;
class QKeyEvent;
class QMimeData;

namespace dialog {

class TVtCustomShellList;
class TVtCustomShellCombo;
class TVtCustomShellTree;
class VtDragDropState;
class VtViewLink;

using TVtShellTreeOptions = std::uint16_t;
enum TVtShellTreeOption : std::uint16_t {
    stoAutoFill = 1 << 0,
    stoVirtualFolders = 1 << 1,
    stoDesignInteractive = 1 << 2,
    stoDefaultKeyHandling = 1 << 3,
    stoContextMenus = 1 << 4,
    stoDynamicRefresh = 1 << 5,
    stoIncludeNonFolders = 1 << 6,
    stoOleDrag = 1 << 7,
    stoOleDrop = 1 << 8,
    stoShowHidden = 1 << 9,
};
inline constexpr TVtShellTreeOptions kDefaultShellTreeOptions = 0x3BB;

// A shell node: its relative list (owned), its absolute list and own folder
// made on first use. The root knows the folder that contains it.
class TVtShellTreeNode : public framework::TreeNode {
public:
    ~TVtShellTreeNode() override;
    TVtCustomShellTree* Tree() const;
    TVtShellTreeNode* ParentNode() const { return static_cast<TVtShellTreeNode*>(parent()); }
    PCItemIDList RelIdList() const { return m_relative.get(); }
    PCItemIDList AbsIdList();
    QString Path();
    ShellFolderPtr ParentFolder();
    ShellFolderPtr OwnFolder();
    bool CanRename();
    void ReplaceRelIdList(PItemIDList relative);
    // Drops the cached absolute list and folder (after an ancestor's rename).
    void Invalidate();
    bool Loaded() const { return m_loaded; }
    // Its folder is being read in the background (a slow volume).
    bool IsLoading() const { return m_lister && m_lister->Active() && !m_lister->Finished(); }

private:
    friend class TVtCustomShellTree;
    platform::IdListPtr m_relative;
    platform::IdListPtr m_absolute;
    ShellFolderPtr m_ownFolder;
    ShellFolderPtr m_rootParentFolder;
    bool m_loaded = false;
    bool m_workQueued = false;
    // The reading of its folder, kept while the node is loaded; what a
    // refresh's reading brought so far (merged at its end), and the caption
    // to put back when a background reading ends.
    std::unique_ptr<shell::FolderLister> m_lister;
    std::vector<platform::IdListPtr> m_listed;
    QString m_caption;
    int m_listingError = 0;
    bool m_listingMerges = false;
};

class TVtCustomShellTree : public framework::TreeView, public work::IIconViewer {
    Q_OBJECT
public:
    static constexpr int kSelectionDelayMs = 500;
    static constexpr int kRefreshDelayFocusedMs = 400;
    static constexpr int kRefreshDelayMs = 2000;
    static constexpr std::uint32_t kNodeAttributes = 0x720B0000;
    enum TimerTag { ttNone, ttPropagate, ttRefresh };

    explicit TVtCustomShellTree(QWidget* parent = nullptr);
    ~TVtCustomShellTree() override;

    TVtShellTreeOptions Options() const { return m_options; }
    void SetOptions(TVtShellTreeOptions options);
    bool Option(TVtShellTreeOption option) const { return m_options & option; }
    TVtShellLocator& BaseFolder() { return m_baseFolder; }
    TVtShellLocator& SelectedFolder() { return m_selectedFolder; }
    bool AutoExpand() const { return m_autoExpand; }
    void SetAutoExpand(bool on) { m_autoExpand = on; }
    bool Loading() const { return m_loading; }
    void SetLoading(bool loading);

    TVtCustomShellList* ShellList() const;
    void SetShellList(TVtCustomShellList* list);
    TVtCustomShellCombo* ShellCombo() const;
    void SetComboLink(TVtCustomShellCombo* combo);

    void FillTree();
    void FillNode(const ShellFolderPtr& folder, TVtShellTreeNode* node);
    void RefreshTree();
    void SelectIdList(PCItemIDList target);
    void SelectAncestor(int n);
    // Makes a "New Folder" in the selected folder and opens its name for
    // editing; refused, with a message, where no folder can be made.
    bool NewFolder();
    // Whether the selected node is a folder on a disk.
    bool CanCreateFolder();
    void InvokeVerb(TVtShellTreeNode* node, const QString& verb);
    QString SelectedPath();
    // Drops every background listing (the dialog closes); nodes keep the
    // children that arrived.
    void StopLoading();
    static QString LoadingCaption(const QString& caption);
    // From the form and the combo: while loading or while changes are
    // ignored only the linked list follows; otherwise SelectedFolder does.
    void SelectFromLocator(TVtShellLocator& locator);
    // Runs a waiting delayed hand-on of the selection now.
    void FlushDelayedSelection();
    TVtShellTreeNode* SelectedNode() const { return static_cast<TVtShellTreeNode*>(selected()); }
    TVtShellTreeNode* RootNode() const { return static_cast<TVtShellTreeNode*>(firstNode()); }

    bool HandleKey(QKeyEvent& event);
    void ShowContextMenuFor(TVtShellTreeNode* node, const QPoint& globalPos);
    TimerTag PendingTimer() const { return m_timer.isActive() ? m_timerTag : ttNone; }
    int TimerInterval() const { return m_timer.interval(); }
    bool RefreshPending() const { return m_refreshPending; }
    void IgnoreNextChange() { m_ignoreNextChange = true; }
    // Folders watched for changes (those of loaded nodes).
    QStringList WatchedFolders() const;

    // ---- Drag and drop (VtShellTreeDragDrop.cpp) ---------------------------------
    // What a drag of the node offers: what its object allows; none for the
    // root, which is never dragged.
    Qt::DropActions DragEffects(TVtShellTreeNode* node);
    // The node's object as a drag carries it; none for the root.
    std::unique_ptr<QMimeData> DragData(TVtShellTreeNode* node);
    // Drags the node (stoOleDrag): the effect the drop took.
    Qt::DropAction StartDrag(TVtShellTreeNode* node, Qt::MouseButton button);
    bool Dragging() const;
    // Runs a drag in place of Qt's drag loop, which needs a window system.
    std::function<Qt::DropAction(std::unique_ptr<QMimeData> data, Qt::DropActions effects)> DragLoop;

    void IconReady(int imageIndex, int kind, const void* tag) override;

    std::function<void(QObject* sender, const ShellFolderPtr& folder, PCItemIDList parentList, PCItemIDList item,
                       std::uint32_t attributes, bool& allowAdd)>
        OnAddItem;
    std::function<void(TVtCustomShellTree* sender, TVtShellTreeNode* node)> OnInsertItem;
    std::function<void(TVtCustomShellTree* sender, TVtShellTreeNode* node)> OnDeleteItem;
    std::function<void(TVtCustomShellTree* sender)> OnFillStart;
    std::function<void(TVtCustomShellTree* sender)> OnFillComplete;
    std::function<void(TVtCustomShellTree* sender, TVtShellTreeNode* node, QString& text)> OnEdited;
    // The help text of the shell menu entry the mouse is on; empty off the
    // shell's entries and when the menu closes.
    std::function<void(QObject* sender, const QString& hint)> OnPopupHint;

    static constexpr const char* Version = "TVtShellTree V7.3.0.579";

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class TVtShellTreeNode;
    // Selection changes are not handed on while one is alive.
    struct IgnoreChanges {
        TVtCustomShellTree* tree;
        explicit IgnoreChanges(TVtCustomShellTree* t) : tree(t) { ++tree->m_ignoreChanges; }
        ~IgnoreChanges() { --tree->m_ignoreChanges; }
    };

    std::uint32_t enumFlags() const;
    TVtShellTreeNode* addNode(const ShellFolderPtr& folder, PCItemIDList item, TVtShellTreeNode* parent,
                              bool force);
    void sortChildrenOf(TVtShellTreeNode* node);
    void refreshNode(TVtShellTreeNode* node, TVtShellTreeNode*& remembered);
    void selectionChanged(framework::TreeNode* node);
    void propagate(TVtShellTreeNode* node);
    void selectedFolderChanged();
    void baseFolderChanged();
    bool expanding(framework::TreeNode& node);
    void giveImage(framework::TreeNode& node);
    bool mayEdit(framework::TreeNode& node);
    bool edited(framework::TreeNode& node, QString& text);
    void timerFired();
    void folderChangeHeard();
    void watchFolders();
    void stopWatching();
    void runPendingRefresh();
    bool refreshHeld() const;
    void deletingNode(TVtShellTreeNode* node);
    // FillNode with the reading asked for: a fresh one where the tree has
    // just changed the folder itself, which another view's reading predates.
    void fillNode(const ShellFolderPtr& folder, TVtShellTreeNode* node, shell::FolderLister::Reading reading);
    // Reading folders (VtShellTreeListing.cpp). A node's folder is read for
    // its first fill or, afresh, for a merge; a local folder is read before
    // startNodeListing returns (true), and the caller takes what it brought;
    // one on a slow volume ends in nodeListed.
    bool startNodeListing(TVtShellTreeNode* node, bool merge, shell::FolderLister::Reading reading);
    void addListed(TVtShellTreeNode* node, std::vector<platform::IdListPtr>& batch);
    void nodeListed(TVtShellTreeNode* node);
    // Whether the node's reading found its folder, and whether it has any.
    void settleNode(TVtShellTreeNode* node, int error);
    // Drops the listings of the node and of the nodes below it.
    void stopListings(framework::TreeNode* from);
    void mergeChildren(TVtShellTreeNode* node, const ShellFolderPtr& folder, std::vector<platform::IdListPtr> fresh,
                       TVtShellTreeNode*& remembered);
    // Drag and drop (VtShellTreeDragDrop.cpp).
    void hookDragDrop();
    void hookLink();
    bool dragDropEvent(QObject* watched, QEvent* event);
    void dragMove(QDragMoveEvent* event);
    void dragLeave();
    void drop(QDropEvent* event);
    void dragTick();
    void autoExpand();
    QString dropTargetAt(const QPoint& viewportPos, TVtShellTreeNode*& node);
    void setDropNode(TVtShellTreeNode* node);

    TVtShellLocator m_baseFolder;
    TVtShellLocator m_selectedFolder;
    TVtShellTreeOptions m_options = kDefaultShellTreeOptions;
    // The linked list's and combo's ends, cleared when the control goes.
    QPointer<VtViewLink> m_list;
    QPointer<VtViewLink> m_combo;
    QTimer m_timer;
    TimerTag m_timerTag = ttNone;
    std::vector<unsigned> m_watchIds;
    QStringList m_watched;
    unsigned m_volumeWatchId = 0;
    int m_ignoreChanges = 0;
    int m_menuDepth = 0;
    bool m_quickSelect = false;
    bool m_ignoreNextChange = false;
    bool m_refreshPending = false;
    bool m_autoExpand = false;
    bool m_loading = false;
    bool m_autoFillPosted = false;
    bool m_destroying = false;
    bool m_listingNow = false;  // inside a node's FolderLister::List
    std::unique_ptr<VtDragDropState> m_dragDrop;
    TVtShellTreeNode* m_dropNode = nullptr;
    // This view's end of its links; it goes first, so that no linked
    // control asks a view that is being taken down.
    std::unique_ptr<VtViewLink> m_link;
};

class TVtShellTree : public TVtCustomShellTree {
    Q_OBJECT
public:
    using TVtCustomShellTree::TVtCustomShellTree;
};

}  // namespace dialog
