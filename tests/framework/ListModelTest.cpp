#include "framework/ListItemRef.h"
#include "framework/ListModel.h"
#include "framework/ListSortKey.h"
#include "framework/ListView.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>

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
