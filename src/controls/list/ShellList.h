#pragma once

// TZavShellList: the list view of one shell folder. It fills itself from
// the folder's lister (a local folder at once, one on a slow volume in the
// background; a second view on the folder shares the reading), merges later
// changes heard through its change notifier after a 300 ms
// pause, keeps the selection by names across refills, gives items their
// pictures and details only when they are first drawn (icons and
// thumbnails from work items), sorts through the folder's comparison and
// remembers column widths per special folder.
//
// User-interface thread only. Names and paths are the platform's lossless
// QString form throughout: no 8-bit conversion, '?' is an ordinary
// character, and paths compare exactly (docs/platform.md, "Shell list").
// A folder that cannot be bound keeps the previous one; errors reach the
// caller except where noted (FolderChanged swallows, handlers run guarded).

#include "controls/views/BaseShellListView.h"
#include "controls/views/DragDrop.h"
#include "controls/views/DragPicture.h"
#include "controls/views/DropStep.h"
#include "controls/list/ShellListItem.h"
#include "controls/views/ShowOptions.h"
#include "shell/FolderLister.h"
#include "shell/PidlHistory.h"
#include "shell/ShellFolders.h"

#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QAbstractItemView;
class QContextMenuEvent;
class QKeyEvent;
class QMenu;
class QMimeData;
class QMouseEvent;

namespace controls {

class ListingBanner;


class TZavBackgroundContextMenu;

enum TZavBackgroundImageStyle { bisLeftTop, bisRightBottom, bisTiled };

class TZavShellList : public TZavBaseShellListView, public work::IIconViewer, public work::IThumbnailViewer {
    Q_OBJECT
public:
    // Above this many change reports between two updates a refill costs
    // less than applying them.
    static constexpr int kIncrementalLimit = 500;
    static constexpr int kUpdateDelayMs = 300;
    // The event filter of the list's notifier: every event from file change
    // to net unshare except drive space changes.
    static constexpr TNotificationEvents kListEventFilter = 0x3FDFC;
    // A thumbnail is made again when its object changed this recently.
    static constexpr qint64 kRecentChangeMs = 17280;

    explicit TZavShellList(QWidget* parent = nullptr);
    ~TZavShellList() override;

    // ---- Folder ------------------------------------------------------------------
    // The folder's path with a trailing '/'; empty outside the file system.
    QString Path() const;
    void SetPath(const QString& path);
    // Shows a folder apart from the linked controls, which stay where they
    // are (a search's results over the folder they show): the hub is asked
    // whether it may be shown. False when it may not.
    bool ShowFolderApart(shell::PCItemIDList folder);
    // Whether the list shows a search folder (platform/folders/SearchFolder.h).
    bool ShowsSearch() const;
    shell::TZavShellFolder SpecialFolder() const;
    void SetSpecialFolder(shell::TZavShellFolder folder);
    // The shown folder's absolute list (owned by the list); none when unbound.
    shell::PCItemIDList FolderIdList() const { return m_folderIdList; }
    QString Filter() const;
    void SetFilter(const QString& filter);
    bool FileSystemOnly() const;
    void SetFileSystemOnly(bool on);

    // ---- Show options ------------------------------------------------------------
    std::uint16_t Options() const { return m_options; }
    void SetOptions(std::uint16_t options);
    bool Option(std::uint16_t bit) const { return m_options & bit; }
    void SetOption(std::uint16_t bit, bool on) { SetOptions(on ? m_options | bit : m_options & ~bit); }
    bool ShowFolders() const { return m_showFolders; }
    void SetShowFolders(bool on);
    bool ShowParentFolder() const { return m_showParentFolder; }
    void SetShowParentFolder(bool on);
    bool ShowOverlayIcons() const { return m_showOverlayIcons; }
    void SetShowOverlayIcons(bool on);
    void SetAutomaticRefresh(bool on) override;

