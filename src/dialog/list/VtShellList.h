#pragma once

// TVtShellList: the dialog's list of one shell folder. It talks to the
// namespace folder directly: learns what the folder holds from a folder
// lister (shell::FolderLister, shared with a linked tree on the same folder;
// a local folder at once, one on a slow volume in the background under a
// loading banner), filters files by masks, shows the folder's details
// columns or the fallback set, sorts by the folder's comparison, refreshes
// by merging a fresh reading into what it shows, opens folders and links to
// folders in place, runs shell verbs on keys and in its context menu, renames in
// place, makes new folders, and follows changes through the platform's
// change service. It can be linked to a TVtShellTree and a TVtShellCombo.
//
// User-interface thread only. Failures: binding the folder and
// enumeration errors other than the end of the listing raise
// framework::Exception with the system's text (the previous folder is kept);
// entries from Qt (keys, timers, messages) run guarded.

#include "dialog/list/VtShellDetails.h"
#include "dialog/list/VtShellListData.h"
#include "dialog/locator/VtShellLocator.h"
#include "framework/ListView.h"
#include "shell/FolderLister.h"
#include "work/items/ShellWorkItemsViewers.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

class QAbstractItemView;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QKeyEvent;
class QMenu;
class QMimeData;

namespace framework {
class TreeNode;
}

namespace controls {
class ListingBanner;
}

namespace dialog {

class TVtCustomShellTree;
class TVtCustomShellCombo;
class VtDragDropState;
class VtViewLink;

using TVtShellListOptions = std::uint16_t;
enum TVtShellListOption : std::uint16_t {
    sloAutoFill = 1 << 0,
    sloNonFilesystemAncestors = 1 << 1,
    sloDesignInteractive = 1 << 2,
    sloDefaultKeyHandling = 1 << 3,
    sloContextMenus = 1 << 4,
    sloDontChangeFolder = 1 << 5,
    sloDontGoBelowBase = 1 << 6,  // carried, not consulted by the list
    sloDynamicRefresh = 1 << 7,
    sloHideFoldersWhenLinkedToTree = 1 << 8,
    sloOleDrag = 1 << 9,
    sloOleDrop = 1 << 10,
    sloFolderContextMenu = 1 << 11,  // carried, not consulted by the list
    sloShowHidden = 1 << 12,
    sloFilesCanBeFolders = 1 << 13,
};
inline constexpr TVtShellListOptions kDefaultShellListOptions = 0x3E9B;

enum TVtLVHeaderSortDisplayMode { hsdmNone, hsdmLeftAlign, hsdmRightOfText, hsdmRightAlign };

// OnAddItem of the dialog's controls: may the item be shown?
using TVtShAddItemEvent = std::function<void(QObject* sender, const ShellFolderPtr& folder, PCItemIDList parentList,
                                             PCItemIDList item, std::uint32_t attributes, bool& allowAdd)>;

class TVtCustomShellList : public framework::ListView, public work::IIconViewer {
    Q_OBJECT
public:
    // Attributes the list reads of each listed item (cheap: from the listing).
    static constexpr std::uint32_t kAcceptAttributes = 0x720B0000;
    static constexpr int kRefreshDelayFocusedMs = 400;
    static constexpr int kRefreshDelayMs = 2000;

    explicit TVtCustomShellList(QWidget* parent = nullptr);
    ~TVtCustomShellList() override;

    // ---- Folder and filter ---------------------------------------------------
    TVtShellLocator& Folder() { return m_folder; }
    // The shown folder's absolute list and folder (none before a fill).
    PCItemIDList FolderIdList() const { return m_folderList.get(); }
    const ShellFolderPtr& ShellFolder() const { return m_shellFolder; }
    const platform::RefPtr<IShellDetails>& Details() const { return m_details; }
    QString FolderPath() const;
    QString FileFilter() const { return m_fileFilter; }
    void SetFileFilter(const QString& filter);
    TVtShellListOptions Options() const { return m_options; }
    void SetOptions(TVtShellListOptions options);
    bool Option(TVtShellListOption option) const { return m_options & option; }
    TVtLVHeaderSortDisplayMode HeaderSortDisplayMode() const { return m_sortDisplayMode; }
    void SetHeaderSortDisplayMode(TVtLVHeaderSortDisplayMode mode);
    // Whether the component is being loaded (no fills, no propagation).
    bool Loading() const { return m_loading; }
    void SetLoading(bool loading);

    // ---- Links -----------------------------------------------------------------
    TVtCustomShellTree* ShellTree() const;
    TVtCustomShellCombo* ShellCombo() const;
    // Set by the tree's and the combo's own link properties.
    void SetTreeLink(TVtCustomShellTree* tree);
    void SetComboLink(TVtCustomShellCombo* combo);

