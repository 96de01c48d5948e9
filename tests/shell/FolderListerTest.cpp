// The folder lister: a local folder is read at once, a folder on a slow
// volume in the background in batches; views on one folder share a reading
// until the folder changes; a cancelled or destroyed lister hears nothing.
#include "ShellEngineTest.h"
#include "TestEnvironment.h"

#include "platform/namespace/ItemPayload.h"
#include "shell/FolderLister.h"
#include "VolumeDelivery.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTest>

#include <cerrno>
#include <optional>

using namespace shell;

namespace {

// Filled by recordInto: batches delivered, names seen, items that carried facts, the size of
// big.bin (-1 if it was never seen), done calls, and the error from the last done (-1 until done
// is called).
struct Received {
    int batches = 0;
    QSet<QString> names;
    int withFacts = 0;
    qint64 bigSize = -1;
    int doneCount = 0;
    int error = -1;
};

// Each batch bumps batches once whatever its size; done keeps a count as well as the error, so a
// second done would show as doneCount 2.
FolderLister::Handlers recordInto(Received& got)
{
    FolderLister::Handlers handlers;
    handlers.items = [&got](FolderLister::Batch& batch) {
        ++got.batches;
        for (const platform::IdListPtr& item : batch) {
            platform::FileItemView view;
            ASSERT_TRUE(platform::readFileItem(item.get(), view));
            // The name is built from a pointer and a byte count, not from a terminated string.
            const QString name = QString::fromUtf8(view.name, view.nameSize);
            got.names.insert(name);
            got.withFacts += view.hasFacts ? 1 : 0;
            if (name == QLatin1String("big.bin"))
                got.bigSize = view.facts.size;
        }
    };
    handlers.done = [&got](int error) {
        ++got.doneCount;
        got.error = error;
    };
    return handlers;
}

// Lists every kind of item and frees the id list as soon as List returns, even on slow volumes
// where the reading goes on afterwards.
void listInto(FolderLister& lister, const QString& path, Received& got,
              FolderLister::Reading reading = FolderLister::Reading::Shared)
{
    // A failed ASSERT_NE leaves only this helper, so the test goes on with got untouched.
    PItemIDList folder = IDListFromPath(path);
    ASSERT_NE(folder, nullptr) << path.toStdString();
    lister.List(folder, FolderLister::kEverything, recordInto(got), reading);
    IDListFree(folder);
}

// Makes a folder stand for a slow volume for as long as it lives.
struct SlowVolume {
    // Marks path as a slow volume while the guard lives; its destructor clears the variable.
    explicit SlowVolume(const QString& path) { qputenv("VANTREL_SLOW_VOLUMES", path.toUtf8()); }
    ~SlowVolume() { qunsetenv("VANTREL_SLOW_VOLUMES"); }
};

}  // namespace

// Each test gets its own temporary tree.
class FolderListerTest : public ShellEngineTest {
protected:
    testenv::TempTree tree;
};

// A folder and a hidden file sit beside big.bin, and everything must already be delivered when
// List returns, with done called once and no item carrying facts.
TEST_F(FolderListerTest, ALocalFolderIsReadBeforeListReturns)
{
    tree.createFile(QStringLiteral("big.bin"));
    tree.createDir(QStringLiteral("sub"));
    tree.createFile(QStringLiteral(".hidden-file"));

    FolderLister lister;
    Received got;
    listInto(lister, tree.path(), got);
    EXPECT_FALSE(lister.Slow());
    EXPECT_TRUE(lister.Finished());
    EXPECT_EQ(got.doneCount, 1);
    EXPECT_EQ(got.error, 0);
    EXPECT_EQ(got.names, (QSet<QString>{QStringLiteral("big.bin"), QStringLiteral("sub"), QStringLiteral(".hidden-file")}))
        << "hidden entries are listed; hiding is the view's business";
    EXPECT_EQ(got.withFacts, 0) << "a local folder was stat'ed item by item while it was read";
}