    // ---- Contents ---------------------------------------------------------------
    void FullRefresh() override;
    void IncrementalRefresh() override;
    // The line shown over the list while a folder on a slow volume is read
    // ("Loading… <folder>") or when it could not be; empty otherwise.
    QString ListingStatus() const;
    bool IsLoading() const { return Loading(); }
    // What the list leaves out because its folder lies on a slow volume
    // (thumbnails, icons by content); empty on a local one.
    QString SlowVolumeNote() const;
    void FolderChanged(shell::PCItemIDList folder) override;
    void SelectionChanged(shell::PCItemIDList folder, shell::PCItemIDList item) override;
    bool GoUp() override;
    TZavShellListItem* AddShellItem(bool fillDetails);
    TZavShellListItem* AddParentFolderItem(const QString& caption);
    void NotifyPathChanged();
    int IndexOfPidl(shell::PCItemIDList relative);
    TZavShellListItem* ItemOfPidl(shell::PCItemIDList relative);
    TZavShellListItem* ShellItem(int row) const { return static_cast<TZavShellListItem*>(item(row)); }
    TZavShellListItem* SelectedItem() const { return static_cast<TZavShellListItem*>(selectedItem()); }
    void ScheduleUpdate();
    bool UpdatePending() const { return m_updateTimer.isActive(); }
    // A refill waits for the caption edit to end.
    bool RefillAfterEdit() const { return m_refreshAfterEdit; }

    // ---- Selection memory --------------------------------------------------------
    // Names of the selected items, remembered until the selection changes
    // outside a refill.
    QStringList SelectedFiles();
    // Replaces the remembered names and selects the items of those names.
    void SetSelectedFiles(const QStringList& names);
    void SelectByNames();
    // Selects the items of those names once the folder being read is
    // listed (at once when it is), the first focused and scrolled into view.
    void SelectWhenListed(const QStringList& names);

    // ---- History -----------------------------------------------------------------
    shell::TPidlHistory& History() { return m_history; }
    // Moves n steps (negative: back) in the list's own history.
    void MoveInHistory(int steps);
    // When set, the history keys and mouse buttons step there instead (a
    // panel whose tree keeps the one history of tree and list).
    std::function<void(TZavShellList* sender, int steps)> OnMoveInHistory;

    // ---- Columns and sorting -----------------------------------------------------
    void CreateColumns();
    void SaveColumnWidths();
    void RebuildDetails();
    // Drawn items without details fill them when the details view draws them.
    void AskDetailsOfDrawnItems();
    void SortItems() override;
    // Remembered widths per special folder: 0..64 per shell column (0 the
    // default, -3 not shown), 65 set once the folder kind's columns exist.
    std::array<std::array<std::int32_t, 66>, 51> ColumnWidthTable{};

    // ---- Background picture ------------------------------------------------------
    QImage BackgroundImage() const { return m_backgroundImage; }
    void SetBackgroundImage(const QImage& image);
    TZavBackgroundImageStyle BackgroundImageStyle() const { return m_backgroundStyle; }
    void SetBackgroundImageStyle(TZavBackgroundImageStyle style);

    // ---- Results of work items ------------------------------------------------------
    void IconReady(int imageIndex, int kind, const void* tag) override;
    void StorageFlagsReady(std::uint32_t attributes, const void* tag) override;
    void ThumbnailReady(QImage bitmap, int imageIndex, const void* tag) override
    {
        TZavBaseShellListView::ThumbnailReady(std::move(bitmap), imageIndex, tag);
    }
    void RequestItemImage(TZavCheckableListItem& item) override;

