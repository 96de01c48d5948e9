/*
 * Tests the folder poller in three ways: FolderPoller::compare turns two listings of one folder
 * into change events, a running poller reads its added folders again on a timer until they are
 * removed, and MountTable::isSlowFsType sorts filesystem type names. In the running test every
 * event the callback hears goes into one vector under a mutex, and checks read filtered copies of
 * it. A second watched folder of marker files acts as a clock. Once two markers are heard one
 * after the other, a whole round of reads has begun after the step before them.
 */
#include "platform/changes/ChangeReport.h"
#include "platform/changes/FolderPoller_p.h"
#include "platform/posix/MountTable.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

using namespace platform;

namespace {

// One reported event: the event code, the object's path, the new path (empty unless a rename), and
// whether the object is a folder. The defaulted equality lets whole vectors of events be compared
// at once.
struct Heard {
    std::uint32_t event;
    QByteArray path1, path2;
    bool isFolder;
    bool operator==(const Heard&) const = default;
};

// Lets gtest print a mismatched event readably instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const Heard& h)
{
    return out << h.event << " " << h.path1.constData() << " -> " << h.path2.constData() << (h.isFolder ? " (dir)" : "");
}

}  // namespace

TEST(FolderPoller, ListingsCompareIntoCreatesDeletesAndRenames)
{
    using L = FolderPoller::Listing;
    // A Listing maps a name to an inode and a folder flag. The expected events are in the order
    // compare gives them: in these cases folders before files and creates before deletes. A rename
    // is paired only when a nonzero inode keeps its kind.
    const struct {
        const char* what;
        L before, after;
        std::vector<Heard> heard;
    } cases[] = {
        {"nothing changed", {{"a", {1, false}}}, {{"a", {1, false}}}, {}},
        {"file and folder made",
         {},
         {{"f", {2, false}}, {"d", {3, true}}},
         {{shcne::MKDIR, "/s/d", {}, true}, {shcne::CREATE, "/s/f", {}, false}}},
        {"file and folder gone",
         {{"f", {2, false}}, {"d", {3, true}}},
         {},
         {{shcne::RMDIR, "/s/d", {}, true}, {shcne::DELETE, "/s/f", {}, false}}},
        {"renamed: same inode", {{"old", {7, false}}}, {{"new", {7, false}}}, {{shcne::RENAMEITEM, "/s/old", "/s/new", false}}},
        {"folder renamed", {{"od", {8, true}}}, {{"nd", {8, true}}}, {{shcne::RENAMEFOLDER, "/s/od", "/s/nd", true}}},
        // Without inodes, or with a new kind, a rename cannot be told.
        {"no inodes",
         {{"old", {0, false}}},
         {{"new", {0, false}}},
         {{shcne::CREATE, "/s/new", {}, false}, {shcne::DELETE, "/s/old", {}, false}}},
        {"inode reused by a folder",
         {{"x", {9, false}}},
         {{"y", {9, true}}},
         {{shcne::MKDIR, "/s/y", {}, true}, {shcne::DELETE, "/s/x", {}, false}}},
    };
    for (const auto& c : cases) {
        std::vector<Heard> heard;
        // compare is static and joins the prefix "/s" to each name, so "d" is reported as "/s/d".
        FolderPoller::compare("/s", c.before, c.after, [&](std::uint32_t e, const QByteArray& p1, const QByteArray& p2, bool d) {
            heard.push_back({e, p1, p2, d});
        });
        EXPECT_EQ(heard, c.heard) << c.what;
    }
}

