// Listing a folder on a worker: items arrive in batches on the receiving
// thread with their facts, the end says why it ended, and a cancelled
// listing delivers nothing more.
#include "ShellEngineTest.h"
#include "TestEnvironment.h"

#include "platform/namespace/ItemPayload.h"
#include "shell/FolderListing.h"
#include "VolumeDelivery.h"

#include <QDir>
#include <QSet>
#include <QTest>

#include <cerrno>

using namespace shell;

namespace {

// What a listing's handlers saw: batches, names, items with facts, big.bin's size (-1 if unseen),
// done calls and the last error (-1 until done).
struct Received {
    int batches = 0;
    QSet<QString> names;
    int withFacts = 0;
    qint64 bigSize = -1;
    int doneCount = 0;
    int error = -1;
};

// The listing starts from its constructor alone; EXPECT_NE is used because the helper returns a
// value, so a null folder does not stop it.
std::unique_ptr<FolderListing> listFolder(const QString& path, Received& got)
{
    PItemIDList folder = IDListFromPath(path);
    EXPECT_NE(folder, nullptr) << path.toStdString();
    FolderListing::Handlers handlers;
    handlers.items = [&got](FolderListing::Batch& batch) {
        ++got.batches;
        for (const platform::IdListPtr& item : batch) {
            platform::FileItemView view;
            ASSERT_TRUE(platform::readFileItem(item.get(), view));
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
    // Every test passes the same fixed volume name rather than the tree's path, and
    // allDeliveredFrom is checked against that same name.
    auto listing = std::make_unique<FolderListing>(folder, QStringLiteral("/test/volume"), std::move(handlers));
    IDListFree(folder);
    return listing;
}

}  // namespace

class FolderListingTest : public ShellEngineTest {
protected:
    testenv::TempTree tree;
};

// 1500 files plus big.bin, sub and .hidden-file give kFiles + 3 names.
TEST_F(FolderListingTest, ItemsArriveInBatchesWithTheirFacts)
{
    constexpr int kFiles = 1500;  // more than one batch
    for (int i = 0; i < kFiles; ++i)
        tree.createFile(QStringLiteral("file %1.txt").arg(i));
    tree.createFile(QStringLiteral("big.bin"), QByteArray(12345, 'x'));
    tree.createDir(QStringLiteral("sub"));
    tree.createFile(QStringLiteral(".hidden-file"));

    Received got;
    auto listing = listFolder(tree.path(), got);
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.doneCount == 1; }, 10000));
    EXPECT_TRUE(listing->Finished());
    EXPECT_EQ(got.error, 0);
    EXPECT_EQ(got.names.size(), kFiles + 3) << "hidden entries are listed; hiding is the view's business";
    EXPECT_TRUE(got.names.contains(QStringLiteral("sub")));
    EXPECT_GT(got.batches, 1);
    EXPECT_EQ(got.withFacts, got.names.size()) << "every item carries its stat facts";
    EXPECT_EQ(got.bigSize, 12345);
    ASSERT_TRUE(allDeliveredFrom(QStringLiteral("/test/volume")));
    EXPECT_EQ(got.doneCount, 1);
}

// The id list is made while the folder exists and the folder is removed before the listing starts,
// so the read ends with ENOENT and no batch.
TEST_F(FolderListingTest, AFolderGoneBeforeItIsReadEndsWithItsError)
{
    tree.createDir(QStringLiteral("gone"));
    PItemIDList folder = IDListFromPath(tree(QStringLiteral("gone")));
    ASSERT_TRUE(QDir(tree(QStringLiteral("gone"))).removeRecursively());
    Received got;
    FolderListing::Handlers handlers;
    handlers.items = [&got](FolderListing::Batch&) { ++got.batches; };
    handlers.done = [&got](int error) {
        ++got.doneCount;
        got.error = error;
    };
    FolderListing listing(folder, QStringLiteral("/test/volume"), std::move(handlers));
    IDListFree(folder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.doneCount == 1; }, 10000));
    EXPECT_EQ(got.error, ENOENT);
    EXPECT_EQ(got.batches, 0);
}

// The cancelled and the destroyed listings are queued on the volume first; a third listing on the
// same volume name runs after them.
TEST_F(FolderListingTest, CancelledOrDestroyedListingsDeliverNothing)
{
    for (int i = 0; i < 200; ++i)
        tree.createFile(QStringLiteral("f%1").arg(i));
    Received cancelled, destroyed;
    auto first = listFolder(tree.path(), cancelled);
    first->Cancel();
    // Resetting the returned pointer destroys the listing right after it is built.
    listFolder(tree.path(), destroyed).reset();
    // A third listing of the same volume, run after them, shows they had
    // their turn on the volume's threads.
    Received after;
    auto third = listFolder(tree.path(), after);
    ASSERT_TRUE(QTest::qWaitFor([&] { return after.doneCount == 1; }, 10000));
    ASSERT_TRUE(allDeliveredFrom(QStringLiteral("/test/volume")));
    EXPECT_EQ(cancelled.batches + cancelled.doneCount, 0);
    EXPECT_EQ(destroyed.batches + destroyed.doneCount, 0);
    // A cancelled listing never reports itself finished.
    EXPECT_FALSE(first->Finished());
    EXPECT_EQ(after.names.size(), 200);
}
