#pragma once

// TZavShellTree: the tree of folders below a special folder or a file-system
// folder. A node's children are listed only when it first opens (names and
// folder flags from the folder lister's reading: no stat per child; whether
// a folder has subfolders is learnt when it is opened), pictures are given
// to drawn nodes only, and changes heard through a recursive change notifier are
// applied after a short pause, a burst at a time. The tree keeps a
// back/forward history of the selected folders and tells its link hub which
// folder is selected; a document frame uses it, hidden, as its navigation
// model.
//
// The record folder itself may vanish or be renamed while shown: the root
// node then stays, shown as gone, and the tree roots itself again when the
// folder comes back or follows it to its new name (RootGone()).
//
// User-interface thread only. Names and paths are the platform's lossless
// QString form and compare exactly (docs/platform.md, "Shell tree").
// Programmatic calls raise EShellBrowserError as described per member;
// entries from Qt run guarded, so nothing crosses a Qt frame.

#include "controls/views/BaseShellListView.h"
#include "controls/changes/ChangeNotifier.h"
#include "controls/views/DragDrop.h"
#include "controls/views/DragPicture.h"
#include "controls/hub/ShellLink.h"
#include "controls/list/ShellList.h"
#include "controls/tree/ShellTreeNode.h"
#include "controls/views/ShowOptions.h"
#include "framework/TreeView.h"
#include "shell/PidlHistory.h"
#include "shell/ShellBrowser.h"
#include "shell/ShellFolders.h"
#include "shell/SystemImageList.h"
#include "work/items/ShellWorkItems.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QKeyEvent;
class QMenu;
class QMimeData;
class QMouseEvent;

