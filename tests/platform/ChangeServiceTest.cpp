#include "platform/changes/ChangePlanner_p.h"
#include "platform/changes/ChangeService.h"

#include "ChangeMarker.h"
#include "platform/namespace/ItemPayload.h"
#include "platform/namespace/Namespace.h"
#include "platform/posix/FileNameCodec.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

constexpr int kTimeoutMs = 5000;

struct Seen {
    std::uint32_t event;
    QString path1, path2;
    bool onMainThread;
    bool item1Matches;
};

// Whether two absolute lists name the same object. File items also carry
// the facts of the stat that made them, which differ between a list made
// when the change was seen and one made later: they do not count, as in the
// folders' own comparison.
bool sameObject(const ItemIdList* a, const ItemIdList* b)
{
    if (!a || !b || idListCount(a) != idListCount(b))
        return false;
    for (; a && b && idItemSize(a); a = idListNext(a), b = idListNext(b)) {
        FileItemView va, vb;
        const bool fileA = readFileItem(a, va), fileB = readFileItem(b, vb);
        if (fileA != fileB)
            return false;
        if (fileA ? va.nameBytes() != vb.nameBytes() || va.isFolder() != vb.isFolder()
                  : idItemSize(a) != idItemSize(b) || std::memcmp(a, b, idItemSize(a)) != 0)
            return false;
    }
    return true;
}

// Registers for one folder and collects what arrives, apart from the
// marker's own reports.
class Collector {
public:
    Collector(testenv::ChangeMarker& marker, const QString& path, bool recursive,
              std::uint32_t events = shcne::ALLEVENTS)
        : marker(marker)
    {
        id = ChangeService::instance().registerWatch(&context, path, recursive, events, [this](const ChangeReportPtr& r) {
            if (this->marker.owns(r->path1))
                return;
            IdListPtr expected;
            bool matches = false;
            if (r->item1 && parseAbsolutePath(encodeFileName(r->path1), expected) == 0)
                matches = sameObject(expected.get(), r->item1.get());
            else if (r->item1)
                matches = true;  // a deleted object: named through its parent, checked separately
            seen.push_back({r->event & ~shcne::INTERRUPT, r->path1, r->path2,
                            QThread::currentThread() == qApp->thread(), matches});
        });
    }
    ~Collector() { ChangeService::instance().deregister(id); }

    // Waits until `count` reports are in, then until everything the step
    // made has been delivered, so that a duplicate would show (and a late
    // report of this step is not taken for the next step's).
    bool waitFor(std::size_t count)
    {
        const bool got = QTest::qWaitFor([&] { return seen.size() >= count; }, kTimeoutMs);
        return marker.flush() && got;
    }

    testenv::ChangeMarker& marker;
    QObject context;
    unsigned id = 0;
    std::vector<Seen> seen;
};

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

}  // namespace