    // ---- Commands (ShellListCommands.cpp) -------------------------------------------
    // Full paths of the selected items, parent-folder item excluded.
    QStringList SelectedPaths();
    // Sum of the selected objects' sizes: a folder counts 0, and so does an
    // object that can no longer be found.
    qint64 SelectedSize();
    // Runs a shell verb ("default", "open", "delete", "cut", "copy",
    // "paste", "properties", "rename", ...) on the selection; false when
    // nothing is selected or the verb did not run.
    bool InvokeCommandOnSelected(const QString& verb);
    // Runs a shell verb on the shown folder itself (its "paste" pastes
    // into it).
    bool InvokeCommandOnFolder(const QString& verb);
    // Makes a folder in the shown one. An empty name takes the first free
    // "New Folder", "New Folder (1)", ...; a given name is used as it is.
    // With edit the new item's caption opens for editing. False (and the
    // message shown only with ShowErrorMessages) when it could not be made.
    bool CreateNewFolder(const QString& name, bool edit);
    void SelectAllItems() override;
    // Takes the selected items out of the view only: the files stay.
    void RemoveSelectedItems();
    // The shell's menu for the selection at a screen point, merged with
    // PopupMenu; `verb` receives the verb that ran.
    void ShowItemContextMenu(const QPoint& screenPoint, QString& verb);
    bool ShellContextMenu() const { return m_shellContextMenu; }
    void SetShellContextMenu(bool on) { m_shellContextMenu = on; }
    TZavCopyMode CopyMode() const { return m_copyMode; }
    void SetCopyMode(TZavCopyMode mode) { m_copyMode = mode; }
    bool ReadOnly() const { return readOnly(); }
    void SetReadOnly(bool on) { setReadOnly(on); }
    // The application's items menu, merged into the shell's.
    QPointer<QMenu> PopupMenu;
    // Shown on empty space in place of the built-in background menu.
    QPointer<QMenu> BackgroundPopupMenu;
    // BackgroundPopupMenu when there is one, else the built-in menu with
    // the states of this moment, at a screen point.
    void ShowBackgroundMenu(const QPoint& screenPoint);
    // The built-in background menu, made on first use, its states updated.
    TZavBackgroundContextMenu* BackgroundMenu();

    // ---- Drag and drop (ShellListDragDrop.cpp) ---------------------------------------
    // What a drag of the selection carries (the platform's transfer
    // formats); none when nothing draggable is selected.
    std::unique_ptr<QMimeData> DragData();
    // The effects a drag of the selection may offer: CopyMode's, as far as
    // every selected object allows them.
    Qt::DropActions DragEffects();
    // The picture that follows the mouse while the selection is dragged: the
    // first selected item's picture (none in the thumbnail presentation)
    // and caption, and how many more go with it.
    DragPicture SelectionDragPicture();
    // Carries out a drop of `data` onto `target` (an item, or none for the
    // shown folder) and returns the effect done. The action is taken from
    // `proposed` within CopyMode's effects; names the platform's reader
    // refuses are left out.
    Qt::DropAction DropMimeData(const QMimeData& data, TZavShellListItem* target, Qt::DropAction proposed);
    // Names of the last drop, until the list selects them as they appear.
    QStringList DroppedFiles;

    // ---- Item tips (ShellListHints.cpp) -----------------------------------------------
    // With ShowHint on, the item under the mouse shows its tip: the folder's
    // path for the parent-folder item, otherwise the object's tip from the
    // shell (read by a worker in a folder on a slow volume, shown when it
    // comes if the mouse is still there) without any "?" in it.
    bool ShowHint() const { return m_showHint; }
    void SetShowHint(bool on) { m_showHint = on; }
    // The tip text of an item as shown, OnInfoTip included; empty while a
    // worker still reads it.
    QString ItemHint(framework::ListItem& item);

