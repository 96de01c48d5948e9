#pragma once

// TZavBaseShellListView: what the shell list view adds to the framework's
// list view independently of how a folder is enumerated: the browser, the
// change notifier and the image lists it owns; thumbnail cells composed in
// place; the sort state shown as the header's sort indicator; the column
// chooser on the header; check boxes whose states live in the link hub's
// selection list; the default drag-and-drop hooks; and the bookkeeping
// after shell operations. TZavShellList fills it.
//
// User-interface thread only. Work items report back on that thread through
// the viewer interfaces; the view cancels its work by group tag (itself)
// and each item by tag when they go, so no report reaches them afterwards.
// Handlers run guarded: an exception never crosses a Qt frame.

#include "controls/changes/ChangeNotifier.h"
#include "controls/views/CheckableListItem.h"
#include "controls/hub/ShellLink.h"
#include "controls/views/VolumeWorkLane.h"
#include "framework/ListItemRef.h"
#include "framework/ListView.h"
#include "platform/namespace/ShellFolder.h"
#include "shell/ShellBrowser.h"
#include "shell/SystemImageList.h"
#include "work/items/ShellWorkItems.h"
#include "work/pool/WorkItem.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QMenu;
class QDragEnterEvent;
class QDragMoveEvent;
class QDragLeaveEvent;
class QDropEvent;

