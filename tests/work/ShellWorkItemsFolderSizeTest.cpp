// Folder sizes over small real trees: links followed or not, link loops,
// FIFOs, unreadable folders and a tree deeper than PATH_MAX.
#include "NormalUser.h"
#include "PoolTestSupport.h"
#include "TestEnvironment.h"

#include "work/items/ShellWorkItemsFolderSize.h"
#include "work/pool/WorkerThreadPool.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <climits>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using work::TZavFolderSizeWorkItem;

namespace {

struct Totals {
    qint64 size;
    int files, folders;
    bool operator==(const Totals&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Totals& t)
{
    return out << "{size " << t.size << ", files " << t.files << ", folders " << t.folders << "}";
}

Totals measure(const QString& root, bool follow, bool recursive = true)
{
    TZavFolderSizeWorkItem item(root, follow, recursive);
    item.Run();
    return {item.Size(), item.FileCount(), item.FolderCount()};
}

// root/a.txt (10 bytes), root/sub/b.bin (100), root/sub/deep/c (1000), a
// FIFO, links back to the root and to a folder inside it, and a link to a
// folder outside holding 7 bytes.
struct LinkedTree {
    testenv::TempTree tree;
    QString root;
    LinkedTree()
    {
        root = tree.createDir("root");
        tree.createFile("root/a.txt", QByteArray(10, 'a'));
        tree.createFile("root/sub/b.bin", QByteArray(100, 'b'));
        tree.createFile("root/sub/deep/c", QByteArray(1000, 'c'));
        tree.createFile("outside/x", QByteArray(7, 'x'));
        EXPECT_EQ(::mkfifo(QFile::encodeName(tree("root/fifo")).constData(), 0600), 0);
        EXPECT_TRUE(QFile::link(root, tree("root/loop")));
        EXPECT_EQ(::symlink("..", QFile::encodeName(tree("root/sub/up")).constData()), 0);
        EXPECT_TRUE(QFile::link(tree("root/sub"), tree("root/inner")));
        EXPECT_TRUE(QFile::link(tree("outside"), tree("root/outer")));
        EXPECT_EQ(::symlink("../../outside/x", QFile::encodeName(tree("root/sub/outer-file")).constData()), 0);
        EXPECT_EQ(::symlink("nowhere", QFile::encodeName(tree("root/dangling")).constData()), 0);
    }
};

}  // namespace

TEST(FolderSizeWorkItem, TotalsOfFilesFoldersAndLinks)
{
    LinkedTree t;
    const QString emptyDir = t.tree.createDir("empty");
    const struct {
        QString root;
        bool follow, recursive;
        Totals expected;
    } cases[] = {
        // Links are skipped without the switch; the FIFO is counted, never opened.
        {t.root, false, true, {1110, 4, 3}},
        // With it, only the links that leave the root are followed: the
        // outside folder and the outside file; the loop, "up" and "inner"
        // stay out, and a dangling link counts nothing.
        {t.root, true, true, {1124, 6, 4}},
        {t.root, false, false, {0, 0, 1}},
        {t.tree("root/a.txt"), false, true, {10, 1, 0}},
        {emptyDir, false, true, {0, 0, 1}},
        {t.tree("missing"), true, true, {0, 0, 0}},
        {QString(), true, true, {0, 0, 0}},
        // A root that is itself a link is walked, and links below it are followed.
        {t.tree("root/outer"), false, true, {7, 1, 1}},
        {t.tree("root/fifo"), false, true, {0, 1, 0}},
    };
    for (std::size_t row = 0; row < std::size(cases); ++row)
        EXPECT_EQ(measure(cases[row].root, cases[row].follow, cases[row].recursive), cases[row].expected)
            << "row " << row;
}

TEST(FolderSizeWorkItem, LinkToAnAncestorBelowALinkedFolderEnds)
{
    // Inside a folder reached through a link every link is followed; one
    // that leads back up must not loop.
    testenv::TempTree tree;
    const QString root = tree.createDir("root");
    tree.createFile("elsewhere/f", QByteArray(5, 'f'));
    ASSERT_TRUE(QFile::link(tree("elsewhere"), tree("root/via")));
    ASSERT_TRUE(QFile::link(tree("elsewhere"), tree("elsewhere/self")));
    ASSERT_TRUE(QFile::link(tree.path(), tree("elsewhere/top")));
    // root, elsewhere (via), and tree/ through "top" (which holds root and
    // elsewhere again, both ancestors now or inside the root).
    const Totals totals = measure(root, true);
    EXPECT_EQ(totals.size, 5);
    EXPECT_EQ(totals.files, 1);
    EXPECT_EQ(totals.folders, 3);
}

TEST(FolderSizeWorkItem, UnreadableFolderIsCountedButNotEntered)
{
    // Root reads every folder: the walk runs as the normal user, in a tree it
    // can reach.
    testenv::UserTree tree;
    ASSERT_TRUE(tree.isValid());
    const QString root = tree("root");
    ASSERT_TRUE(QDir().mkpath(tree("root/locked")));
    for (const auto& [name, size] : {std::pair{"root/ok", 3}, std::pair{"root/locked/secret", 50}}) {
        QFile file(tree(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(QByteArray(size, 'x')), size);
    }
    testenv::giveToNormalUser(tree.path());
    ASSERT_EQ(::chmod(QFile::encodeName(tree("root/locked")).constData(), 0), 0);
    Totals totals;
    {
        const testenv::AsNormalUser user;
        ASSERT_TRUE(testenv::AsNormalUser::inEffect());
        totals = measure(root, false);
    }
    EXPECT_EQ(totals, (Totals{3, 1, 2}));
}

TEST(FolderSizeWorkItem, TreeDeeperThanPathMaxAndTheDescriptorLimit)
{
    // Each level holds the way down and a side folder with one file; side
    // folders read after the way down are only reached when the walk finds
    // its way back up.
    testenv::TempTree tree;
    const int depth = 400;
    const QByteArray name(24, 'n');
    int fd = ::open(QFile::encodeName(tree.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (int level = 0; level < depth; ++level) {
        ASSERT_EQ(::mkdirat(fd, name.constData(), 0755), 0);
        ASSERT_EQ(::mkdirat(fd, "side", 0755), 0);
        const int file = ::openat(fd, "side/f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(file, 0);
        ASSERT_EQ(::write(file, "12", 2), 2);
        ::close(file);
        const int next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
    }
    ::close(fd);
    static_assert(400 * 25 > PATH_MAX);
    EXPECT_EQ(measure(tree.path(), false), (Totals{2 * depth, depth, 1 + 2 * depth}));
}

TEST(FolderSizeWorkItem, CancelledScanStopsAndIsDeliveredMarked)
{
    LinkedTree t;
    work::TWorkerThreadPool pool(true);
    auto item = std::make_shared<TZavFolderSizeWorkItem>(t.root, false, true);
    std::vector<bool> deliveries;
    const auto uiThread = std::this_thread::get_id();
    item->SetOnFinished([&](work::TBasicWorkItem& finished) {
        EXPECT_EQ(std::this_thread::get_id(), uiThread);
        deliveries.push_back(finished.Cancelled());
    });
    pool.AddWorkItem(item);
    ASSERT_TRUE(worktest::waitUntil([&] { return deliveries.size() == 1; }));
    EXPECT_FALSE(deliveries[0]);
    EXPECT_EQ(item->FileCount(), 4);

    TZavFolderSizeWorkItem cancelled(t.root, false, true);
    cancelled.Cancel();
    cancelled.Run();
    EXPECT_LT(cancelled.FileCount(), 4);
}

TEST(FolderSizeWorkItem, ReparseTargetReadsTheLink)
{
    testenv::TempTree tree;
    tree.createDir("dir");
    ASSERT_EQ(::symlink("../dir/./x", QFile::encodeName(tree("dir/rel")).constData()), 0);
    ASSERT_TRUE(QFile::link(tree("dir"), tree("abs")));
    EXPECT_EQ(work::ReparseTarget(tree("dir/rel")), tree("dir/x"));
    EXPECT_EQ(work::ReparseTarget(tree("abs")), tree("dir"));
    EXPECT_EQ(work::ReparseTarget(tree("dir")), QString());
    EXPECT_EQ(work::ReparseTarget(tree("missing")), QString());
}
