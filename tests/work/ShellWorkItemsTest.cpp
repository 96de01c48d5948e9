// The shell work items through a real pool: pictures, icon indexes and check
// states reach their receivers on the user-interface thread with their tags,
// and a cancelled item delivers nothing.
#include "PoolTestSupport.h"
#include "TestEnvironment.h"

#include "data/JpegWriter.h"
#include "platform/filetypes/IconStore.h"
#include "shell/ShellEngine.h"
#include "work/items/ShellWorkItems.h"
#include "work/pool/WorkerThreadPool.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using namespace shell;

using namespace worktest;
using namespace work;

namespace {

// Frees the list when the holder goes out of scope. The photo test checks that the list is not
// null before using it. The "gone" holder further down is built while its file still exists.
struct IdListHolder {
    explicit IdListHolder(const QString& path) : list(IDListFromPath(path)) {}
    ~IdListHolder() { IDListFree(list); }
    PItemIDList list;
};

// The fixture is itself the receiver for pictures, icons, storage flags and check states. Each
// callback only appends to a vector, and pictures and checks also record the calling thread, so a
// test can compare it with its own user-interface thread.
class ShellWorkItemsTest : public ::testing::Test, public IThumbnailViewer, public IIconViewer, public ICheckBoxViewer {
protected:
    void SetUp() override
    {
        // The shell is brought up before the pool exists, and TearDown takes it down in reverse
        // order.
        LoadShellFunctions();
        InitShellEngine();
        pool = std::make_unique<TWorkerThreadPool>(true);
    }
    void TearDown() override
    {
        // The pool goes first, so its workers are stopped before the shell engine they call into
        // is finished.
        pool.reset();
        DoneShellEngine();
        UnloadShellFunctions();
    }

    void ThumbnailReady(QImage bitmap, int imageIndex, const void* tag) override
    {
        pictures.push_back({std::move(bitmap), imageIndex, tag, std::this_thread::get_id()});
    }
    void IconReady(int imageIndex, int kind, const void* tag) override
    {
        icons.push_back({imageIndex, kind, tag});
    }
    // Recorded among the icons, as a kind of its own.
    static constexpr int kStorageFlagsKind = 3;
    void StorageFlagsReady(std::uint32_t attributes, const void* tag) override
    {
        // The attributes go into the index field so that one vector keeps the order of every
        // delivery, storage flags included.
        icons.push_back({int(attributes), kStorageFlagsKind, tag});
    }
    void CheckStateReady(TCheckBoxWorkItem& item) override
    {
        // Copies what it needs out of the item during the callback, rather than keeping a
        // reference to it.
        checks.push_back({item.State(), item.Covered(), item.Tag(), std::this_thread::get_id()});
    }

    // Runs the event loop until every queued item has been delivered.
    bool drain() { return waitUntil([&] { return pool->PendingItems() == 0; }); }

    struct Picture {
        QImage image;
        int index;
        const void* tag;
        std::thread::id thread;
    };
    struct Icon {
        int index, kind;
        const void* tag;
        bool operator==(const Icon&) const = default;
    };
    struct Check {
        TZavSelectionState state;
        bool covered;
        const void* tag;
        std::thread::id thread;
    };

    testenv::TempTree tree;
    std::unique_ptr<TWorkerThreadPool> pool;
    std::vector<Picture> pictures;
    std::vector<Icon> icons;
    std::vector<Check> checks;
    // These are only compared by address, as distinct tags and a group; their values play no part.
    const int tagA = 0, tagB = 0, group = 0;
};

QString makePhoto(const testenv::TempTree& tree, const QString& name)
{
    // Small enough that Qt converts it on one thread (its pooled conversion
    // threads are not instrumented for ThreadSanitizer).
    QImage image(128, 96, QImage::Format_RGB32);
    // With a 128×96 source, a 64×64 bound gives a 64×48 thumbnail that keeps the 4:3 shape.
    image.fill(Qt::darkBlue);
    const QString path = tree(name);
    EXPECT_TRUE(writeJpeg(path, image));
    return path;
}

}  // namespace