    // ---- Events ---------------------------------------------------------------------
    // Raised with an item's tip text before it shows; the handler may change
    // it (empty shows none).
    std::function<void(TZavShellList* sender, TZavShellListItem& item, QString& infoTip)> OnInfoTip;
    std::function<void(TZavShellList* sender, TZavShellListItem* target, const QStringList& files,
                       bool& execute, Qt::KeyboardModifiers modifiers)>
        OnBeforeShellDrop;
    // Raised before the shell's item menu shows, with the point in client
    // coordinates; setting `handled` shows nothing.
    std::function<void(QObject* sender, const QPoint& clientPoint, bool& handled)> OnContextPopup;
    // Replaces opening the item on a double click.
    std::function<void(TZavShellList* sender)> OnDblClick;
    std::function<void(TZavShellList* sender, TZavShellListItem& item, bool& canAdd)> OnAddItem;
    std::function<void(TZavShellList* sender)> OnPopulated;
    std::function<void(TZavShellList* sender)> OnPathChanged;
    std::function<void(TZavShellList* sender)> OnBeforeFullRefresh;
    // Raised for each item RemoveSelectedItems takes out of the view, while
    // it is still listed.
    std::function<void(TZavShellList* sender, TZavShellListItem& item)> OnDeletion;
    // Raised when the caption is about to open for editing and the list
    // allows it; clearing `allowEdit` keeps it closed.
    std::function<void(TZavShellList* sender, TZavShellListItem& item, bool& allowEdit)> OnEditing;
    // Raised with the text the user confirmed, before the object is renamed
    // to it; the handler may change the text.
    std::function<void(TZavShellList* sender, TZavShellListItem& item, QString& text)> OnEdited;
    // Raised when the shown folder vanished and no allowed ancestor is left
    // to show; the list is empty then.
    std::function<void(TZavShellList* sender)> OnFolderLost;
    // A search shown here met folders or documents it could not read: how
    // many so far, and the first few.
    std::function<void(TZavShellList* sender, int count, const QStringList& first)> OnUnreadable;

protected:
    void DragEnter(QDragEnterEvent* event) override;
    void DragOver(QDragMoveEvent* event) override;
    void DragLeave(QDragLeaveEvent* event) override;
    void Drop(QDropEvent* event) override;
    void RebuildColumns() override { RebuildDetails(); }
    void FillItemDetails(TZavCheckableListItem& item) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TZavShellListItem;
    // Commands.
    void BindShownFolder();
    void PrepareSelection();
    void SetRenameHook();
    bool OpenSelected(TZavShellListItem& item, const QString& verb);
    void ReportPaste(const QStringList& names, const QString& destination);
    void ShowSelectedAsCut();
    // Cut or copy of the selection: what can go goes, what cannot is named
    // with the reason, and a clipboard that got nothing is left empty.
    bool PutSelectionOnClipboard(bool cut);
    bool MayEditItem(framework::ListItem& item);
    bool CaptionEdited(framework::ListItem& item, QString& text);
    // The command part of eventFilter: keys, double clicks, context menus
    // and drag starts; true when the event was used.
    bool CommandEvent(QObject* watched, QEvent* event);
    bool KeyPressed(QKeyEvent* event);
    void ContextMenuAsked(QAbstractItemView* view, QContextMenuEvent* event);
    void HookCommandView(QAbstractItemView* view);
    void SelectDroppedFiles();
    // Drag and drop.
    bool MaybeStartDrag(QMouseEvent* event);
    TZavShellListItem* DropTargetAt(QAbstractItemView* view, const QPoint& viewportPos);
    QString DropDestination(TZavShellListItem* target);

    // Every fill and every merge reads the folder through m_lister: a local
    // folder inside this call, one on a slow volume later through the event
    // loop. A merge asks for a fresh reading.
    void ListFolder(bool merge);
    void ListedItemsArrived(shell::FolderLister::Batch& batch);
    void ListingDone(int error);
    void AddListed(shell::FolderLister::Batch& batch);
    // Merges a fresh reading into the items shown: kept, added, removed.
    void MergeListed(shell::FolderLister::Batch& fresh);
    // Adds the browser's current object, whose list `own` the item takes
    // when it is added.
    TZavShellListItem* AddObject(platform::IdListPtr& own, bool fillDetails);
    void StopListing();
    void FinishFill(const QStringList& remembered);
    bool Loading() const { return m_lister.Active() && !m_lister.Finished(); }