TEST(ChangeService, CreateModifyRenameDeleteArriveOnceEachOnTheUiThread)
{
    testenv::ChangeMarker marker;
    testenv::TempTree t;
    Collector c(marker, t.path(), false);
    ASSERT_NE(c.id, 0u) << ChangeService::instance().lastWarning().toStdString();

    struct Step {
        const char* name;
        std::function<void()> act;
        std::uint32_t event;
        QString path1, path2;
    } steps[] = {
        {"create", [&] { writeFile(t("a.txt"), "one"); }, shcne::CREATE, t("a.txt"), {}},
        {"modify", [&] { writeFile(t("a.txt"), "two"); }, shcne::UPDATEITEM, t("a.txt"), {}},
        {"rename", [&] { QFile::rename(t("a.txt"), t("b.txt")); }, shcne::RENAMEITEM, t("a.txt"), t("b.txt")},
        {"attributes", [&] { QFile::setPermissions(t("b.txt"), QFile::ReadOwner); }, shcne::ATTRIBUTES, t("b.txt"), {}},
        {"mkdir", [&] { QDir().mkdir(t("sub")); }, shcne::MKDIR, t("sub"), {}},
        {"rename folder", [&] { QFile::rename(t("sub"), t("sub2")); }, shcne::RENAMEFOLDER, t("sub"), t("sub2")},
        {"rmdir", [&] { QDir().rmdir(t("sub2")); }, shcne::RMDIR, t("sub2"), {}},
        {"delete", [&] { QFile::remove(t("b.txt")); }, shcne::DELETE, t("b.txt"), {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        c.seen.clear();
        step.act();
        ASSERT_TRUE(c.waitFor(1));
        ASSERT_EQ(c.seen.size(), 1u) << std::hex << c.seen[1].event;
        EXPECT_EQ(c.seen[0].event, step.event);
        EXPECT_EQ(c.seen[0].path1, step.path1);
        EXPECT_EQ(c.seen[0].path2, step.path2);
        EXPECT_TRUE(c.seen[0].onMainThread);
        EXPECT_TRUE(c.seen[0].item1Matches);
    }
}

TEST(ChangeService, RecursiveWatchFollowsNewFoldersAndFilterAndDeregisterHold)
{
    testenv::ChangeMarker marker;
    testenv::TempTree t;
    t.createDir("deep/er");
    Collector all(marker, t.path(), true);
    Collector flat(marker, t.path(), false);
    Collector onlyDeletes(marker, t.path(), true, shcne::DELETE);

    writeFile(t("deep/er/x"), "x");
    ASSERT_TRUE(all.waitFor(1));
    EXPECT_EQ(all.seen[0].event, shcne::CREATE);
    EXPECT_EQ(all.seen[0].path1, t("deep/er/x"));
    EXPECT_TRUE(flat.seen.empty());          // not its folder
    EXPECT_TRUE(onlyDeletes.seen.empty());   // not its kind

    // A folder made after registering is watched as soon as it is reported.
    QDir().mkdir(t("deep/new"));
    ASSERT_TRUE(all.waitFor(2));
    writeFile(t("deep/new/y"), "y");
    ASSERT_TRUE(all.waitFor(3));
    EXPECT_EQ(all.seen[2].path1, t("deep/new/y"));

    QFile::remove(t("deep/new/y"));
    ASSERT_TRUE(onlyDeletes.waitFor(1));
    EXPECT_EQ(onlyDeletes.seen.size(), 1u);
    // A deleted object's list names it through its parent.
    EXPECT_TRUE(onlyDeletes.seen[0].item1Matches);

    // Nothing arrives after deregistering, not even what is already queued.
    ChangeService::instance().deregister(all.id);
    const std::size_t before = all.seen.size();
    writeFile(t("late"), "z");
    ASSERT_TRUE(flat.waitFor(1));
    EXPECT_EQ(all.seen.size(), before);
}

TEST(ChangeService, FoldersFilledBeforeTheirWatchExistsReportEveryEntryOnce)
{
    testenv::ChangeMarker marker;
    testenv::TempTree t;
    Collector c(marker, t.path(), true);
    ASSERT_NE(c.id, 0u) << ChangeService::instance().lastWarning().toStdString();

    // Bursts as a program makes them: a folder, its files and a sub-folder
    // with files. Written as fast as the system calls go, most of it exists
    // before the watcher has even heard of the folder; written at a slower
    // pace, the watcher adds its watch and reads the folder while files are
    // still being made, so some are both read and reported by the kernel.
    // One file in each is removed again at once.
    QStringList kept, removed;
    auto make = [](const QString& path) {
        const int fd = ::open(encodeFileName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        return fd >= 0 && ::write(fd, "x", 1) == 1 && ::close(fd) == 0;
    };
    for (int round = 0; round < 4; ++round) {
        const QString d = t("d" + QString::number(round));
        ASSERT_EQ(::mkdir(encodeFileName(d).constData(), 0755), 0);
        kept << d;
        const int pauseUs = round < 2 ? 0 : 300 * round;
        for (int i = 0; i < 60; ++i) {
            if (pauseUs)
                ::usleep(pauseUs);
            ASSERT_TRUE(make(d + "/f" + QString::number(i)));
            kept << d + "/f" + QString::number(i);
        }
        ASSERT_EQ(::mkdir(encodeFileName(d + "/e").constData(), 0755), 0);
        kept << d + "/e";
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(make(d + "/e/g" + QString::number(i)));
            kept << d + "/e/g" + QString::number(i);
        }
        ASSERT_TRUE(make(d + "/e/brief"));
        ASSERT_EQ(::unlink(encodeFileName(d + "/e/brief").constData()), 0);
        removed << d + "/e/brief";
    }

    auto reported = [&](const QString& path) {
        return std::any_of(c.seen.begin(), c.seen.end(), [&](const Seen& s) { return s.path1 == path; });
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::all_of(kept.begin(), kept.end(), reported); }, kTimeoutMs));
    ASSERT_TRUE(marker.flush());  // duplicates and late removals are in

    // Replaying the reports gives what is on disk: every kept entry made
    // once and never removed, every removed one not left standing.
    for (const QString& path : kept + removed) {
        SCOPED_TRACE(path.toStdString());
        int made = 0, gone = 0;
        std::uint32_t last = 0;
        for (const Seen& s : c.seen) {
            if (s.path1 != path)
                continue;
            made += s.event == shcne::CREATE || s.event == shcne::MKDIR;
            gone += s.event == shcne::DELETE || s.event == shcne::RMDIR;
            last = s.event;
        }
        if (kept.contains(path)) {
            EXPECT_EQ(made, 1);
            EXPECT_EQ(gone, 0);
        } else {
            EXPECT_LE(made, 1);
            EXPECT_TRUE(last != shcne::CREATE) << std::hex << last;
        }
    }
}

