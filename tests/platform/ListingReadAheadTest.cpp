// Facts asked during a listing are made ahead on a thread of the listing:
// every entry must still get its own facts, across the batches the
// directory is read in, whoever asks and whenever the listing ends.
#include "NamespaceFixture.h"
#include "TestEnvironment.h"

#include "platform/namespace/ShellConstants.h"

#include <gtest/gtest.h>

#include <QFile>

#include <thread>

using namespace platform;
using namespace nstest;

namespace {

constexpr std::uint32_t kAll = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN;

// Files whose size is their number, so that facts given to the wrong entry
// show; more of them than two batches of the read-ahead hold.
class ListingReadAheadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < kCount; ++i)
            tree.createFile(QStringLiteral("f%1").arg(i), QByteArray(i, 'x'));
        tree.createDir("sub");
        tree.createFile(".hidden", "12345");
    }
    static qint64 sizeOfName(const QString& name) { return name.mid(1).toLongLong(); }

    static constexpr int kCount = 700;
    testenv::TempTree tree;
};

}  // namespace

TEST_F(ListingReadAheadTest, EveryListedEntryGetsItsOwnFacts)
{
    for (std::uint32_t flags : {kAll, std::uint32_t(SHCONTF_NONFOLDERS)}) {  // hidden and folders skipped too
        auto folder = folderAt(tree.path());
        RefPtr<IdListEnumerator> enumerator;
        ASSERT_EQ(folder->enumObjects(flags, enumerator), 0);
        int files = 0;
        while (IdListPtr item = enumerator->next()) {
            FindData data;
            ASSERT_EQ(folder->findDataOf(item.get(), data), 0);
            if (data.name == QLatin1String("sub")) {
                EXPECT_TRUE(data.isFolder);
            } else if (data.name == QLatin1String(".hidden")) {
                EXPECT_EQ(data.size, 5);
            } else {
                ASSERT_EQ(data.size, sizeOfName(data.name)) << data.name.toStdString();
                ++files;
            }
        }
        EXPECT_EQ(files, kCount);
    }
}

TEST_F(ListingReadAheadTest, OtherThreadsAndOtherEntriesGetTheirOwnFacts)
{
    auto folder = folderAt(tree.path());
    const auto items = children(*folder, kAll);  // a finished listing: asked by path
    RefPtr<IdListEnumerator> enumerator;
    ASSERT_EQ(folder->enumObjects(kAll, enumerator), 0);
    // While the listing runs, another thread asks for the facts of entries
    // in an order of its own.
    std::thread other([&] {
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            FindData data;
            ASSERT_EQ(folder->findDataOf(it->get(), data), 0);
            if (data.name.startsWith(QLatin1Char('f'))) {
                ASSERT_EQ(data.size, sizeOfName(data.name));
            }
        }
    });
    int row = 0;
    while (IdListPtr item = enumerator->next()) {
        FindData data;
        ASSERT_EQ(folder->findDataOf(item.get(), data), 0);
        if (data.name.startsWith(QLatin1Char('f'))) {
            ASSERT_EQ(data.size, sizeOfName(data.name));
        }
        // An entry listed earlier asked again between rows.
        if (++row % 97 == 0) {
            FindData first;
            ASSERT_EQ(folder->findDataOf(items.front().get(), first), 0);
            EXPECT_EQ(first.rawName, QByteArray(nameOf(*folder, items.front().get()).toUtf8()));
        }
    }
    other.join();
}

TEST_F(ListingReadAheadTest, AListingGivenUpHalfwayEndsItsReadAhead)
{
    auto folder = folderAt(tree.path());
    for (int stopAfter : {1, 2, 300}) {
        RefPtr<IdListEnumerator> enumerator;
        ASSERT_EQ(folder->enumObjects(kAll, enumerator), 0);
        for (int i = 0; i < stopAfter; ++i) {
            IdListPtr item = enumerator->next();
            ASSERT_TRUE(item);
            FindData data;
            ASSERT_EQ(folder->findDataOf(item.get(), data), 0);
        }
        enumerator.reset();  // the read-ahead may be in the middle of a batch
    }
}
