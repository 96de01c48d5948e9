#pragma once

#include "framework/ImageList.h"
#include "framework/ListItemRef.h"
#include "framework/ListModel.h"
#include "framework/ListTypeAhead.h"

#include <QColor>
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QAbstractItemView;
class QItemSelectionModel;
class QListView;
class QStackedWidget;
class QTreeView;

// The framework's list view control: items with captions, pictures and sub
// items, columns with a sortable header, four view styles, image lists,
// in-place caption editing, tool tips, type-ahead, and pictures requested
// lazily, only for the items that are drawn.
//
// One model and one selection model are shown by one Qt view per
// presentation in a stack: an icon view for large icons and thumbnails, a
// wrapping top-to-bottom list for the list, a tree without roots for the
// details. The list views are set up so that Qt never measures or lays out
// items one by one (uniform cells from the font and image size, static
// movement, single-pass layout): at 100,000 items the first paint and a
// switch of presentation take milliseconds, and only drawn items are asked
// for pictures.
//
// User-interface thread only. Handlers are called guarded: an exception is
// shown in the error box and never crosses a Qt frame. Results that arrive
// later go through ListItemRef, which is safe after the item or the control
// is gone.
namespace framework {

class ListItemDelegate;

enum class ViewStyle { Icon, SmallIcon, List, Report };

// Rows first..last, inclusive.
struct RowRange {
    int first;
    int last;
    bool operator==(const RowRange&) const = default;
};

class ListView : public QWidget {
    Q_OBJECT
public:
    // The Qt view that shows a view style. Small icons are shown as the list.
    enum class Presentation { Icons, List, Details };

    explicit ListView(QWidget* parent = nullptr);
    ~ListView() override;

    ListModel* model() const { return m_model; }
    QItemSelectionModel* selectionModel() const { return m_selection; }

    // Items ------------------------------------------------------------------
    int count() const { return m_model->count(); }
    ListItem* item(int row) const { return m_model->item(row); }
    ListItem* addItem(const QString& caption = {}) { return m_model->add(caption); }
    ListItem* insertItem(int row, const QString& caption = {}) { return m_model->insert(row, caption); }
    // Inserts an item made and filled by the caller (see ListModel::insert).
    ListItem* insertItem(int row, std::unique_ptr<ListItem> item) { return m_model->insert(row, std::move(item)); }
    void deleteItem(ListItem* item);
    void clear() { m_model->clear(); }
    // Brackets a batch of changes: no painting meanwhile, and items added or
    // removed inside are reported to the views once, at the end.
    void beginUpdate();
    void endUpdate();

    // Columns (details presentation) ------------------------------------------
    int addColumn(const QString& caption, int width = 100, Qt::Alignment alignment = Qt::AlignLeft,
                  int tag = 0);
    void removeColumn(int i);
    void clearColumns();
    int columnCount() const { return m_model->definedColumnCount(); }
    // The column with its current width (the user may have dragged it).
    ListColumn column(int i) const;
    void setColumnWidth(int i, int width);

    // Presentation -------------------------------------------------------------
    ViewStyle viewStyle() const { return m_viewStyle; }
    void setViewStyle(ViewStyle style);
    Presentation presentation() const { return presentationOf(m_viewStyle); }
    static Presentation presentationOf(ViewStyle style);
    // The Qt view of the current presentation.
    QAbstractItemView* currentView() const;
    // The cell of one item in a presentation, from the font and the images.
    QSize cellSize(Presentation presentation) const;

    // Image lists (not owned; a list that is destroyed is dropped). Large
    // images are drawn in the icon presentation (thumbnails are large images
    // of the thumbnail size), small ones in list and details; state images
    // left of small ones. The overlay index of an item names a picture of
    // the same list drawn over the item's image.
    void setLargeImages(ImageList* images);
    void setSmallImages(ImageList* images);
    void setStateImages(ImageList* images);
    ImageList* largeImages() const { return m_largeImages; }
    ImageList* smallImages() const { return m_smallImages; }
    ImageList* stateImages() const { return m_stateImages; }