// 1500 files force more than one batch, and big.bin's 12345 bytes check that the facts carry the
// real size.
TEST_F(FolderListerTest, ASlowFolderArrivesInBatchesAfterListReturns)
{
    constexpr int kFiles = 1500;  // more than one batch
    for (int i = 0; i < kFiles; ++i)
        tree.createFile(QStringLiteral("file %1.txt").arg(i));
    tree.createFile(QStringLiteral("big.bin"), QByteArray(12345, 'x'));
    SlowVolume slow(tree.path());

    FolderLister lister;
    Received got;
    listInto(lister, tree.path(), got);
    EXPECT_TRUE(lister.Slow());
    EXPECT_EQ(lister.Volume(), tree.path());
    // Checked right after List: no batch and no done yet means every delivery comes later.
    EXPECT_EQ(got.batches + got.doneCount, 0) << "the window never waits for a slow volume";
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.doneCount == 1; }, 10000));
    EXPECT_TRUE(lister.Finished());
    EXPECT_EQ(got.error, 0);
    EXPECT_EQ(got.names.size(), kFiles + 1);
    EXPECT_GT(got.batches, 1);
    // On a slow volume every item carries its facts, unlike the local folder above.
    EXPECT_EQ(got.withFacts, got.names.size());
    EXPECT_EQ(got.bigSize, 12345);
    // Checks that the volume has nothing left to deliver, so the count below would catch a second
    // done.
    ASSERT_TRUE(allDeliveredFrom(tree.path()));
    EXPECT_EQ(got.doneCount, 1);
}

// The same check runs on a local and then a slow volume; the id list is made while the folder
// exists and the folder is removed before listing, so the error comes from the read itself.
TEST_F(FolderListerTest, AFolderGoneBeforeItIsReadEndsWithItsError)
{
    for (const bool slowVolume : {false, true}) {
        SCOPED_TRACE(slowVolume ? "slow volume" : "local volume");
        tree.createDir(QStringLiteral("gone"));
        PItemIDList folder = IDListFromPath(tree(QStringLiteral("gone")));
        ASSERT_TRUE(QDir(tree(QStringLiteral("gone"))).removeRecursively());
        // The optional holds the guard only in the slow pass, and the variable is cleared when
        // that pass ends.
        std::optional<SlowVolume> slow;
        if (slowVolume)
            slow.emplace(tree.path());
        Received got;
        FolderLister lister;
        lister.List(folder, FolderLister::kEverything, recordInto(got));
        IDListFree(folder);
        // Waited for even in the local pass, so the check holds whether done comes inside List or
        // later.
        ASSERT_TRUE(QTest::qWaitFor([&] { return got.doneCount == 1; }, 10000));
        EXPECT_EQ(got.error, ENOENT);
        EXPECT_EQ(got.batches, 0);
    }
}

