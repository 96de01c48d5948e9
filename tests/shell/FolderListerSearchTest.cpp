// The folder lister reading a search folder: always on a worker (the
// scope's slow volume's threads, or the local search lane), its files
// arriving as they are found, what could not be read told on the way, and
// a search replaced by another never heard from again.
#include "ShellEngineTest.h"
#include "TestEnvironment.h"
#include "VolumeDelivery.h"

#include "platform/folders/SearchFolder.h"
#include "platform/namespace/ItemPayload.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/search/ContentFind.h"
#include "shell/FolderLister.h"

#include <QSet>
#include <QTest>

#include <condition_variable>
#include <mutex>

using namespace shell;

namespace {

// Records what a search's handlers saw: the last path part of each found item, how many items came
// with a mode of zero, how many times done was called, and the unreadable count from the last
// report.
struct Found {
    QSet<QString> names;
    int withoutFacts = 0;
    int done = 0;
    int unreadable = 0;
};

// Builds handlers that write into got by reference, so got must outlive every delivery; a failed
// ASSERT inside the items lambda only leaves that lambda, and the rest of that batch goes
// unrecorded.
FolderLister::Handlers recordInto(Found& got)
{
    FolderLister::Handlers handlers;
    handlers.items = [&got](FolderLister::Batch& batch) {
        for (const platform::IdListPtr& item : batch) {
            platform::FoundFile found;
            ASSERT_TRUE(platform::readFoundItem(item.get(), found));
            // The path's bytes are decoded and only the part after the last slash is kept, so
            // "a/b/crane two.pdf" is recorded as "crane two.pdf".
            got.names.insert(platform::decodeFileName(found.path).section(QLatin1Char('/'), -1));
            // A mode of zero is counted as an item that came without its facts.
            got.withoutFacts += found.facts.mode == 0 ? 1 : 0;
        }
    };
    handlers.done = [&got](int) { ++got.done; };
    // Assigned rather than added, so the field holds the count from the last report only; the list
    // of names is ignored.
    handlers.unreadable = [&got](int count, const QStringList&) { got.unreadable = count; };
    return handlers;
}

// The scope is stored as encoded file name bytes, the form decodeFileName turns back into the
// path, and the search folder's id list is built from the spec.
platform::IdListPtr searchOf(const QString& scope, const QString& words)
{
    platform::SearchSpec spec;
    spec.scope = platform::encodeFileName(scope);
    spec.words = words;
    return platform::SearchFolder::idListOf(spec);
}

// Marks path as a slow volume through an environment variable for as long as the guard lives;
// destroying any guard clears the variable, whatever other guard set it.
struct SlowVolume {
    explicit SlowVolume(const QString& path) { qputenv("VANTREL_SLOW_VOLUMES", path.toUtf8()); }
    ~SlowVolume() { qunsetenv("VANTREL_SLOW_VOLUMES"); }
};

// A reader of ".doc" files that holds the walk inside it until released,
// and says on which lane it was asked.
struct HeldReader {
    // The lock guards every field below, and changed is signalled both when the reader is entered
    // and when it is released.
    std::mutex lock;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
    bool sawCancel = false;
    // Both counts stay -1 until the reader runs, and volumeBusy stays -1 when no volume was set,
    // because the reader then skips that query.
    int localBusy = -1;
    int volumeBusy = -1;
    QString volume;

    // Installs a test that accepts only names ending in ".doc" and a reader that samples the busy
    // counts, signals entered, blocks until release, and then returns a default ContentFind.
    void install()
    {
        platform::setDocumentReaders([](const QString& name) { return name.endsWith(QLatin1String(".doc")); },
                                     [this](const QByteArray&, const QStringList&, const std::atomic<bool>& cancelled) {
                                         std::unique_lock guard(lock);
                                         // Sampled while the walk is held, so each count includes
                                         // the walk's own task if it runs on that lane; the
                                         // slow-volume test expects 1 on the volume and 0 on the
                                         // local lane.
                                         localBusy = platform::VolumeWorkers::busy(FolderLister::LocalSearchLane());
                                         volumeBusy = volume.isEmpty() ? -1 : platform::VolumeWorkers::busy(volume);
                                         entered = true;
                                         changed.notify_all();
                                         // Waiting gives up the lock, which lets release() and
                                         // waitEntered() run while the walk is blocked here.
                                         changed.wait(guard, [this] { return released; });
                                         // Read only after the release, so it shows whether the
                                         // search was cancelled while its walk was held.
                                         sawCancel = cancelled.load();
                                         return platform::ContentFind{};
                                     });
    }
    // Sets released under the lock and wakes every waiter; calling it twice does no harm, and the
    // destructor calls it again.
    void release()
    {
        std::lock_guard guard(lock);
        released = true;
        changed.notify_all();
    }
    // Returns true at once if the reader was already entered, and false if it is not entered
    // within ten seconds.
    bool waitEntered()
    {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(10), [this] { return entered; });
    }
    // Releases first, so a walk still blocked inside the reader can go on, and then clears both
    // reader callbacks.
    ~HeldReader()
    {
        release();
        platform::setDocumentReaders({}, {});
    }
};

}  // namespace

