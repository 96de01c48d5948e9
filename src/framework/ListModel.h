#pragma once

#include "framework/ListCaptionSearch.h"
#include "framework/ListColumn.h"
#include "framework/ListItem.h"
#include "framework/ListRowBatch.h"

#include <QAbstractTableModel>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>


// The items and columns of a list view as one Qt table model: row = item,
// column 0 = caption, column i = sub item i - 1. data() answers only from
// the items' fields: it never does I/O and never calls user code, because
// Qt calls it for items nobody draws. Pictures are drawn by the list's
// delegate from image lists, not served through data().
//
// Inside beginUpdate()/endUpdate() the first structural change (add,
// insert, remove, clear) turns the bracket into one model reset, so filling
// 100,000 items costs one layout. Outside a bracket every change is
// reported as it happens. Sorting reorders in place with the persistent
// indexes moved along, so selection and focus stay on their items; the
// selection itself is carried over as ranges and set again in one call
// (Qt would hold a persistent index per selected row through the change
// and move each), without a selection signal: the same items stay selected.
//
// User-interface thread only. A key or compare function that throws leaves
// the order unchanged (the sort works on a copy of the order).
namespace framework {

class ListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using ItemFactory = std::function<std::unique_ptr<ListItem>()>;
    using KeyFunction = std::function<QByteArray(const ListItem&)>;
    using CompareFunction = std::function<int(const ListItem&, const ListItem&)>;
    // Where an item sorts before its caption counts: `pinned` ranks stay in
    // ascending order whatever the direction (a parent-folder entry stays on
    // top), `group` ranks turn with it (folders before files, or after).
    struct SortGroup {
        int pinned = 0;
        int group = 0;
    };
    using GroupFunction = std::function<SortGroup(const ListItem&)>;
    enum class Order { Unsorted, CaptionAscending, CaptionDescending, Other };

    explicit ListModel(QObject* parent = nullptr);
    ~ListModel() override;

    // Items
    int count() const { return int(m_items.size()); }
    ListItem* item(int row) const;
    ListItem* add(const QString& caption = {});
    ListItem* insert(int row, const QString& caption = {});
    // Inserts an item the caller made and filled: the item is whole before
    // its row is announced, so nobody who hears of the row (a view, or a
    // handler of the selection's signals, which Qt may emit while rows are
    // being inserted) ever finds a half-made item there. Returns it; raises
    // EInvalidOperation for no item or one that belongs to a list.
    ListItem* insert(int row, std::unique_ptr<ListItem> item);
    void remove(int row);
    void clear();
    // Makes the items of add() and insert(); raises EInvalidOperation when
    // it makes none.
    void setItemFactory(ItemFactory factory) { m_factory = std::move(factory); }

    void beginUpdate();
    void endUpdate();
    bool isUpdating() const { return m_updateDepth > 0; }

    // Columns. Without columns the model still has one (the captions).
    int definedColumnCount() const { return int(m_columns.size()); }
    const ListColumn& column(int i) const { return m_columns.at(size_t(i)); }
    int addColumn(const ListColumn& column);
    void setColumn(int i, const ListColumn& column);
    void removeColumn(int i);
    void clearColumns();

    // Sorting. Keys are built once per item and sort; ties fall back to the
    // caption, so equal keys give a stable, repeatable order.
    void sortByCaption(bool descending = false);
    void sortByKey(const KeyFunction& key, bool descending = false);
    void sortByCompare(const CompareFunction& compare, bool descending = false);
    // Groups, then cached caption keys; equal ones keep their order. The
    // group of each item is asked once, so nothing but integers and keys is
    // compared per pair.
    void sortByGroupAndCaption(const GroupFunction& group, bool descending = false);
    Order order() const { return m_order; }

    // The items in caption order for type-ahead: the rows themselves when
    // sorted by caption, otherwise an index built on first use and kept
    // until the items, their order or a caption change.
    CaptionOrder captionOrder() const;

    // Selection and focus of items are read and written here.
    void setSelectionModel(QItemSelectionModel* selection) { m_selection = selection; }
    QItemSelectionModel* selectionModel() const { return m_selection; }

    // Picture and mark changes wait for the next batch report; flush
    // reports them now.
    void flushChanges() { m_pictures.flush(); }
    // While the item is being drawn its changes are not reported: the
    // drawing that follows shows them (and a report would ask for another
    // drawing, or in list presentation a whole new layout).
    void setQuietItem(const ListItem* item) { m_quietItem = item; }

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A header click of a sorting view: reported, not acted on here; the
    // list view decides how to sort.
    void sort(int column, Qt::SortOrder order) override;

    void setEditable(bool editable) { m_editable = editable; }
    // How a caption is shown, read by a screen reader and offered for
    // editing (a name's invisible characters made visible); the caption
    // itself stays the item's text. None: as it is.
    using CaptionText = QString (*)(const QString&);
    void setCaptionText(CaptionText shown) { m_captionText = shown; }
    QString shownCaption(const ListItem& item) const;

signals:
    void sortRequested(int column, Qt::SortOrder order);

private:
    friend class ListItem;
    void textChanged(ListItem* item, bool caption);
    void pictureChanged(ListItem* item);
    bool isQuiet(const ListItem* item) const;
    // True when the change is to be reported row by row; false inside an
    // update bracket, which has become a reset.
    bool beginStructureChange();
    // Puts the items in newOrder (new row -> old row). A caption index of
    // the new rows may come along; otherwise it is rebuilt when idle.
    void applyOrder(const std::vector<int>& newOrder, Order order, std::vector<int> captionIndex = {});
    std::vector<int> sortedOrder(const std::function<int(int, int)>& compare, bool descending) const;
    void invalidateOrder();
    void dropCaptionIndex();
    bool captionIndexFollows() const;
    void captionIndexInserted(int row);
    void captionIndexRemoved(int row);
    static constexpr int kIndexAheadFrom = 2000;
    // Above this many groups a sort by group and caption leaves its caption
    // index to the idle rebuild instead of merging the groups.
    static constexpr int kMergedGroupsAtMost = 16;

    std::vector<std::unique_ptr<ListItem>> m_items;
    std::vector<ListColumn> m_columns;
    ItemFactory m_factory;
    QPointer<QItemSelectionModel> m_selection;
    ListRowBatch m_pictures;
    const ListItem* m_quietItem = nullptr;
    mutable std::vector<int> m_captionIndex;
    QTimer m_indexAhead;
    Order m_order = Order::Unsorted;
    int m_updateDepth = 0;
    bool m_resetOpen = false;
    bool m_editable = true;
    CaptionText m_captionText = nullptr;
};

}  // namespace framework