    // ---- Contents ----------------------------------------------------------------
    void FillList();
    void RefreshList();
    // A folder on a slow volume is being read in the background.
    bool IsLoading() const;
    // The folder shown was read to its end (not stopped, not failed): what
    // the list holds is all the folder held then.
    bool ListedWhole() const { return m_listedWhole; }
    // Up n levels: through the linked tree, else the combo, else Folder.
    void SelectAncestor(int n);
    bool NewFolder(bool edit);
    void OpenItem(framework::ListItem* item);
    void OpenSelection();
    // "copy", "cut", "delete" on the selection; false when nothing ran.
    bool InvokeVerbOnSelection(const QString& verb);
    // "paste", "properties" on the shown folder.
    bool InvokeVerbOnFolder(const QString& verb);
    // The tree's node: Folder follows it when it is the selected node.
    void FollowNode(framework::TreeNode* node);
    TVtShellListData* SelectedData() const;
    TVtShellListData* ItemData(int row) const;
    std::uint32_t SelectionAttributes(std::uint32_t mask) const;
    void SelectAllItems();
    // Completes a delayed selection of the linked tree or combo.
    void FlushLinkedSelection();
    // Whether the item passes the options, the filter and OnAddItem.
    bool AcceptItem(PCItemIDList item);

    // What the last fill or refresh left out: the items that pass, those
    // the file filter hides and the hidden files (when hidden files are
    // not shown).
    struct TVtListCounts {
        int Items = 0;
        int Filtered = 0;
        int Hidden = 0;
    };
    const TVtListCounts& Counts() const { return m_counts; }
    // Shows the items the filter or the hidden-file rule leave out, greyed.
    bool ShowExcluded() const { return m_showExcluded; }
    void SetShowExcluded(bool show);

    // ---- Columns and sorting ----------------------------------------------------
    // 1-based; negative for descending; 0 leaves the order as listed.
    int SortColumn() const { return m_sortColumn; }
    void SetSortColumn(int column);
    void SortList();
    // The process-wide widths of file-system folders' columns.
    static std::vector<int>& ColumnWidthCache();

    // ---- Keys, menus, changes --------------------------------------------------
    // The default key handling; true when the key was used.
    bool HandleKey(QKeyEvent& event);
    // The shell's menu for the selection; with nothing selected, the
    // popup menu (when there is one) for the folder's background.
    void ShowContextMenuAt(const QPoint& globalPos);
    void SetPopupMenu(QMenu* menu);
    QMenu* PopupMenu() const;
    // A drag, a context menu or an edit holds refreshes until it ends.
    bool RefreshHeld() const;
    bool RefreshPending() const { return m_refreshPending; }
    bool RefreshTimerActive() const { return m_refreshTimer.isActive(); }
    int RefreshTimerInterval() const { return m_refreshTimer.interval(); }
    // The change watch on the shown folder (0: none).
    unsigned WatchId() const { return m_watchId; }
    void IgnoreNextChange() { m_ignoreNextChange = true; }

    // ---- Drag and drop (VtShellListDragDrop.cpp) ---------------------------------
    // The effects a drag of the selection offers: what every selected object
    // allows; none without shell items.
    Qt::DropActions DragEffects() const;
    // The selection as a drag carries it; none without shell items.
    std::unique_ptr<QMimeData> DragData();
    // Drags the selection (sloOleDrag): the effect the drop took.
    Qt::DropAction StartDrag(Qt::MouseButton button);
    bool Dragging() const;
    // Runs a drag in place of Qt's drag loop, which needs a window system.
    std::function<Qt::DropAction(std::unique_ptr<QMimeData> data, Qt::DropActions effects)> DragLoop;

    void IconReady(int imageIndex, int kind, const void* tag) override;
    // An item with work queued is going: no result may reach it.
    void ItemWorkGone(const TVtShellListItem* item) { m_itemsWithWork.erase(item); }

    // ---- Events -------------------------------------------------------------------
    TVtShAddItemEvent OnAddItem;
    std::function<void(TVtCustomShellList* sender, bool& handled)> OnDblClickOpen;
    std::function<void(TVtCustomShellList* sender, framework::ListItem* item, TVtShellListData* data)> OnDeleteItem;
    std::function<void(TVtCustomShellList* sender)> OnFillStart;
    std::function<void(TVtCustomShellList* sender)> OnFillComplete;
    std::function<void(TVtCustomShellList* sender)> OnFolderChanged;
    std::function<void(TVtCustomShellList* sender, framework::ListItem* item, QString& text)> OnEdited;
    // Raised each time the list gave an item its picture (at once from the
    // listing, then the object's own icon); the handler may change the index.
    std::function<void(TVtCustomShellList* sender, framework::ListItem* item)> OnGetImageIndex;
    // Raised before a context menu shows, at the screen point `pos`. On
    // items (`item` the focused one) `menu` comes in empty, which shows the
    // shell's menu for the selection; on empty space it comes in as
    // PopupMenu. The handler may move the point or name another menu; an
    // empty menu off the items shows nothing.
    std::function<void(TVtCustomShellList* sender, framework::ListItem* item, QPoint& pos, QMenu*& menu)>
        OnItemContextMenu;
    // The help text of the shell menu entry the mouse is on; empty off the
    // shell's entries and when the menu closes.
    std::function<void(QObject* sender, const QString& hint)> OnPopupHint;

