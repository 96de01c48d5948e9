#include "framework/ListItemRef.h"
#include "framework/ListModel.h"
#include "framework/ListSortKey.h"
#include "framework/ListView.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>

#include <map>
#include <numeric>
#include <set>
#include <thread>

using framework::ListItem;
using framework::ListModel;

namespace {

// A model with its own selection model, as the list view sets it up.
struct Fixture {
    ListModel model;
    QItemSelectionModel selection{&model};
    Fixture() { model.setSelectionModel(&selection); }
    void fill(int n, int step = 7)
    {
        model.beginUpdate();
        for (int i = 0; i < n; ++i)
            model.add(QStringLiteral("item%1").arg((i * step) % n));
        model.endUpdate();
    }
    std::vector<std::pair<int, int>> pictureReports(QSignalSpy& spy)
    {
        std::vector<std::pair<int, int>> out;
        for (const QList<QVariant>& args : spy)
            out.emplace_back(args[0].toModelIndex().row(), args[1].toModelIndex().row());
        spy.clear();
        return out;
    }
};

}  // namespace

// Qt's own consistency checks through every kind of change the model makes.
TEST(ListModel, PassesQtsModelTesterThroughEveryKindOfChange)
{
    Fixture f;
    QAbstractItemModelTester tester(&f.model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    f.fill(50);
    f.model.add(QStringLiteral("last"));
    f.model.insert(0, QStringLiteral("first"))->setSubItem(2, QStringLiteral("x"));
    f.model.remove(10);
    f.model.addColumn({QStringLiteral("Name"), 100, Qt::AlignLeft, 0});
    f.model.addColumn({QStringLiteral("Size"), 60, Qt::AlignRight, 1});
    f.model.addColumn({QStringLiteral("Type"), 60, Qt::AlignLeft, 2});
    f.model.removeColumn(1);
    f.model.sortByCaption(true);
    f.model.sortByKey([](const ListItem& it) { return it.caption().right(1).toUtf8(); });
    f.model.item(3)->setCaption(QStringLiteral("renamed"));
    f.model.item(4)->setImageIndex(2);
    f.model.flushChanges();
    f.model.beginUpdate();
    f.model.clear();
    f.model.add(QStringLiteral("again"));
    f.model.endUpdate();
    f.model.clearColumns();
    f.model.clear();
    EXPECT_EQ(f.model.columnCount(), 1);
}

TEST(ListModel, AnUpdateBracketReportsItsChangesAsOneReset)
{
    Fixture f;
    f.fill(10);
    QSignalSpy resets(&f.model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&f.model, &QAbstractItemModel::rowsInserted);
    f.model.beginUpdate();
    f.model.beginUpdate();
    for (int i = 0; i < 1000; ++i)
        f.model.add(QStringLiteral("n%1").arg(i));
    f.model.remove(0);
    f.model.endUpdate();
    EXPECT_EQ(resets.count(), 0);  // still inside the outer bracket
    f.model.endUpdate();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(inserts.count(), 0);
    EXPECT_EQ(f.model.rowCount(), 1009);
    for (int row = 0; row < f.model.count(); ++row)
        ASSERT_EQ(f.model.item(row)->index(), row);

    // Outside a bracket each change is reported on its own.
    f.model.add(QStringLiteral("single"));
    EXPECT_EQ(inserts.count(), 1);
}

// Selection and focus belong to items, not rows: a scattered selection and
// the focused item stay on the same items through sorts in both directions.
TEST(ListModel, SortingKeepsSelectionAndFocusOnTheirItems)
{
    Fixture f;
    f.fill(1000);
    std::set<ListItem*> chosen;
    for (int row = 3; row < 1000; row += 7) {
        f.model.item(row)->setSelected(true);
        chosen.insert(f.model.item(row));
    }
    ListItem* focused = f.model.item(500);
    focused->setFocused(true);

    for (const bool descending : {false, true, false}) {
        f.model.sortByCaption(descending);
        std::set<ListItem*> selectedNow;
        for (const QModelIndex& index : f.selection.selectedIndexes())
            selectedNow.insert(f.model.item(index.row()));
        EXPECT_EQ(selectedNow, chosen);
        EXPECT_TRUE(focused->isFocused());
        EXPECT_EQ(f.selection.currentIndex().row(), focused->index());
        for (int row = 1; row < f.model.count(); ++row)
            ASSERT_EQ(framework::compareSortKeys(f.model.item(row - 1)->captionKey(), f.model.item(row)->captionKey()) > 0,
                      descending);
    }
    // A comparison that throws leaves the order as it was.
    const QString firstBefore = f.model.item(0)->caption();
    EXPECT_ANY_THROW(f.model.sortByCompare([](const ListItem&, const ListItem&) -> int { throw 1; }));
    EXPECT_EQ(f.model.item(0)->caption(), firstBefore);
}

// An item is the object it names from the moment its row is announced: a
// caller's item comes in whole and is the item found at the row announced;
// a handler of the selection's signals (Qt emits them while a row comes in
// before a selected one) finds the selected rows still naming the selected
// objects; and selection and focus stay on their objects as rows come and
// go before, at and after them, and through a sort.
TEST(ListModel, ItemsComeInWholeAndSelectionAndFocusStayOnTheirObjects)
{
    struct Named : ListItem {
        explicit Named(QString name) : object(std::move(name)) { setCaption(object); }
        QString object;
    };
    Fixture f;
    for (int i = 0; i < 10; ++i)
        f.model.add(QStringLiteral("plain%1").arg(i));
    ListItem* chosen = f.model.insert(5, std::make_unique<Named>(QStringLiteral("chosen")));
    chosen->setSelected(true);
    chosen->setFocused(true);

    std::vector<ListItem*> announced;
    QObject::connect(&f.model, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex&, int first, int) { announced.push_back(f.model.item(first)); });
    std::vector<ListItem*> selectedWhenTold;
    QObject::connect(&f.selection, &QItemSelectionModel::selectionChanged, [&] {
        for (const QModelIndex& index : f.selection.selectedIndexes())
            selectedWhenTold.push_back(f.model.item(index.row()));
    });
    const auto stays = [&](const QString& step) {
        SCOPED_TRACE(step.toStdString());
        std::vector<ListItem*> selected;
        for (const QModelIndex& index : f.selection.selectedIndexes())
            selected.push_back(f.model.item(index.row()));
        EXPECT_EQ(selected, std::vector<ListItem*>{chosen});
        EXPECT_TRUE(chosen->isFocused());
        EXPECT_EQ(f.selection.currentIndex().row(), chosen->index());
        EXPECT_EQ(f.model.item(chosen->index()), chosen);
        for (ListItem* told : selectedWhenTold)
            EXPECT_EQ(told, chosen);
        selectedWhenTold.clear();
    };
    for (const int row : {0, 5, 6, f.model.count(), chosen->index(), chosen->index() + 1}) {
        const QString name = QStringLiteral("new at %1").arg(row);
        announced.clear();
        ListItem* made = f.model.insert(row, std::make_unique<Named>(name));
        ASSERT_EQ(announced, std::vector<ListItem*>{made});
        EXPECT_EQ(static_cast<Named*>(made)->object, name);
        EXPECT_EQ(made->caption(), name);
        stays(QStringLiteral("insert at %1").arg(row));
    }
    f.model.remove(0);
    stays(QStringLiteral("removal before"));
    f.model.remove(f.model.count() - 1);
    stays(QStringLiteral("removal after"));
    f.model.sortByCaption(true);
    stays(QStringLiteral("sort"));

    EXPECT_ANY_THROW(f.model.insert(0, std::unique_ptr<ListItem>()));
}