    void ChangeHeard(TNotificationEvent event, shell::PCItemIDList first, shell::PCItemIDList second);
    void UpdateTimerFired();
    // A change report kept for the next update: the object's name in the
    // shown folder (the new name of a rename in `newName`).
    struct PendingChange {
        TNotificationEvent event;
        QString name;
        QString newName;
    };
    void NoteChange(TNotificationEvent event, shell::PCItemIDList first, shell::PCItemIDList second);
    void ApplyPendingChanges();
    bool InFolder(shell::PCItemIDList absolute) const;
    // The shown folder's last name, as the banner names it.
    QString FolderCaption();
    TZavShellListItem* ItemNamed(const QString& name);
    void AddNamed(const QString& name);
    int SortedRow(TZavShellListItem& item);
    void ScheduleFolderCheck();
    bool LeaveVanishedFolder();
    bool VolumeRemoved(shell::PCItemIDList mountPoint);
    bool VolumeBack(shell::PCItemIDList mountPoint);
    void SayFolderGone(const QString& why);
    // Shows the folder (taking the list) unless the link hub refuses it.
    void ShowFolder(shell::PItemIDList folder);
    bool MayShow(shell::PCItemIDList folder) const;
    bool MayShowPath(const QString& path) const;
    void BindFolderList();
    void PositionBrowser(TZavShellListItem& item);
    void GiveImage(TZavShellListItem& item);
    void MakeThumbnailPlaceholder(TZavShellListItem& item);
    QColor ItemColour(const framework::ListItem& item) const;
    void SelectionTouched();
    void ApplyBackgroundImage();
    int CompareItems(platform::ShellFolder& folder, int tag, TZavShellListItem& a, TZavShellListItem& b,
                     int direction);
    int CompareNames(const TZavShellListItem& a, const TZavShellListItem& b, bool descending) const;
    void PaintBackground(QWidget* viewport);
    QString FinishHint(TZavShellListItem& item, QString text);
    void QueueHint(TZavShellListItem& item);

    QTimer m_updateTimer;
    std::vector<PendingChange> m_pending;
    int m_pendingCount = 0;
    bool m_pendingMerge = false;
    int m_insertRow = -1;
    shell::TPidlHistory m_history;
    QStringList m_selectedFiles;
    QImage m_backgroundImage;
    shell::PItemIDList m_folderIdList = nullptr;
    TZavBackgroundImageStyle m_backgroundStyle = bisTiled;
    std::uint16_t m_options = kDefaultShowOptions;
    int m_currentRecord = 0;
    int m_columnCount = 0;
    bool m_showFolders = true;
    bool m_showParentFolder = false;
    bool m_showOverlayIcons = true;
    bool m_filling = false;
    bool m_busy = false;
    bool m_movingInHistory = false;
    bool m_refreshAfterEdit = false;
    bool m_folderCheckOnly = false;
    bool m_everFilled = false;
    bool m_shellContextMenu = true;
    bool m_showHint = false;
    framework::ListItemRef m_hintItem;  // the item whose tip a worker reads
    TZavCopyMode m_copyMode = cmDefault;
    DragHover m_dragHover{0};
    QPoint m_pressPos;
    bool m_pressed = false;
    TZavBackgroundContextMenu* m_backgroundMenu = nullptr;  // a child, made on first use
    // Kept while the folder is shown: other views on it share its reading.
    shell::FolderLister m_lister;
    bool m_slowFolder = false;          // the shown folder lies on a slow volume
    bool m_listingMerges = false;       // the listing feeds an IncrementalRefresh
    bool m_listingInline = false;       // inside ListFolder: the caller sorts and ends the fill
    std::exception_ptr m_listingFailure;  // of a handler inside ListFolder, raised to its caller
    std::vector<platform::IdListPtr> m_listedForMerge;
    QStringList m_listingRemembered;    // the selection to restore when it is done
    ListingBanner* m_banner = nullptr;  // a child, made on first use
    QString m_goneVolume;               // the unmounted volume the shown folder was on
};

}  // namespace controls