namespace controls {

class TZavSelectionStateImageList;

enum TZavShellOperation : std::uint8_t {
    sopCopy, sopMove, sopDrag, sopDrop, sopCut, sopPaste, sopDelete, sopRemove, sopAdd, sopRename
};
// A set of TZavShellOperation: bit n stands for the operation of ordinal n.
using TZavShellOperations = std::uint16_t;
constexpr TZavShellOperations OperationBit(TZavShellOperation op) { return TZavShellOperations(1u << op); }

// The mouse buttons of a drag (the MK_* values).
inline constexpr int kDragLeftButton = 1;
inline constexpr int kDragRightButton = 2;
inline constexpr int kDragMiddleButton = 16;

// Places a delivered thumbnail in a cell of `cell` size as the cell
// composition of the shell list does: horizontally centred (a wider picture
// loses (w - W) / 2 columns on the left, the odd one more on the right),
// at the bottom of the cell (a taller picture keeps its bottom-most rows),
// the rest in `background`, and a 1-pixel frame of `border` (none when
// invalid). Pure; any thread.
QImage ComposeThumbnailCell(const QImage& picture, QSize cell, const QColor& background, const QColor& border);

class TZavBaseShellListView : public framework::ListView,
                              public IZavShellControl,
                              public work::ICheckBoxViewer {
    Q_OBJECT
public:
    static constexpr int kShellColumnCount = 65;  // shell column numbers 0..64
    static constexpr int kColumnHidden = -1;
    static constexpr int kColumnRequested = -2;

    explicit TZavBaseShellListView(QWidget* parent = nullptr);
    ~TZavBaseShellListView() override;

    QString Version() const;

    shell::TShellBrowser* Browser() const { return m_browser; }
    TZavShellChangeNotifier* ChangeNotifier() const { return m_notifier; }
    shell::TZavSystemImageList* LargeSystemImages();
    framework::ImageList* ThumbnailImages() const { return m_thumbnailImages; }

    // ---- Presentation -------------------------------------------------------
    framework::ViewStyle ViewStyle() const { return viewStyle(); }
    // Thumbnails end with every other style; the arrows are shown again.
    virtual void SetViewStyle(framework::ViewStyle style);
    bool Thumbnails() const { return m_thumbnails; }
    virtual void SetThumbnails(bool on);
    // The thumbnail view is on: thumbnails in the icon style.
    bool ThumbnailView() const { return m_thumbnails && viewStyle() == framework::ViewStyle::Icon; }
    int ThumbnailWidth() const { return m_thumbnailImages->width(); }
    int ThumbnailHeight() const { return m_thumbnailImages->height(); }
    void SetThumbnailWidth(int width);
    void SetThumbnailHeight(int height);
    QColor ThumbnailBorderColor() const { return m_thumbnailBorderColor; }
    void SetThumbnailBorderColor(const QColor& colour);
    // Every item asks for its picture again (the cells start over).
    void ApplyThumbnailSize();
    bool ShowExtraLargeIcons() const { return m_largeSize == shell::si_extralarge; }
    bool ShowJumboIcons() const { return m_largeSize == shell::si_jumbo; }
    void SetShowExtraLargeIcons(bool on);
    void SetShowJumboIcons(bool on);

    bool Details() const { return m_details; }
    void SetDetails(bool on);
    bool AutomaticRefresh() const { return m_automaticRefresh; }
    virtual void SetAutomaticRefresh(bool on);
    bool OleDragDrop() const { return m_oleDragDrop; }
    void SetOleDragDrop(bool on);
    bool Checkboxes() const { return m_checkboxes; }
    virtual void SetCheckboxes(bool on);
    bool IconsBasedOnFileExtension() const { return m_iconsByExtension; }
    void SetIconsBasedOnFileExtension(bool on) { m_iconsByExtension = on; }
    // The column that takes the spare width, -1 for none; a value not below
    // the column count fits every column to its contents.
    int AutoSizeColumn() const { return m_autoSizeColumn; }
    void SetAutoSizeColumn(int column) { m_autoSizeColumn = column; }

    // ---- Link hub -------------------------------------------------------------
    void SetShellLink(TZavShellLink* link) override { m_link.Set(link); }
    TZavShellLink* ShellLink() const override { return m_link.Get(); }
    void SelectAllItems() override { selectAll(); }
    bool GoUp() override { return false; }

    // ---- Sorting and columns --------------------------------------------------
    int SortColumn() const { return m_sortColumnState; }
    bool SortDescending() const { return m_sortDescendingState; }
    // Another column keeps the direction; the same column again flips it.
    void SortByColumn(int column);
    // What the user's choice of a column does (a header click, the menu's
    // Arrange By): a new column starts ascending, the same column flips.
    void ChooseSortColumn(int column);
    void UpdateSortArrows();
    // List column position of each shell column; -1 hidden, -2 requested.
    std::array<int, kShellColumnCount> ColumnMap;
    // The column chooser; built on first use, dropped on a folder change.
    QMenu* HeaderMenu();
    void DropHeaderMenu();
    virtual int ShowShellColumn(const platform::ColumnId& id, bool show);
    int ShellColumnPosition(const platform::ColumnId& id);
    void StretchColumn();
    // Every column as wide as its contents (and its title) need.
    void FitAllColumns();

    // ---- Check boxes ------------------------------------------------------------
    void ToggleCheck(TZavCheckableListItem& item);
    void CheckStateReady(work::TCheckBoxWorkItem& item) override;
    // Asks the hub's selection list for the item's state in the background.
    void QueueCheckState(TZavCheckableListItem& item);

    // ---- Thumbnails ---------------------------------------------------------------
    // Composes a delivered picture into cell `imageIndex` (IThumbnailViewer).
    virtual void ThumbnailReady(QImage bitmap, int imageIndex, const void* tag);

    // ---- Shell operations and drag and drop ------------------------------------------
    // The bookkeeping after a shell operation. sopDelete removes the
    // selected items whose full paths are among `files` (exactly those: a
    // target the operation skipped stays listed).
    void OperationDone(TZavShellOperations operations, const QStringList& files, const QString& destination);
    int DragButtonMask() const { return m_dragButtonMask; }
    void SetDragButton(Qt::MouseButton button);
    enum class DragVerdict { Continue, Drop, Cancel };
    // Whether a drag started with DragButtonMask goes on.
    DragVerdict QueryContinueDrag(bool escapePressed, Qt::MouseButtons buttons) const;

    // ---- Background work --------------------------------------------------------------
    // Where work items go: the process's worker pool unless replaced (tests
    // count or run them here). Items without a pool are dropped.
    std::function<void(work::WorkItemPtr)> WorkSink;
    void QueueWork(work::WorkItemPtr item, TZavCheckableListItem* tagItem);
    void CancelAllWork();
    // Work for objects on a slow volume runs on that volume's threads
    // instead of the pool; an empty volume sends work to the pool again.
    void SetWorkVolume(const QString& volume);
    void CancelItemWork(TZavCheckableListItem* tagItem);

    // ---- Events ---------------------------------------------------------------------
    std::function<void(TZavBaseShellListView* sender, framework::ListItem& item)> OnGetImageIndex;
    std::function<void(TZavBaseShellListView* sender, int imageIndex, QImage& bitmap)> OnThumbnailUpdated;
    std::function<void(TZavBaseShellListView* sender, int itemIndex, const QString& path, TZavSelectionState state)>
        OnCheckStateChanged;
    std::function<void(TZavBaseShellListView* sender, TZavShellOperations operations, const QStringList& files,
                       const QString& destination)>
        OnOperation;
    std::function<void(TZavBaseShellListView* sender)> OnCreateColumns;
    // Raised after the list compared two items itself, with its result
    // (negative: item1 first); the handler may change it.
    std::function<void(TZavBaseShellListView* sender, framework::ListItem& item1, framework::ListItem& item2,
                       int& compare)>
        OnCompare;
    // Raised after a click on a column header sorted the list by it.
    std::function<void(TZavBaseShellListView* sender, int column)> OnColumnClick;
    // The mouse came onto the control or left it (its views and header
    // included: moving between them raises nothing).
    std::function<void(QObject* sender)> OnMouseEnter;
    std::function<void(QObject* sender)> OnMouseLeave;

protected:
    // What the subclass supplies.
    virtual void RebuildColumns() = 0;
    virtual void SortItems() = 0;
    virtual void FillItemDetails(TZavCheckableListItem& item) = 0;
    // Gives the item its picture; the base's part fits the columns when
    // asked and marks the picture as requested.
    virtual void RequestItemImage(TZavCheckableListItem& item);

    // Default drag-and-drop hooks, called for the view's viewports.
    virtual void DragEnter(QDragEnterEvent* event);
    virtual void DragOver(QDragMoveEvent* event);
    virtual void DragLeave(QDragLeaveEvent* event);
    virtual void Drop(QDropEvent* event);
    void SetDropHighlight(framework::ListItem* item);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

    bool m_destroying = false;

private:
    std::unique_ptr<VolumeWorkLane> m_volumeLane;  // work of a slow folder

    void onImageRequest(framework::ListItem& item);
    void hookView(QAbstractItemView* view);
    void installImageLists();
    bool checkBoxClick(QAbstractItemView* view, const QPoint& pos);
    void showHeaderMenu(const QPoint& pos);

    shell::TShellBrowser* m_browser;
    TZavShellChangeNotifier* m_notifier;
    shell::TZavSystemImageList* m_largeImages = nullptr;
    framework::ImageList* m_thumbnailImages;
    TZavSelectionStateImageList* m_stateImages = nullptr;
    QPointer<QMenu> m_headerMenu;
    TZavShellLinkSlot m_link{this};
    framework::ListItemRef m_dropHighlighted;
    QColor m_thumbnailBorderColor = QColor(0xC0, 0xC0, 0xC0);
    shell::TZavImageListSize m_largeSize = shell::si_large;
    int m_autoSizeColumn = -1;
    int m_sortColumnState = 0;
    int m_dragButtonMask = 0;
    bool m_sortDescendingState = false;
    bool m_thumbnails = false;
    bool m_details = true;
    bool m_automaticRefresh = false;
    bool m_oleDragDrop = true;
    bool m_checkboxes = false;
    bool m_iconsByExtension = false;
    bool m_composing = false;
};

}  // namespace controls