TEST_F(FolderListerTest, ViewsOnOneLocalFolderShareAReadingUntilItChanges)
{
    tree.createFile(QStringLiteral("a.txt"));
    tree.createFile(QStringLiteral("b.txt"));
    tree.createDir(QStringLiteral("sub"));
    tree.createFile(QStringLiteral("sub/inside"));
    FolderLister first;
    Received firstGot;
    listInto(first, tree.path(), firstGot);

    // Removed behind the lister's back, before its watch has reported it:
    // a second view is handed the first reading, not a second one.
    ASSERT_TRUE(QFile::remove(tree(QStringLiteral("b.txt"))));
    // This view adds an outdated handler, counted to show it fires exactly once.
    FolderLister second;
    Received secondGot;
    int outdated = 0;
    {
        PItemIDList folder = IDListFromPath(tree.path());
        FolderLister::Handlers handlers = recordInto(secondGot);
        handlers.outdated = [&outdated] { ++outdated; };
        second.List(folder, FolderLister::kEverything, std::move(handlers));
        IDListFree(folder);
    }
    // Done was already called when List returned, because the reading was handed over at once.
    EXPECT_EQ(secondGot.doneCount, 1);
    // The names still include b.txt, removed after the first reading, which shows this view got
    // that reading.
    EXPECT_EQ(secondGot.names, firstGot.names) << "the folder was read a second time";

    // A view that wants folders only (the panel's tree) takes them from the
    // same reading.
    tree.createDir(QStringLiteral("made-later"));
    // Asks for folders and hidden items only; made-later was created after the shared reading, so
    // only sub is expected.
    FolderLister foldersOnly;
    Received foldersGot;
    PItemIDList folder = IDListFromPath(tree.path());
    foldersOnly.List(folder, platform::SHCONTF_FOLDERS | platform::SHCONTF_INCLUDEHIDDEN, recordInto(foldersGot));
    IDListFree(folder);
    EXPECT_EQ(foldersGot.doneCount, 1);
    EXPECT_EQ(foldersGot.names, QSet<QString>{QStringLiteral("sub")})
        << "files, or a folder made after the shared reading, were listed";

    // Once the change is reported the reading is not handed out any more.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Each try builds a new lister; once the watch has reported the change, a fresh
            // reading shows b.txt gone and made-later present.
            FolderLister third;
            Received got;
            listInto(third, tree.path(), got);
            return got.names == QSet<QString>{QStringLiteral("a.txt"), QStringLiteral("sub"), QStringLiteral("made-later")};
        },
        10000));

    // The view that joined hears that what it was handed is out of date,
    // though the change happened before its own watch could see it.
    EXPECT_EQ(outdated, 1);

    // A view that asks for a fresh reading always gets one.
    tree.createFile(QStringLiteral("c.txt"));
    // Fresh is asked for while a shared reading exists, and c.txt was created just before.
    FolderLister fresh;
    Received freshGot;
    listInto(fresh, tree.path(), freshGot, FolderLister::Reading::Fresh);
    EXPECT_TRUE(freshGot.names.contains(QStringLiteral("c.txt")));
}

// The second view joins only after a batch has reached the first, so it must get the items already
// delivered as well as the rest, with no duplicates.
TEST_F(FolderListerTest, AViewJoiningASlowReadingGetsEverythingOnce)
{
    constexpr int kFiles = 3000;
    for (int i = 0; i < kFiles; ++i)
        tree.createFile(QStringLiteral("f%1").arg(i));
    SlowVolume slow(tree.path());
    FolderLister first;
    Received firstGot;
    listInto(first, tree.path(), firstGot);
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstGot.batches > 0; }, 10000));
    FolderLister second;
    Received secondGot;
    listInto(second, tree.path(), secondGot);
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstGot.doneCount == 1 && secondGot.doneCount == 1; }, 10000));
    EXPECT_EQ(firstGot.names.size(), kFiles);
    EXPECT_EQ(secondGot.names, firstGot.names);

    // A finished slow reading is not handed out: the server may have
    // changed since, and nothing watches it.
    FolderLister third;
    Received thirdGot;
    listInto(third, tree.path(), thirdGot);
    // Nothing arrives before List returns, so a new background reading was started rather than the
    // finished one handed over.
    EXPECT_EQ(thirdGot.batches + thirdGot.doneCount, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return thirdGot.doneCount == 1; }, 10000));
    ASSERT_TRUE(allDeliveredFrom(tree.path()));
    // Three done calls in all means no view heard done twice.
    EXPECT_EQ(firstGot.doneCount + secondGot.doneCount + thirdGot.doneCount, 3);
}