    // Sorting ----------------------------------------------------------------
    void sortByCaption(bool descending = false);
    void sortItems(const ListModel::KeyFunction& key, bool descending = false);
    void sortItems(const ListModel::CompareFunction& compare, bool descending = false);
    void sortItems(const ListModel::GroupFunction& group, bool descending = false);
    // The arrow in the details header; column -1 shows none.
    void setSortIndicator(int column, bool descending);
    int sortColumn() const { return m_sortColumn; }
    bool sortDescending() const { return m_sortDescending; }
    // With auto sort on (the default) a header click sorts by that column:
    // the same column again flips the direction, another keeps it. Either
    // way columnClicked is emitted first.
    void setAutoSort(bool on) { m_autoSort = on; }
    bool autoSort() const { return m_autoSort; }
    void sortByColumn(int column);

    // Selection and focus ---------------------------------------------------
    void setMultiSelect(bool on);
    bool multiSelect() const { return m_multiSelect; }
    // The selected rows as sorted, merged ranges. Read selections this way:
    // asking each row whether it is selected costs a pass over all ranges
    // per row, which on a scattered selection is quadratic.
    std::vector<RowRange> selectedRanges() const;
    int selectedCount() const;
    ListItem* selectedItem() const;
    std::vector<ListItem*> selectedItems() const;
    void selectRanges(const std::vector<RowRange>& ranges, bool clearFirst = true);
    void selectAll();
    void clearSelection();
    ListItem* focusedItem() const;
    // Focuses, selects alone and scrolls to the item.
    void makeCurrent(ListItem* item);

    // Search and hit tests -------------------------------------------------
    // The first item from startRow (itself when inclusive) whose caption is
    // value, or starts with it when partial (case-insensitive); wraps round
    // to the top when asked. A plain pass over the items.
    ListItem* findCaption(int startRow, const QString& value, bool partial, bool inclusive, bool wrap) const;
    // Type-ahead: the first item in the shown order after afterRow (else from
    // the top) whose caption starts with prefix, from the sort keys.
    ListItem* findCaptionPrefix(const QString& prefix, int afterRow = -1) const;
    // One key press of type-ahead: adds it to the typed text (reset after a
    // second, repeated letters step through their items), then focuses,
    // selects and shows the item found. Returns it, or null.
    ListItem* keyboardSearch(const QString& typed);
    // The item under a point of this control, in the current presentation.
    ListItem* itemAt(const QPoint& pos) const;
    // Where the item is drawn, in this control's coordinates (empty when not
    // in view).
    QRect itemRect(const ListItem* item) const;
    void scrollTo(const ListItem* item);

    // In-place editing of captions ---------------------------------------------
    void setReadOnly(bool on);
    bool readOnly() const { return m_readOnly; }
    // Starts editing the caption, when allowed; true when an editor opened.
    // Besides this and F2, a slow second click edits the item that was
    // already selected alone and focused, once the double-click interval
    // has passed without another click and unless the user is typing to
    // find an item. Only Enter (or Tab, which goes on to the next item)
    // hands the text to the edited handler; Escape, a click elsewhere or any
    // other end of the editor keeps the caption as it was.
    bool editCaption(ListItem* item);
    bool isEditing() const;
    // For the edited handler that refuses the text because the user can
    // correct it (and has been told why): the editor stays open with what
    // was typed, instead of closing on the old caption.
    void keepEditing() { m_keepEditing = true; }