TEST(FolderPoller, ReadsWatchedFoldersAgainUntilTheyAreRemoved)
{
    testenv::TempTree tree;
    testenv::TempTree markers;
    const QByteArray folder = QFile::encodeName(tree.path());
    const QByteArray markerFolder = QFile::encodeName(markers.path());
    std::mutex lock;
    std::vector<Heard> heard;
    // What was heard of `in` alone.
    auto snapshot = [&](const QByteArray& in) {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<Heard> of;
        for (const Heard& h : heard)
            if (h.path1.startsWith(in + '/'))
                of.push_back(h);
        return of;
    };
    tree.createFile(QStringLiteral("before.txt"));
    {
        FolderPoller poller(
            [&](std::uint32_t e, const QByteArray& p1, const QByteArray& p2, bool d) {
                std::lock_guard<std::mutex> guard(lock);
                heard.push_back({e, p1, p2, d});
            },
            std::chrono::milliseconds(20));
        // Files made in a second watched folder are heard through the same
        // reads: once one made after a step is heard, and then one made after
        // that, a whole round of reads began after the step.
        int made = 0;
        // Creates the next marker, m1, m2 and so on, and waits up to waitMs for its CREATE event
        // to appear among the marker folder's events.
        auto mark = [&](int waitMs) {
            const QString name = QStringLiteral("m%1").arg(++made);
            markers.createFile(name);
            const Heard expected{shcne::CREATE, markerFolder + '/' + QFile::encodeName(name), {}, false};
            return QTest::qWaitFor([&] {
                const auto of = snapshot(markerFolder);
                return std::find(of.begin(), of.end(), expected) != of.end();
            }, waitMs);
        };
        auto roundAfterNow = [&] { return mark(5000) && mark(5000); };
        poller.addFolder(2, markerFolder);
        // A marker made before the folder's first listing is never heard.
        bool primed = false;
        // Up to 100 tries of 100 ms each: the first marker heard proves the marker folder's first
        // listing is done.
        for (int attempt = 0; attempt < 100 && !primed; ++attempt)
            primed = mark(100);
        ASSERT_TRUE(primed);

        poller.addFolder(1, folder);
        ASSERT_TRUE(roundAfterNow());
        EXPECT_TRUE(snapshot(folder).empty()) << "the first listing reports no item";
        {
            // ... but tells the watchers to read the folder again: what
            // changed before it is never compared.
            std::lock_guard<std::mutex> guard(lock);
            EXPECT_EQ(std::count(heard.begin(), heard.end(), Heard{shcne::UPDATEDIR, folder, {}, true}), 1);
        }

        tree.createFile(QStringLiteral("new.txt"));
        // Waits for the first event of the tree, which must be the CREATE of new.txt; none were
        // reported before it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !snapshot(folder).empty(); }, 5000));
        EXPECT_EQ(snapshot(folder).front(), (Heard{shcne::CREATE, folder + "/new.txt", {}, false}));

        ASSERT_TRUE(QFile::rename(tree("new.txt"), tree("renamed.txt")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return snapshot(folder).size() >= 2; }, 5000));
        EXPECT_EQ(snapshot(folder)[1], (Heard{shcne::RENAMEITEM, folder + "/new.txt", folder + "/renamed.txt", false}));

        // The round after removal lets any read already running finish before the count is taken.
        // After before.txt is deleted, a second round must add no DELETE.
        poller.removeFolder(1);
        ASSERT_TRUE(roundAfterNow());
        const std::size_t before = snapshot(folder).size();
        ASSERT_TRUE(QFile::remove(tree("before.txt")));
        ASSERT_TRUE(roundAfterNow());
        EXPECT_EQ(snapshot(folder).size(), before) << "a removed folder is no longer read";
        poller.removeFolder(2);
        EXPECT_TRUE(poller.empty());
    }
}

// Per these cases, network types and fuse types in general count as slow, while fuseblk and
// fuse.lxcfs count as local.
TEST(FolderPoller, SlowVolumeTypes)
{
    for (const char* slow : {"nfs4", "cifs", "fuse.sshfs", "fuse.someoneselse"})
        EXPECT_TRUE(MountTable::isSlowFsType(QString::fromLatin1(slow))) << slow;
    for (const char* local : {"ext4", "btrfs", "tmpfs", "fuseblk", "fuse.lxcfs", "overlay"})
        EXPECT_FALSE(MountTable::isSlowFsType(QString::fromLatin1(local))) << local;
}