// A sort puts the selection back as ranges: whole rows (as the details view
// selects) and single cells (as the icon and list views do) stay on their
// items with their columns, quietly (the same items are selected), and the
// focus goes along.
TEST(ListModel, SortingCarriesRowAndCellSelectionsQuietly)
{
    Fixture f;
    for (const char* title : {"Name", "Size", "Type"})
        f.model.addColumn({QString::fromLatin1(title), 60, Qt::AlignLeft, 0});
    f.fill(300);
    // Per item: the columns selected.
    std::map<ListItem*, std::pair<int, int>> chosen;
    QItemSelection selection;
    for (int row = 0; row < 300; row += 3) {
        // Runs of two adjacent rows, so that ranges of several rows come in.
        const int last = row % 9 == 0 ? row + 1 : row;
        const int right = row % 2 == 0 ? 2 : 0;
        selection.select(f.model.index(row, 0), f.model.index(last, right));
        for (int r = row; r <= last; ++r)
            chosen[f.model.item(r)] = {0, right};
    }
    f.selection.select(selection, QItemSelectionModel::Select);
    ListItem* focused = f.model.item(31);
    f.selection.setCurrentIndex(f.model.index(31, 0), QItemSelectionModel::NoUpdate);
    QSignalSpy changed(&f.selection, &QItemSelectionModel::selectionChanged);

    const auto byGroup = [](const ListItem& item) { return ListModel::SortGroup{0, int(item.caption().size() % 2)}; };
    for (const bool descending : {true, false}) {
        f.model.sortByCaption(descending);
        f.model.sortByGroupAndCaption(byGroup, !descending);
        std::map<ListItem*, std::pair<int, int>> now;
        for (const QItemSelectionRange& range : f.selection.selection())
            for (int row = range.top(); row <= range.bottom(); ++row)
                now[f.model.item(row)] = {range.left(), range.right()};
        EXPECT_EQ(now, chosen);
        EXPECT_EQ(f.selection.currentIndex().row(), focused->index());
    }
    EXPECT_EQ(changed.count(), 0);
}