TEST(ChangeService, EntriesMadeBetweenTheWatchAndTheReadAreReportedOnce)
{
    // The one narrow window, held open: files made after the new folder's
    // watch exists but before it is read are seen by the read and by the
    // kernel's events alike.
    testenv::ChangeMarker marker;
    testenv::TempTree t;
    const QString h = t("h");
    ChangeService::instance().setFolderWatchedHook([&](const QString& folder) {
        if (folder != h)
            return;
        for (const char* name : {"/one", "/two"}) {
            QFile f(h + name);
            if (f.open(QIODevice::WriteOnly))
                f.write("x");
        }
        QDir().mkdir(h + "/sub");
    });
    Collector c(marker, t.path(), true);
    QDir().mkdir(h);
    ASSERT_TRUE(c.waitFor(4));
    ChangeService::instance().setFolderWatchedHook({});
    std::vector<std::pair<std::uint32_t, QString>> seen;
    for (const Seen& s : c.seen)
        seen.emplace_back(s.event, s.path1);
    std::sort(seen.begin(), seen.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_EQ(seen, (std::vector<std::pair<std::uint32_t, QString>>{
                        {shcne::MKDIR, h}, {shcne::CREATE, h + "/one"}, {shcne::MKDIR, h + "/sub"},
                        {shcne::CREATE, h + "/two"}}));
}

TEST(ChangeService, RunningOutOfWatchesSaysSoAndKeepsWhatItHas)
{
    testenv::ChangeMarker marker;
    testenv::TempTree t;
    for (const char* d : {"a/1", "a/2", "b/1", "b/2"})
        t.createDir(d);
    ChangeService& service = ChangeService::instance();
    service.setWatchLimit(service.watchCount() + 2);
    Collector c(marker, t.path(), true);
    service.setWatchLimit(-1);
    EXPECT_NE(c.id, 0u);
    EXPECT_TRUE(service.lastWarning().startsWith("Not enough inotify watches to follow changes below "));
    EXPECT_TRUE(service.lastWarning().endsWith("(fs.inotify.max_user_watches)"));
    // The top folder is still followed.
    writeFile(t("top"), "t");
    ASSERT_TRUE(c.waitFor(1));
    EXPECT_EQ(c.seen[0].path1, t("top"));
}

TEST(ChangeService, AnnouncementsReachMatchingRegistrations)
{
    testenv::ChangeMarker marker;
    testenv::TempTree t;
    t.createFile("f.txt");
    Collector folder(marker, t.path(), false);
    Collector computer(marker, QString(), true);
    announceChange(shcne::UPDATEITEM, t("f.txt"));
    ASSERT_TRUE(folder.waitFor(1));
    ASSERT_EQ(folder.seen.size(), 1u);
    EXPECT_EQ(folder.seen[0].event, shcne::UPDATEITEM);
    EXPECT_TRUE(folder.seen[0].item1Matches);
    EXPECT_EQ(computer.seen.size(), 1u);

    // Another folder's announcement is not ours.
    folder.seen.clear();
    announceChange(shcne::CREATE, testenv::home() + "/elsewhere.txt");
    ASSERT_TRUE(computer.waitFor(2));
    EXPECT_TRUE(folder.seen.empty());
}

TEST(ChangeService, RegisteringAMissingFolderFailsWithAMessage)
{
    QObject context;
    const unsigned id = ChangeService::instance().registerWatch(&context, "/nonexistent-folder-xyz", false,
                                                                shcne::ALLEVENTS, [](const ChangeReportPtr&) {});
    EXPECT_EQ(id, 0u);
    EXPECT_TRUE(ChangeService::instance().lastWarning().contains("/nonexistent-folder-xyz"));
}

TEST(ChangeServicePlan, BatchesMergeIntoOneReportPerChange)
{
    auto raw = [](std::uint32_t mask, const char* name, std::uint32_t cookie = 0) {
        return RawChange{"/w", name, mask, cookie, 1};
    };
    struct Case {
        const char* name;
        std::vector<RawChange> batch;
        std::vector<std::pair<std::uint32_t, QByteArray>> expected;
    } cases[] = {
        {"create then write", {raw(IN_CREATE, "a"), raw(IN_CLOSE_WRITE, "a"), raw(IN_ATTRIB, "a")}, {{shcne::CREATE, "/w/a"}}},
        {"two writes", {raw(IN_CLOSE_WRITE, "a"), raw(IN_CLOSE_WRITE, "a")}, {{shcne::UPDATEITEM, "/w/a"}}},
        {"rename pair", {raw(IN_MOVED_FROM, "a", 7), raw(IN_MOVED_TO, "b", 7)}, {{shcne::RENAMEITEM, "/w/a"}}},
        {"moved out", {raw(IN_MOVED_FROM, "a", 7)}, {{shcne::DELETE, "/w/a"}}},
        {"moved in", {raw(IN_MOVED_TO | IN_ISDIR, "d", 9)}, {{shcne::MKDIR, "/w/d"}}},
        {"made and gone", {raw(IN_CREATE, "t"), raw(IN_CLOSE_WRITE, "t"), raw(IN_DELETE, "t")}, {}},
        {"gone and back", {raw(IN_DELETE, "s"), raw(IN_CREATE, "s")}, {{shcne::UPDATEITEM, "/w/s"}}},
        {"overflow", {RawChange{{}, {}, IN_Q_OVERFLOW, 0, -1}}, {{shcne::UPDATEDIR, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto plans = planReports(c.batch);
        ASSERT_EQ(plans.size(), c.expected.size());
        for (std::size_t i = 0; i < plans.size(); ++i) {
            EXPECT_EQ(plans[i].event, c.expected[i].first);
            EXPECT_EQ(plans[i].path1, c.expected[i].second);
        }
    }
}

TEST(ChangeServicePlan, VolumeChangesBetweenMountTables)
{
    const QByteArray before = "/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 /media/u/stick vfat rw 0 0\n";
    const QByteArray after = "/dev/sda1 / ext4 rw 0 0\n/dev/sdc1 /mnt/data ext4 rw 0 0\n";
    const auto changes = volumeChanges(MountTable::parse(before, "/home/u"), MountTable::parse(after, "/home/u"));
    ASSERT_EQ(changes.size(), 3);
    EXPECT_EQ(changes[0].event, shcne::DRIVEREMOVED);
    EXPECT_EQ(changes[0].mountPoint, "/media/u/stick");
    EXPECT_EQ(changes[1].event, shcne::MEDIAREMOVED);
    EXPECT_EQ(changes[2].event, shcne::DRIVEADD);
    EXPECT_EQ(changes[2].mountPoint, "/mnt/data");
}