TEST_F(ShellWorkItemsTest, ThumbnailArrivesOnTheUserInterfaceThreadWithTagAndIndex)
{
    const IdListHolder photo(makePhoto(tree, "photo.jpg"));
    ASSERT_NE(photo.list, nullptr);
    // The arguments are: the list, then false, then the group, the tag, the image index 7 that
    // must come back unchanged, the receiver, and the 64×64 bound.
    auto item = std::make_shared<TThumbnailWorkItem>(photo.list, false, &group, &tagA, 7, this, 64, 64);
    pool->AddWorkItem(item);
    ASSERT_TRUE(drain());
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].image.size(), QSize(64, 48));
    // JPEG compression shifts colours, so only "still clearly blue" at the centre (32,24) is
    // checked.
    EXPECT_EQ(pictures[0].image.pixelColor(32, 24).blue() > 100, true);
    EXPECT_EQ(pictures[0].index, 7);
    EXPECT_EQ(pictures[0].tag, &tagA);
    EXPECT_EQ(pictures[0].thread, std::this_thread::get_id());
}

TEST_F(ShellWorkItemsTest, ThumbnailOfANonPictureIsDeliveredAsNone)
{
    // Four bytes that are no picture still produce exactly one delivery, carrying a null image.
    const IdListHolder text(tree.createFile("notes.bin", QByteArray::fromHex("00ff00ff")));
    pool->AddWorkItem(std::make_shared<TThumbnailWorkItem>(text.list, false, &group, &tagA, 1, this, 64, 64));
    ASSERT_TRUE(drain());
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_TRUE(pictures[0].image.isNull());
}

TEST_F(ShellWorkItemsTest, CancelledItemsDeliverNothing)
{
    const IdListHolder photo(makePhoto(tree, "photo.jpg"));
    // Cancelled after Run but before its delivery: the picture is dropped.
    TThumbnailWorkItem ran(photo.list, false, &group, &tagA, 0, this, 32, 32);
    // Run is called directly on this thread. The done handler is then called by hand after Cancel,
    // standing in for the pool's delivery.
    ran.Run();
    ran.Cancel();
    ran.GetDoneHandler()();
    TIconWorkItem icon(IDListClone(photo.list), &group, &tagA, this, TIconWorkItem::kNormal);
    icon.Run();
    icon.Cancel();
    icon.GetDoneHandler()();

    // Cancelled while queued behind a busy worker, by group tag.
    pool->SetThreadLimit(1);
    Gate gate;
    pool->AddWorkItem(std::make_shared<ProbeItem>([&](ProbeItem&) { gate.wait(); }));
    pool->AddWorkItem(std::make_shared<TThumbnailWorkItem>(photo.list, false, &group, &tagB, 0, this, 32, 32));
    pool->AddWorkItem(std::make_shared<TCheckBoxWorkItem>(photo.list, &group, &tagB, this, nullptr));
    // At least the two queued items share &group. The probe was added without a group.
    EXPECT_GE(pool->CancelWorkItems(nullptr, &group), 2);
    gate.open();
    ASSERT_TRUE(drain());
    EXPECT_TRUE(pictures.empty());
    EXPECT_TRUE(icons.empty());
    EXPECT_TRUE(checks.empty());
}