namespace controls {

class TZavSelectionStateImageList;

class TZavShellTree : public framework::TreeView,
                      public IZavShellControl,
                      public work::IIconViewer,
                      public work::ICheckBoxViewer {
    Q_OBJECT
public:
    // Folder and volume events; ShowFiles adds the file events.
    static constexpr TNotificationEvents kTreeEventFilter = 0x3FDD0;
    static constexpr int kDefaultChangeDelayMs = 100;
    static constexpr int kKeyChangeDelayLinkedMs = 600;
    // Change reports are applied this long after the last one arrived.
    static constexpr int kChangePauseMs = 200;
    static constexpr std::uint16_t kDefaultTreeOptions = kShowNethood | kShowRecycleBin;
    // Resting on a node this long during a drag opens it.
    static constexpr int kAutoExpandMs = 2000;

    explicit TZavShellTree(QWidget* parent = nullptr);
    ~TZavShellTree() override;
    static QString Version() { return QStringLiteral("TZavShellTree V7.3.0.579"); }

    shell::TShellBrowser* Browser() const { return m_browser; }
    TZavShellChangeNotifier* ChangeNotifier() const { return m_notifier; }
    shell::TPidlHistory& History() { return m_history; }

    // ---- Rooting -----------------------------------------------------------------
    shell::TZavShellFolder RootedAt() const { return m_rootedAt; }
    void SetRootedAt(shell::TZavShellFolder value);
    QString RootedAtFileSystemFolder() const { return m_rootedAtPath; }
    // Raises EShellBrowserError ("TZavShellTree cannot be rooted at a file
    // or non existing folder. Path: " and the path) for anything but a
    // volume root or an existing directory; the old root stays then.
    void SetRootedAtFileSystemFolder(const QString& path);
    // The record folder (the root) vanished and has not come back yet.
    bool RootGone() const { return m_rootGone; }

    // ---- Nodes -------------------------------------------------------------------
    TZavShellTreeNode* SelectedNode() const { return static_cast<TZavShellTreeNode*>(selected()); }
    TZavShellTreeNode* RootNode() const { return static_cast<TZavShellTreeNode*>(firstNode()); }
    TZavShellTreeNode* NodeAt(int x, int y) const { return static_cast<TZavShellTreeNode*>(nodeAt({x, y})); }
    bool IsNodeValid(const framework::TreeNode* node) const;
    // The node's file-system path; empty for virtual folders.
    QString NodePath(const TZavShellTreeNode* node) const;
    // Returns whether the target node was reached. Modes: 0 select, 1
    // refresh the node, 2 refresh its parent, 3 delete it, 4 only make sure
    // it exists.
    enum LocateMode { lmSelect = 0, lmRefresh = 1, lmRefreshParent = 2, lmDelete = 3, lmEnsure = 4 };
    bool LocateNode(shell::PCItemIDList pidl, int mode);
    // Selects the folder when the link hub lets it be shown (MayShowFolder).
    bool SelectPidl(shell::PCItemIDList pidl);
    bool EnsurePathNode(const QString& text);
    void RefreshNode(TZavShellTreeNode* node, bool recursive, bool full);
    void UpdateNode(TZavShellTreeNode* node, bool full);
    // The browser is positioned on one object; none when the show options
    // refuse it or OnAddFolder does.
    TZavShellTreeNode* AddFolderNode(TZavShellTreeNode* parent, bool onDemand);
    void SortChildNodes(TZavShellTreeNode* node);
    void NotifyLink(TZavShellTreeNode* node);
    // Opens the node; with recursive, everything below it too.
    void ExpandNode(TZavShellTreeNode* node, bool recursive);

    QString SelectedFolder() const;
    void SetSelectedFolder(const QString& text);
    shell::TZavShellFolder SpecialFolder() const;
    void SetSpecialFolder(shell::TZavShellFolder folder);

    // ---- History -----------------------------------------------------------------
    void MoveInHistory(int steps);
    bool CanMoveInHistory(int steps) const;
    bool GoUp() override;

    // ---- Options -----------------------------------------------------------------
    std::uint16_t Options() const { return m_options; }
    void SetOptions(std::uint16_t options);
    bool Option(std::uint16_t bit) const { return m_options & bit; }
    bool ShowFiles() const { return Option(kShowFiles); }
    bool AutomaticRefresh() const { return m_automaticRefresh; }
    void SetAutomaticRefresh(bool on);
    bool ExpandOnSelected = false;
    bool ShowOverlayIcons() const { return m_showOverlayIcons; }
    void SetShowOverlayIcons(bool on);

    // ---- IZavShellControl --------------------------------------------------------
    void SetShellLink(TZavShellLink* link) override;
    TZavShellLink* ShellLink() const override { return m_link.Get(); }
    void FolderChanged(shell::PCItemIDList folder) override;
    void SelectionChanged(shell::PCItemIDList folder, shell::PCItemIDList item) override;
    void SelectAllItems() override {}
    void FullRefresh() override;
    void IncrementalRefresh() override;

    // ---- Work item results ---------------------------------------------------------
    void IconReady(int imageIndex, int kind, const void* tag) override;
    void CheckStateReady(work::TCheckBoxWorkItem& item) override;
    // Where work items go: the worker pool unless replaced (tests).
    std::function<void(work::WorkItemPtr)> WorkSink;

    // ---- Commands (ShellTreeCommands.cpp) ------------------------------------------
    bool InvokeCommandOnSelected(const QString& verb);
    void ShowItemContextMenu(const QPoint& screenPoint, QString& verb);
    void OperationDone(TZavShellOperations operations, const QStringList& files, const QString& destination);
    bool ShellContextMenu = true;
    QPointer<QMenu> PopupMenu;
    bool ReadOnly() const { return readOnly(); }
    void SetReadOnly(bool on) { setReadOnly(on); }

    // ---- Drag and drop (ShellTreeDragDrop.cpp) --------------------------------------
    bool OleDragDrop() const { return m_oleDragDrop; }
    void SetOleDragDrop(bool on);
    TZavCopyMode CopyMode = cmDefault;
    // What a drag of the node carries; none for the root or a node that
    // offers no data.
    std::unique_ptr<QMimeData> DragData(TZavShellTreeNode* node);
    // The picture that follows the mouse while the node is dragged: its
    // picture and its text.
    DragPicture NodeDragPicture(TZavShellTreeNode* node) const;
    // Runs the drag loop for a node (never the root) and reports it.
    Qt::DropAction StartOleDrag(TZavShellTreeNode* node, bool rightButton);
    // Carries out a drop onto a node's folder and returns the effect done
    // (IgnoreAction for nothing). Names are taken literally and never leave
    // that folder.
    Qt::DropAction DropMimeData(const QMimeData& data, TZavShellTreeNode* target, Qt::DropAction proposed);
    // Replaces the drag loop (tests): gets the data and the effects, answers
    // the effect performed.
    DragLoopFunction DragLoop;

    // ---- Check boxes (ShellTreeChecks.cpp) ------------------------------------------
    bool Checkboxes() const { return m_checkboxes; }
    void SetCheckboxes(bool on);
    void ToggleCheck(TZavShellTreeNode* node);
    void UpdateParentCheckStates(TZavShellTreeNode* node);
    void UpdateChildCheckStates(TZavShellTreeNode* node);

    // ---- Events ----------------------------------------------------------------------
    std::function<void(TZavShellTree* sender, framework::TreeNode* node)> OnChange;
    std::function<void(TZavShellTree* sender, TZavShellTreeNode& node, const QString& path, bool& canAdd)>
        OnAddFolder;
    std::function<void(TZavShellTree* sender, TZavShellTreeNode& node)> OnUpdatedFolder;
    std::function<void(TZavShellTree* sender, TZavShellOperations operations, const QStringList& files,
                       const QString& destination)>
        OnOperation;
    std::function<void(TZavShellTree* sender, TZavShellTreeNode* target, const QStringList& files, bool& execute,
                       Qt::KeyboardModifiers modifiers)>
        OnBeforeShellDrop;
    std::function<void(TZavShellTree* sender, int nodeIndex, const QString& path, work::TZavSelectionState state)>
        OnCheckStateChanged;
    std::function<void(TZavShellTree* sender, TZavShellTreeNode& node)> OnEditCanceled;
    // Replaces opening a file node on a double click.
    std::function<void(TZavShellTree* sender)> OnDblClick;
    // Raised before the shell's node menu shows, with the point in client
    // coordinates; setting `handled` shows nothing.
    std::function<void(QObject* sender, const QPoint& clientPoint, bool& handled)> OnContextPopup;
    // The mouse came onto the control or left it.
    std::function<void(QObject* sender)> OnMouseEnter;
    std::function<void(QObject* sender)> OnMouseLeave;

    // The selection change handling for the selected node, as the
    // framework runs it after its change delay.
    void SelectionChangeDone();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    friend class TZavShellTreeNode;
    // Rooting and nodes.
    void Reroot();
    void FillNode(TZavShellTreeNode& node);
    // Reads the node's folder through its lister; with merge, the reading
    // refreshes the children shown (a fresh one, after a change).
    void ListNode(TZavShellTreeNode& node, bool merge, bool recursive, bool full);
    // The one place a reading's items become nodes, first fill and merge alike.
    void NodeListed(TZavShellTreeNode& node, int error);
    // What the tree asks a folder for: its folders (its files too with
    // ShowFiles, hidden ones when the options show them).
    std::uint32_t ListingFlags(const TZavShellTreeNode& node) const;
    // Lets a finished reading go once the event loop is back (it may be
    // the one whose handler runs now).
    void ReleaseLister(TZavShellTreeNode& node);
    bool MayExpand(framework::TreeNode& node);
    bool MayChange(framework::TreeNode* node);
    // Whether the link hub lets the tree move to the folder of its own accord.
    bool MayShow(shell::PCItemIDList folder) const;
    void PositionBrowser(TZavShellTreeNode& node);
    void NodeImageRequested(framework::TreeNode& node);
    QColor NodeColour(const framework::TreeNode& node) const;
    void QueueWork(work::WorkItemPtr item, TZavShellTreeNode* tag);
    void QueueIcon(TZavShellTreeNode& node, int kinds);
    void CancelAllWork();
    TZavShellTreeNode* ChildOf(TZavShellTreeNode& parent, shell::PCItemIDList pidl) const;
    int CompareNodes(const TZavShellTreeNode& a, const TZavShellTreeNode& b) const;
    // Changes (ShellTreeChanges.cpp).
    void ChangeHeard(TNotificationEvent event, shell::PCItemIDList first, shell::PCItemIDList second);
    void RootChangeHeard(TNotificationEvent event, shell::PCItemIDList first, shell::PCItemIDList second);
    void ApplyChanges();
    void WatchRoot();
    void MarkRootGone();
    void RootCameBack(const QString& path);
    struct Change {
        TNotificationEvent event;
        shell::PItemIDList first;
        shell::PItemIDList second;
    };
    void DropChanges();
    // Commands.
    void SetRenameHook();
    bool KeyPressed(QKeyEvent* event);
    bool MayEdit(framework::TreeNode& node);
    bool Edited(framework::TreeNode& node, QString& text);
    void DoubleClicked(QMouseEvent* event);
    void ReportPaste(const QStringList& names, const QString& destination);
    void DeleteDone(const QStringList& files);
    // Drag and drop.
    bool MaybeStartDrag(QMouseEvent* event);
    void DragEnter(QDragEnterEvent* event);
    void DragMove(QDragMoveEvent* event);
    void DragLeft();
    void Dropped(QDropEvent* event);
    void SetDropNode(TZavShellTreeNode* node);
    // Check boxes.
    void QueueCheck(TZavShellTreeNode& node);
    void ApplyRootRule(TZavShellTreeNode& node);
    bool CheckBoxClicked(QMouseEvent* event);

    shell::TShellBrowser* m_browser;
    shell::TZavSystemImageList* m_nodeImages;
    TZavShellChangeNotifier* m_notifier;
    // Watches the root's parent for the root's own rename or removal.
    TZavShellChangeNotifier* m_rootWatcher;
    TZavShellLinkSlot m_link{this};
    shell::TPidlHistory m_history;
    shell::TZavShellFolder m_rootedAt = shell::SF_DESKTOP;
    QString m_rootedAtPath;
    std::uint16_t m_options = kDefaultTreeOptions;
    bool m_automaticRefresh = true;
    bool m_showOverlayIcons = true;
    bool m_lazyExpand = true;
    bool m_movingInHistory = false;
    bool m_destroying = false;
    bool m_rootGone = false;
    bool m_rooting = false;
    // A volume root is watched flat, with each opened folder added: a
    // recursive watch of a whole volume costs a watch per folder on it.
    bool m_flatWatch = false;
    bool m_checkboxes = false;
    // The shown folder's node, whose finished reading is kept for the
    // other views on that folder until the selection moves.
    TZavShellTreeNode* m_listerKept = nullptr;
    bool m_oleDragDrop = true;
    QPointer<TZavSelectionStateImageList> m_ownStateImages;
    std::vector<Change> m_changes;
    QTimer m_changeTimer;
    // Drag and drop state.
    QPoint m_pressPos;
    bool m_pressed = false;
    Qt::MouseButton m_pressButton = Qt::NoButton;
    TZavShellTreeNode* m_dropNode = nullptr;
    DragHover m_dragHover{kAutoExpandMs};
};

}  // namespace controls