// Sorting by group and caption hands type-ahead the same caption index a
// rebuild makes (by key, equal keys by row), in both directions, with a
// pinned item, several groups and captions whose keys are equal.
TEST(ListModel, GroupSortGivesTheCaptionIndexARebuildWouldMake)
{
    Fixture f;
    f.model.beginUpdate();
    for (int i = 0; i < 400; ++i)
        f.model.add(QStringLiteral("%1name%2").arg(i % 5 == 0 ? "A" : "a").arg(i % 37));
    f.model.add(QStringLiteral(".."));
    f.model.endUpdate();
    const auto group = [](const ListItem& item) {
        if (item.caption() == QStringLiteral(".."))
            return ListModel::SortGroup{0, 0};
        return ListModel::SortGroup{1, item.caption().endsWith(QLatin1Char('3')) ? 0 : 1};
    };
    for (const bool descending : {false, true, false}) {
        f.model.sortByGroupAndCaption(group, descending);
        std::vector<int> rebuilt(size_t(f.model.count()));
        std::iota(rebuilt.begin(), rebuilt.end(), 0);
        std::stable_sort(rebuilt.begin(), rebuilt.end(), [&](int a, int b) {
            return framework::compareSortKeys(f.model.item(a)->captionKey(), f.model.item(b)->captionKey()) < 0;
        });
        const framework::CaptionOrder order = f.model.captionOrder();
        ASSERT_EQ(order.mapping, framework::CaptionOrder::Mapping::Arbitrary);
        std::vector<int> given(size_t(order.count));
        for (int p = 0; p < order.count; ++p)
            given[size_t(p)] = order.rowAt(p);
        EXPECT_EQ(given, rebuilt) << "descending " << descending;
        EXPECT_EQ(f.model.item(0)->caption(), QStringLiteral(".."));
    }
}

// Pictures delivered one by one are reported as few contiguous ranges; the
// item being drawn is not reported at all, and a sort reports what is
// pending before rows move.
TEST(ListModel, PictureChangesAreReportedInContiguousRanges)
{
    Fixture f;
    f.fill(100, 1);
    QSignalSpy changed(&f.model, &QAbstractItemModel::dataChanged);
    for (const int row : {21, 5, 7, 6, 50, 20})
        f.model.item(row)->setImageIndex(row);
    f.model.item(60)->setOverlayIndex(1);
    f.model.item(61)->setCut(true);
    f.model.setQuietItem(f.model.item(90));
    f.model.item(90)->setImageIndex(4);
    f.model.setQuietItem(nullptr);
    EXPECT_EQ(changed.count(), 0);
    ASSERT_TRUE(changed.wait(1000));
    EXPECT_EQ(f.pictureReports(changed),
              (std::vector<std::pair<int, int>>{{5, 7}, {20, 21}, {50, 50}, {60, 61}}));

    f.model.item(0)->setImageIndex(9);
    ListItem* moved = f.model.item(0);
    f.model.sortByCaption(true);
    EXPECT_EQ(f.pictureReports(changed), (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_EQ(moved->imageIndex(), 9);
}

// Results that arrive after their item or the whole list went away are
// dropped, also when posted from a worker thread.
TEST(ListItemRef, DeliveryAfterTheItemOrTheListIsGoneIsHarmless)
{
    auto* view = new framework::ListView;
    view->beginUpdate();
    for (int i = 0; i < 3; ++i)
        view->addItem(QStringLiteral("i%1").arg(i));
    view->endUpdate();
    const framework::ListItemRef kept = view->itemRef(view->item(0));
    const framework::ListItemRef removed = view->itemRef(view->item(1));
    const framework::ListItemRef lateForList = view->itemRef(view->item(2));

    int delivered = 0;
    std::thread worker([&] {
        kept.post([&](ListItem& it) { it.setImageIndex(7); ++delivered; });
        removed.post([&](ListItem&) { ++delivered; });
        lateForList.post([&](ListItem&) { ++delivered; });
    });
    worker.join();
    view->deleteItem(view->item(1));
    EXPECT_EQ(removed.item(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 2);
    EXPECT_EQ(view->item(0)->imageIndex(), 7);

    lateForList.post([&](ListItem& it) { it.setImageIndex(1); ++delivered; });
    delete view;
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 2);
    EXPECT_EQ(kept.item(), nullptr);
    EXPECT_EQ(framework::ListItemRef().item(), nullptr);
}