// One lister is cancelled, one destroyed, one destroys itself from its own handler, and one shares
// the reading to the end; all read the same slow folder.
TEST_F(FolderListerTest, CancelledOrDestroyedListersHearNothingMore)
{
    for (int i = 0; i < 200; ++i)
        tree.createFile(QStringLiteral("f%1").arg(i));
    SlowVolume slow(tree.path());
    Received cancelled, destroyed, fromInside, stayed;
    FolderLister first;
    listInto(first, tree.path(), cancelled);
    // Cancelled right after List, before any batch can arrive.
    first.Cancel();
    {
        FolderLister gone;
        listInto(gone, tree.path(), destroyed);
    }
    // A handler that cancels its own lister ends it there, and a view that
    // shares the reading goes on.
    auto selfCancelling = std::make_unique<FolderLister>();
    FolderLister::Handlers handlers = recordInto(fromInside);
    // The recording handler is copied out so the replacement can still call it after it has reset
    // the lister.
    auto record = handlers.items;
    handlers.items = [&, record](FolderLister::Batch& batch) {
        // Destroys the lister inside its first batch; that batch is still recorded, and no done
        // may follow.
        selfCancelling.reset();
        record(batch);  // the handler's own state outlives its lister
    };
    PItemIDList folder = IDListFromPath(tree.path());
    selfCancelling->List(folder, FolderLister::kEverything, std::move(handlers));
    IDListFree(folder);
    // Joins the same slow reading and must still get all 200 items.
    FolderLister sharing;
    listInto(sharing, tree.path(), stayed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stayed.doneCount == 1; }, 10000));
    ASSERT_TRUE(allDeliveredFrom(tree.path()));
    EXPECT_EQ(cancelled.batches + cancelled.doneCount, 0);
    EXPECT_EQ(destroyed.batches + destroyed.doneCount, 0);
    // A cancelled lister never reports itself finished.
    EXPECT_FALSE(first.Finished());
    // Exactly one batch: the one during which the lister was destroyed.
    EXPECT_EQ(fromInside.batches, 1);
    EXPECT_EQ(fromInside.doneCount, 0);
    EXPECT_EQ(stayed.names.size(), 200);
}

// Files are made in the order b, c, a, d; the first view's items are kept, their order as read is
// recorded, and then they are sorted by name.
TEST_F(FolderListerTest, AViewJoiningLaterGetsTheItemsInTheFirstViewsOrder)
{
    for (const char* name : {"b", "c", "a", "d"})
        tree.createFile(QString::fromLatin1(name));
    std::vector<platform::IdListPtr> firstItems;
    FolderLister first;
    FolderLister::Handlers handlers;
    handlers.items = [&](FolderLister::Batch& batch) {
        for (platform::IdListPtr& item : batch)
            firstItems.push_back(std::move(item));
    };
    PItemIDList folder = IDListFromPath(tree.path());
    first.List(folder, FolderLister::kEverything, std::move(handlers));
    // Returns an empty name for an item that cannot be read as a file item.
    const auto nameOf = [](PCItemIDList item) {
        platform::FileItemView view;
        return platform::readFileItem(item, view) ? QString::fromUtf8(view.name, view.nameSize) : QString();
    };
    QStringList asRead;
    for (const platform::IdListPtr& item : firstItems)
        asRead << nameOf(item.get());
    // After sorting, firstItems holds a, b, c, d and still owns the items whose pointers are
    // passed to KeepOrder below.
    std::sort(firstItems.begin(), firstItems.end(),
              [&](const platform::IdListPtr& x, const platform::IdListPtr& y) { return nameOf(x.get()) < nameOf(y.get()); });

    // Lists the same folder with a new lister; the local reading is shared and handed over inside
    // List, so names are complete when it returns.
    const auto orderOfAJoiner = [&] {
        QStringList names;
        FolderLister joiner;
        FolderLister::Handlers record;
        record.items = [&](FolderLister::Batch& batch) {
            for (const platform::IdListPtr& item : batch)
                names << nameOf(item.get());
        };
        joiner.List(folder, FolderLister::kEverything, std::move(record));
        return names;
    };
    // Pointers are taken in the sorted order; firstItems keeps owning them.
    std::vector<PCItemIDList> order;
    for (const platform::IdListPtr& item : firstItems)
        order.push_back(item.get());
    // Dropping the last item makes the order cover less than the whole reading.
    order.pop_back();
    first.KeepOrder(order);  // not every item: nothing changes
    // The joiner still gets the order in which the items were read.
    EXPECT_EQ(orderOfAJoiner(), asRead);
    order.push_back(firstItems.back().get());
    // With every item included, the joiner gets the items in the sorted order.
    first.KeepOrder(order);
    EXPECT_EQ(orderOfAJoiner(), (QStringList{"a", "b", "c", "d"}));
    // Freed only here, because every joiner lists this same id list.
    IDListFree(folder);
}