// Each test gets its own temporary tree, with paths taken relative to it.
class FolderListerSearchTest : public ShellEngineTest {
protected:
    testenv::TempTree tree;
};

// Three files match: two by name, one of them with a different case and one two folders down, and
// notes.txt by its content; other.txt matches neither way.
TEST_F(FolderListerSearchTest, ALocalSearchRunsOnAWorkerAndItsFilesComeWithTheirFacts)
{
    tree.createFile(QStringLiteral("Crane one.txt"), "x");
    tree.createFile(QStringLiteral("a/b/crane two.pdf"), "x");
    tree.createFile(QStringLiteral("a/notes.txt"), "the crane came");
    tree.createFile(QStringLiteral("a/other.txt"), "nothing");

    FolderLister lister;
    Found got;
    const platform::IdListPtr search = searchOf(tree.path(), QStringLiteral("crane"));
    lister.List(search.get(), FolderLister::kEverything, recordInto(got));
    EXPECT_TRUE(got.names.isEmpty() && got.done == 0) << "a search walked on the window's thread";
    // Not slow, but the walk still runs off this thread, as the checks just before show.
    EXPECT_FALSE(lister.Slow());
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.done == 1; }, 10000));
    EXPECT_EQ(got.names, (QSet<QString>{QStringLiteral("Crane one.txt"), QStringLiteral("crane two.pdf"),
                                        QStringLiteral("notes.txt")}));
    // None of the found items came with a mode of zero.
    EXPECT_EQ(got.withoutFacts, 0);
    EXPECT_EQ(got.unreadable, 0);
}

// report.doc makes the walk stop inside the held reader so the busy counts can be sampled;
// crane.txt is the only match.
TEST_F(FolderListerSearchTest, ASearchOfASlowVolumeRunsOnThatVolumesThreads)
{
    tree.createFile(QStringLiteral("report.doc"), "x");
    tree.createFile(QStringLiteral("crane.txt"), "x");
    // Set before the search is built, so that SlowVolumeOf returns the tree's path.
    SlowVolume slow(tree.path());
    HeldReader reader;
    reader.volume = tree.path();
    reader.install();

    FolderLister lister;
    Found got;
    const platform::IdListPtr search = searchOf(tree.path(), QStringLiteral("crane"));
    EXPECT_EQ(FolderLister::SlowVolumeOf(search.get()), tree.path());
    lister.List(search.get(), FolderLister::kEverything, recordInto(got));
    EXPECT_TRUE(lister.Slow());
    ASSERT_TRUE(reader.waitEntered());
    EXPECT_EQ(reader.volumeBusy, 1) << "the walk is not on the volume's threads";
    EXPECT_EQ(reader.localBusy, 0);
    // Without this the walk would stay blocked until the reader is destroyed.
    reader.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.done == 1; }, 10000));
    EXPECT_EQ(got.names, QSet<QString>{QStringLiteral("crane.txt")});
}

// Twenty matching files in b give the first search something to deliver, and wagon.txt in c is the
// only match for the second.
TEST_F(FolderListerSearchTest, ASearchReplacedByAnotherStopsAndIsNeverHeardFrom)
{
    tree.createFile(QStringLiteral("a/held.doc"), "x");
    for (int i = 0; i < 20; ++i)
        tree.createFile(QStringLiteral("b/crane %1.txt").arg(i), "x");
    tree.createFile(QStringLiteral("c/wagon.txt"), "x");
    HeldReader reader;
    reader.install();

    FolderLister lister;
    Found first, second;
    const platform::IdListPtr cranes = searchOf(tree.path(), QStringLiteral("crane"));
    lister.List(cranes.get(), FolderLister::kEverything, recordInto(first));
    // The first walk is now blocked inside the reader, so the List below replaces a search that is
    // still running.
    ASSERT_TRUE(reader.waitEntered());
    // Scoped to c, which holds no ".doc" file, so the second walk never reaches the held reader.
    const platform::IdListPtr wagons = searchOf(tree(QStringLiteral("c")), QStringLiteral("wagon"));
    lister.List(wagons.get(), FolderLister::kEverything, recordInto(second));
    // Released only after the replacement, so the first walk resumes already cancelled, and
    // anything it still finds must not reach the first handlers.
    reader.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.done == 1; }, 10000));
    // Checks that everything posted from the local search lane was delivered, so a late batch from
    // the first search would already show in the checks below.
    ASSERT_TRUE(allDeliveredFrom(FolderLister::LocalSearchLane()));
    EXPECT_TRUE(reader.sawCancel) << "the first search's walk was not told to stop";
    // Empty even though twenty files match, because no batch reached the replaced search's
    // handlers.
    EXPECT_TRUE(first.names.isEmpty());
    EXPECT_EQ(first.done, 0);
    EXPECT_EQ(second.names, QSet<QString>{QStringLiteral("wagon.txt")});
}