    // Handlers ---------------------------------------------------------------
    // "The item needs its picture": called while the item is drawn for the
    // first time (or again after its image index was reset to -1), for drawn
    // items only. Changes to the item made here are drawn at once and not
    // reported again. Post slow work and deliver through ListItemRef.
    using ImageRequestHandler = std::function<void(ListItem&)>;
    // The text colour of an item; an invalid colour keeps the default.
    using ItemColourHandler = std::function<QColor(const ListItem&)>;
    // May the caption be edited?
    using EditingHandler = std::function<bool(ListItem&)>;
    // The user confirmed an edit: may change the text; false refuses it and
    // keeps the old caption (see keepEditing).
    using EditedHandler = std::function<bool(ListItem&, QString& text)>;
    // The tool tip of an item; empty shows none.
    using ToolTipHandler = std::function<QString(const ListItem&)>;
    void setImageRequestHandler(ImageRequestHandler handler) { m_onImageRequest = std::move(handler); }
    void setItemColourHandler(ItemColourHandler handler) { m_onItemColour = std::move(handler); }
    void setEditingHandler(EditingHandler handler) { m_onEditing = std::move(handler); }
    void setEditedHandler(EditedHandler handler) { m_onEdited = std::move(handler); }
    void setToolTipHandler(ToolTipHandler handler) { m_onToolTip = std::move(handler); }

    // Item tips ----------------------------------------------------------------
    // Shows `text` as the item's tip: a cursor's size below and right of the
    // item's top left corner, wrapped to the list's client width. An empty
    // text, or an item not in view, hides the tip. For a tip that arrives
    // after the tool-tip handler answered empty (worked out elsewhere).
    void showItemTip(const ListItem* item, const QString& text);
    // The room a mouse cursor takes: the tip goes this far from the item's corner.
    static QSize cursorSize();

    // Later deliveries ---------------------------------------------------------
    ListItemRef itemRef(ListItem* item) const { return ListItemRef(item); }
    // Reports changed pictures now instead of on the next turn of the loop.
    void flushImageChanges() { m_model->flushChanges(); }

signals:
    void columnClicked(int column);
    void selectionChanged();
    void currentItemChanged(framework::ListItem* item);
    void itemActivated(framework::ListItem* item);
    void viewStyleChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    friend class ListItemDelegate;
    friend class ListPresentationView;
    friend class ListDetailsView;
    friend class SlowClickEdit;

    QAbstractItemView* viewFor(Presentation presentation) const;
    QAbstractItemView* ensureView(Presentation presentation);
    QListView* makeListView(Presentation presentation);
    QTreeView* makeDetailsView();
    void adoptView(QAbstractItemView* view, Presentation presentation);
    void applyCellSizes();
    void applyColumnWidths();
    void imagesChanged();
    void onSortRequested(int column);
    void showSortIndicator();

    // Called by the delegate and the views.
    void requestImage(ListItem& item);
    QColor itemColour(const ListItem& item) const;
    QString toolTip(const ListItem& item) const;
    bool mayEdit(const QModelIndex& index);
    // Whether the views draw the row as selected: a binary search in the
    // selection's ranges, read once after each change of the selection or
    // of the rows.
    bool drawnSelected(int row) const;
    // Hands a confirmed text to the edited handler; false when the editor
    // is to stay open.
    bool commitEdit(ListItem& item, const QString& text);
    // Whether a click on the row may start editing it later: the row is the
    // only selected one and the focused one, and no type-ahead is going on.
    bool mayEditOnClick(int row) const;
    ImageList* imagesFor(Presentation presentation) const;

    ListModel* m_model;
    QItemSelectionModel* m_selection;
    QStackedWidget* m_stack;
    QAbstractItemView* m_views[3] = {nullptr, nullptr, nullptr};
    QPointer<ImageList> m_largeImages;
    QPointer<ImageList> m_smallImages;
    QPointer<ImageList> m_stateImages;
    ViewStyle m_viewStyle = ViewStyle::Icon;
    ImageRequestHandler m_onImageRequest;
    ItemColourHandler m_onItemColour;
    EditingHandler m_onEditing;
    EditedHandler m_onEdited;
    ToolTipHandler m_onToolTip;
    mutable std::vector<RowRange> m_drawnSelection;
    TypeAheadBuffer m_typed;
    QElapsedTimer m_clock;
    int m_sortColumn = -1;
    int m_updateDepth = 0;
    bool m_sortDescending = false;
    bool m_autoSort = true;
    bool m_multiSelect = true;
    bool m_readOnly = false;
    bool m_keepEditing = false;
    bool m_showingIndicator = false;
    mutable bool m_drawnSelectionRead = false;
};

}  // namespace framework