TEST_F(ShellWorkItemsTest, IconKindsArriveInOrder)
{
    tree.createDir("folder");
    tree.createFile("plain.txt", "x");
    QFile::link(tree("plain.txt"), tree("link.txt"));
    const IdListHolder folder(tree("folder")), plain(tree("plain.txt")), link(tree("link.txt")),
        gone(tree.createFile("gone.txt"));
    // The list was built while the file existed. The item now describes a path with nothing behind
    // it.
    QFile::remove(tree("gone.txt"));
    const int folderIcon = platform::IconStore::instance().indexOf(QStringLiteral("folder"));

    const struct {
        PCItemIDList list;
        int kinds;
        // Kinds come back in a fixed order: normal (0), open (2), overlay (1). This holds even
        // when the overlay bit is asked for alongside the others.
        std::vector<int> expectedKinds;
    } cases[] = {
        {folder.list, TIconWorkItem::kNormal | TIconWorkItem::kOpen, {0, 2}},
        {folder.list, TIconWorkItem::kNormal | TIconWorkItem::kOverlay | TIconWorkItem::kOpen, {0, 2, 1}},
        {link.list, TIconWorkItem::kOverlay, {1}},
        {plain.list, TIconWorkItem::kOverlay, {1}},
        // Plain files on a test volume are neither compressed nor encrypted.
        {plain.list, TIconWorkItem::kOverlay | TIconWorkItem::kStorageFlags, {1, kStorageFlagsKind}},
        {gone.list, TIconWorkItem::kNormal | TIconWorkItem::kOverlay, {0, 1}},
    };
    for (std::size_t row = 0; row < std::size(cases); ++row) {
        const auto& c = cases[row];
        icons.clear();
        // Each row gets its own clone and is drained before the next, so icons holds only that
        // row's deliveries.
        pool->AddWorkItem(std::make_shared<TIconWorkItem>(IDListClone(c.list), &group, &tagA, this, c.kinds));
        ASSERT_TRUE(drain());
        std::vector<int> kinds;
        for (const Icon& icon : icons) {
            kinds.push_back(icon.kind);
            EXPECT_EQ(icon.tag, &tagA);
        }
        EXPECT_EQ(kinds, c.expectedKinds) << "row " << row;
        for (const Icon& icon : icons) {
            if (icon.kind == kStorageFlagsKind) {
                // Storage flags of 0 mean no attribute bits are set, which is the expected case
                // for a plain file on the test volume.
                EXPECT_EQ(icon.index, 0) << "row " << row;
            }
        }
    }
    // The last row, a file that is gone: the shell cannot describe it, so
    // there is no overlay (its icon may still come from its name).
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons[1], (Icon{-1, 1, &tagA}));

    icons.clear();
    // The raw kinds 1 and 2 act, per the expectations below, as the normal icon and the overlay
    // respectively.
    pool->AddWorkItem(std::make_shared<TIconWorkItem>(IDListClone(folder.list), &group, &tagA, this, 1));
    pool->AddWorkItem(std::make_shared<TIconWorkItem>(IDListClone(link.list), &group, &tagB, this, 2));
    pool->AddWorkItem(std::make_shared<TIconWorkItem>(IDListClone(plain.list), &group, &tagB, this, 2));
    ASSERT_TRUE(drain());
    ASSERT_EQ(icons.size(), 3u);
    // Three items may finish in any order, so each expected icon is counted rather than read at a
    // fixed position.
    EXPECT_TRUE(std::count(icons.begin(), icons.end(), Icon{folderIcon, 0, &tagA}));
    EXPECT_TRUE(std::count(icons.begin(), icons.end(), Icon{platform::IconStore::kLinkOverlayIndex, 1, &tagB}));
    // An overlay index of -1 means "no overlay", as for the plain file here.
    EXPECT_TRUE(std::count(icons.begin(), icons.end(), Icon{-1, 1, &tagB}));
}

namespace {

// Answers from a fixed table and remembers the thread it was asked on.
class FixedStates : public ISelectionStateSource {
public:
    TZavSelectionState GetIdListState(PCItemIDList list, bool& covered) const override
    {
        // Each call overwrites the flag, so it reflects the last query. It starts true, so a
        // source that is never asked fails the check at the end of the test.
        askedOnUiThread.store(std::this_thread::get_id() == uiThread);
        const QString path = PathFromIDList(list);
        covered = path.endsWith(QLatin1String("inner.txt"));
        // For example, ".../dir/inner.txt" gives covered and ssChecked, ".../dir" gives ssGrayed,
        // and anything else gives ssUnChecked.
        return covered ? ssChecked : path.endsWith(QLatin1String("dir")) ? ssGrayed : ssUnChecked;
    }
    // Captured at construction, which happens on the test's own thread.
    const std::thread::id uiThread = std::this_thread::get_id();
    mutable std::atomic<bool> askedOnUiThread{true};
};

}  // namespace

TEST_F(ShellWorkItemsTest, CheckStateIsAskedOnAWorkerAndDelivered)
{
    FixedStates states;
    tree.createFile("dir/inner.txt");
    // This is a raw list rather than a holder, so it can be freed right after the item is queued.
    PItemIDList inner = IDListFromPath(tree("dir/inner.txt"));
    const IdListHolder dir(tree("dir"));
    pool->AddWorkItem(std::make_shared<TCheckBoxWorkItem>(inner, &group, &tagA, this, &states));
    // The item keeps its own copy: the owner may free its list at once.
    IDListFree(inner);
    ASSERT_TRUE(drain());
    // The first item is drained before the second is queued, so checks[0] and checks[1] have a
    // known order.
    pool->AddWorkItem(std::make_shared<TCheckBoxWorkItem>(dir.list, &group, &tagB, this, &states));
    ASSERT_TRUE(drain());
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_FALSE(states.askedOnUiThread.load());
    EXPECT_EQ(checks[0].state, ssChecked);
    EXPECT_TRUE(checks[0].covered);
    EXPECT_EQ(checks[0].tag, &tagA);
    EXPECT_EQ(checks[0].thread, std::this_thread::get_id());
    EXPECT_EQ(checks[1].state, ssGrayed);
    EXPECT_FALSE(checks[1].covered);
}