    static constexpr const char* Version = "TVtShellList V7.3.0.579";

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class TVtShellListData;

    // Fill and refresh (VtShellListFill.cpp).
    void takeFolder(PCItemIDList list, const ShellFolderPtr& folder);
    // FillList with the reading asked for: a fresh one when the user asks
    // for the folder to be read again (F5).
    void fillList(shell::FolderLister::Reading reading);
    // Reads the shown folder for a fill or a merge. A local folder is read
    // and taken before this returns; one on a slow volume is taken by
    // listingDone when its reading ends.
    void startListing(bool merge, shell::FolderLister::Reading reading);
    void listingDone();
    // Shows (or merges) what the reading brought; the caller brackets it.
    void takeListed();
    void addListed(std::vector<platform::IdListPtr>& items);
    void finishFill();
    void mergeListed(std::vector<platform::IdListPtr> fresh);
    void prepareFilter();
    bool passesFilter(PCItemIDList item, bool isFolder) const;
    // AcceptItem with the reason an item may be shown greyed.
    bool admitItem(PCItemIDList item, TVtExclusion& exclusion);
    void countItem(TVtExclusion exclusion);
    // admitItem, counting what it shows or leaves out.
    bool admitCounted(PCItemIDList item, TVtExclusion& exclusion);
    TVtShellListItem* addShellItem(platform::IdListPtr relative);
    void deleteShellItem(framework::ListItem* item);
    void clearItems();
    std::uint32_t enumFlags() const;
    // Columns (VtShellListColumns.cpp).
    void setUpColumns();
    void saveColumnWidths();
    void giveDetails(TVtShellListItem& item);
    void showSortIndicator();
    // Images and change watching (VtShellList.cpp).
    void giveImage(framework::ListItem& item);
    void folderChanged();
    void startWatching();
    void stopWatching();
    void folderChangeHeard();
    void refreshTimerFired();
    void runPendingRefresh();
    void hookViews();
    void hookLink();
    // Commands (VtShellListCommands.cpp).
    void navigateTo(PCItemIDList absolute);
    bool mayEdit(framework::ListItem& item);
    bool edited(framework::ListItem& item, QString& text);
    void editNewFolder();
    QWidget* ownerWindow();
    std::vector<PCItemIDList> selectedRelativeLists() const;
    // Drag and drop (VtShellListDragDrop.cpp).
    void hookDragDrop(QAbstractItemView* view);
    bool dragDropEvent(QObject* watched, QEvent* event);
    void dragEnter(QAbstractItemView* view, QDragEnterEvent* event);
    void dragMove(QAbstractItemView* view, QDragMoveEvent* event);
    void dragLeave();
    void drop(QAbstractItemView* view, QDropEvent* event);
    void dragTick();
    QString dropTargetAt(QAbstractItemView* view, const QPoint& pos, framework::ListItem*& highlight);
    void setDropHighlight(framework::ListItem* item);

    TVtShellLocator m_folder;
    platform::IdListPtr m_folderList;
    ShellFolderPtr m_shellFolder;
    platform::RefPtr<IShellDetails> m_details;
    QString m_folderPath;
    bool m_columnsOfFileSystem = false;
    QString m_fileFilter;
    QStringList m_masks;
    bool m_filtering = false;
    bool m_showExcluded = false;
    TVtListCounts m_counts;
    // Kept while the folder shows: a view on the same folder shares it.
    shell::FolderLister m_lister;
    std::vector<platform::IdListPtr> m_listed;
    int m_listingError = 0;
    bool m_listingMerges = false;
    bool m_listingNow = false;  // inside m_lister.List
    bool m_listedWhole = false;
    controls::ListingBanner* m_banner = nullptr;  // a child, made on first use
    TVtShellListOptions m_options = kDefaultShellListOptions;
    TVtLVHeaderSortDisplayMode m_sortDisplayMode = hsdmRightOfText;
    int m_sortColumn = 1;
    // The linked tree's and combo's ends, cleared when the control goes.
    QPointer<VtViewLink> m_tree;
    QPointer<VtViewLink> m_combo;
    QPointer<QMenu> m_popupMenu;
    // Items whose pictures a worker may still deliver; a result for any
    // other tag is dropped without touching it.
    std::unordered_set<const void*> m_itemsWithWork;
    QTimer m_refreshTimer;
    unsigned m_watchId = 0;
    unsigned m_volumeWatchId = 0;
    QString m_newFolderName;
    int m_folderChangeDepth = 0;
    int m_menuDepth = 0;
    bool m_refreshPending = false;
    bool m_ignoreNextChange = false;
    bool m_loading = false;
    bool m_autoFillPosted = false;
    bool m_destroying = false;
    std::unique_ptr<VtDragDropState> m_dragDrop;
    framework::ListItemRef m_dropHighlight;
    // This view's end of its links; it goes first, so that no linked
    // control asks a view that is being taken down.
    std::unique_ptr<VtViewLink> m_link;
};

class TVtShellList : public TVtCustomShellList {
    Q_OBJECT
public:
    using TVtCustomShellList::TVtCustomShellList;
};

}  // namespace dialog
