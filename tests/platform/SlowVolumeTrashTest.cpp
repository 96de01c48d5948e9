// The Trash and the trash folders of slow volumes (a folder named in
// VANTREL_SLOW_VOLUMES stands for a share): they are read on the volume's
// own threads, listed once read, described from what was read, and a read
// that does not come back holds up nothing else.
#include "TestEnvironment.h"

#include "platform/changes/ChangeService.h"
#include "platform/fileops/SlowVolumeTrash.h"
#include "platform/fileops/Trash.h"
#include "platform/folders/DesktopFolder.h"
#include "platform/namespace/DetailsColumns.h"
#include "platform/namespace/ItemPayload.h"
#include "platform/namespace/Namespace.h"
#include "platform/namespace/ShellFolder.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/posix/VolumeWorkers.h"
#include "platform/uiobjects/ShellUIObjects.h"
#include "VolumeDelivery.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using namespace std::chrono_literals;

namespace {

constexpr std::uint32_t kAll = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN;

// A folder that counts as a slow volume, with a trash folder of its own, and
// a registration that hears the Trash being updated.
class SlowTrash : public ::testing::Test {
protected:
    void SetUp() override
    {
        share = tree.createDir("share");
        trashDir = share + "/.Trash-" + QString::number(::getuid());
        qputenv("VANTREL_SLOW_VOLUMES", share.toUtf8());
        SlowVolumeTrash::instance().reset();
        // One read per volume unless a test asks for more: a read running
        // beside the test's own steps would make it depend on timing.
        SlowVolumeTrash::instance().setRereadInterval(3600 * 1000);
        // This machine's own slow mounts (the network tests make one) are
        // not the test's.
        SlowVolumeTrash::instance().setVolumeFilter(
            [root = tree.path()](const QString& volume) { return volume.startsWith(root); });
        removeHomeTrash();
        watch = ChangeService::instance().registerWatch(&context, QString(), false, shcne::UPDATEDIR,
                                                        [this](const ChangeReportPtr& report) {
                                                            if (itemKind(report->item1.get()) == ItemKind::Trash)
                                                                ++trashUpdates;
                                                        });
        ASSERT_NE(watch, 0u);
        IdListPtr trashItem = makeKindItem(ItemKind::Trash);
        ASSERT_EQ(createDesktopFolder()->bindToObject(trashItem.get(), folder), 0);
        details = queryInterface<ShellFolder2>(folder);
        ASSERT_TRUE(details);
    }
    void TearDown() override
    {
        ChangeService::instance().deregister(watch);
        SlowVolumeTrash::instance().setReadHook({});
        SlowVolumeTrash::instance().reset();
        qunsetenv("VANTREL_SLOW_VOLUMES");
        removeHomeTrash();
    }
    static void removeHomeTrash()
    {
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash").removeRecursively();
    }

    // An entry as another machine left it: the object under files/, its
    // info file (relative path, as on a volume) under info/.
    void trashOnShare(const QString& name, const QByteArray& data, bool folderEntry = false)
    {
        if (folderEntry)
            tree.createDir(trashDir.mid(tree.path().size() + 1) + "/files/" + name);
        else
            tree.createFile(trashDir.mid(tree.path().size() + 1) + "/files/" + name, data);
        tree.createFile(trashDir.mid(tree.path().size() + 1) + "/info/" + name + ".trashinfo",
                        "[Trash Info]\nPath=docs/" + name.toUtf8() + "\nDeletionDate=2025-06-01T09:30:00\n");
    }

    std::vector<IdListPtr> entries()
    {
        RefPtr<IdListEnumerator> list;
        EXPECT_EQ(folder->enumObjects(kAll, list), 0);
        std::vector<IdListPtr> items;
        while (list)
            if (IdListPtr item = list->next())
                items.push_back(std::move(item));
            else
                break;
        return items;
    }

    QStringList names()
    {
        QStringList out;
        for (const IdListPtr& item : entries()) {
            StrRet name;
            folder->displayNameOf(item.get(), SHGDN_INFOLDER, name);
            out << name.text;
        }
        out.sort();
        return out;
    }

    IdListPtr entryNamed(const QString& name)
    {
        for (IdListPtr& item : entries()) {
            StrRet text;
            folder->displayNameOf(item.get(), SHGDN_INFOLDER, text);
            if (text.text == name)
                return std::move(item);
        }
        return {};
    }

    // Runs the event loop until the Trash was updated `count` times.
    bool waitForUpdates(int count)
    {
        QElapsedTimer clock;
        clock.start();
        while (trashUpdates < count && clock.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            entries();  // what a refreshed view does; it starts the next read
        }
        return trashUpdates >= count;
    }

    testenv::TempTree tree;
    QString share, trashDir;
    QObject context;
    unsigned watch = 0;
    int trashUpdates = 0;
    RefPtr<ShellFolder> folder;
    RefPtr<ShellFolder2> details;
};

// Where a held read waits, as a call waits on a server that stopped.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    int entered = 0;

    void wait()
    {
        std::unique_lock guard(lock);
        ++entered;
        changed.notify_all();
        changed.wait(guard, [this] { return open; });
    }
    bool waitEntered()
    {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, 5s, [this] { return entered > 0; });
    }
    int enteredCount()
    {
        std::lock_guard guard(lock);
        return entered;
    }
    void release()
    {
        std::lock_guard guard(lock);
        open = true;
        changed.notify_all();
    }
};

}  // namespace

TEST_F(SlowTrash, EntriesOfASlowVolumeAreListedOnceReadAndDescribedFromTheRead)
{
    trashOnShare("plan.txt", "abc");
    trashOnShare("Old drawings", {}, true);

    // The first listing only starts the read: nothing of the share yet.
    EXPECT_TRUE(names().isEmpty());
    ASSERT_TRUE(waitForUpdates(1));
    EXPECT_EQ(names(), (QStringList{"Old drawings", "plan.txt"}));

    const IdListPtr plan = entryNamed("plan.txt");
    const IdListPtr drawings = entryNamed("Old drawings");
    ASSERT_TRUE(plan && drawings);
    // Details come from what the read saw: the file is gone behind the
    // program's back, and the size is still the one read.
    ASSERT_TRUE(QFile::remove(trashDir + "/files/plan.txt"));
    QVariant value;
    ASSERT_EQ(details->detailsEx(plan.get(), {displacedFormatId(), 2}, value), 0);
    EXPECT_EQ(value.toString(), share + "/docs");
    ASSERT_EQ(details->detailsEx(plan.get(), {displacedFormatId(), 3}, value), 0);
    EXPECT_EQ(value.toDateTime(), QDateTime(QDate(2025, 6, 1), QTime(9, 30)));
    ASSERT_EQ(details->detailsEx(plan.get(), sizeColumnId(), value), 0);
    EXPECT_EQ(value.toLongLong(), 3);
    ASSERT_EQ(details->detailsEx(drawings.get(), sizeColumnId(), value), 0);
    EXPECT_TRUE(value.isNull());
    EXPECT_EQ(dynamic_cast<ShellIconSource&>(*folder).iconKeyOf(drawings.get(), false), QStringLiteral("folder"));
    EXPECT_NE(folder->attributesOf(plan.get(), SFGAO_VALIDATE), 0u);

    RefPtr<RefCounted> object;
    ASSERT_EQ(dynamic_cast<ShellUIObjectSource&>(*folder).uiObjectOf(nullptr, {plan.get()}, IID_IQueryInfo, object), 0);
    QString tip;
    ASSERT_EQ(queryInterface<QueryInfo>(object)->infoTip(0, tip), 0);
    EXPECT_TRUE(tip.startsWith("Original location: " + share + "/docs\nDate deleted: ")) << tip.toStdString();

    // The next read finds the file gone and says so; a read that finds
    // nothing new says nothing.
    SlowVolumeTrash::instance().setRereadInterval(0);
    ASSERT_TRUE(waitForUpdates(2));
    EXPECT_EQ(names(), QStringList{"Old drawings"});
    entries();
    ASSERT_TRUE(allDeliveredFrom(share));
    EXPECT_EQ(trashUpdates, 2);
}

TEST_F(SlowTrash, AReadThatDoesNotReturnHoldsUpNothingElse)
{
    trashOnShare("plan.txt", "abc");
    auto gate = std::make_shared<Gate>();
    // Only the share's read is held: a real slow mount of this machine (the
    // network tests mount one) is read too and must not count.
    SlowVolumeTrash::instance().setReadHook([gate, share = share](const QString& volume) {
        if (volume == share)
            gate->wait();
    });
    EXPECT_TRUE(names().isEmpty());
    ASSERT_TRUE(gate->waitEntered());

    // With the share's read stuck, local trash work and listing go on at
    // once, and no second read is queued behind the stuck one, however
    // often the Trash is listed.
    SlowVolumeTrash::instance().setRereadInterval(0);
    const QString local = tree.createFile("local/notes.txt", "n");
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(moveToTrash(encodeFileName(local)), 0);
    EXPECT_EQ(names(), QStringList{"notes.txt"});
    EXPECT_EQ(names(), QStringList{"notes.txt"});
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_FALSE(QFile::exists(trashDir + "/files/notes.txt"));
    EXPECT_EQ(gate->enteredCount(), 1);

    gate->release();
    ASSERT_TRUE(waitForUpdates(1));
    EXPECT_EQ(names(), (QStringList{"notes.txt", "plan.txt"}));
}

TEST_F(SlowTrash, RestoreAndDeleteOfSlowEntriesRunOffTheCallersThread)
{
    trashOnShare("plan.txt", "abc");
    trashOnShare("draft.txt", "d");
    names();
    ASSERT_TRUE(waitForUpdates(1));
    const IdListPtr plan = entryNamed("plan.txt");
    const IdListPtr draft = entryNamed("draft.txt");
    ASSERT_TRUE(plan && draft);

    const auto invoke = [&](const ItemIdList* item, const char* verb) {
        RefPtr<RefCounted> object;
        EXPECT_EQ(dynamic_cast<ShellUIObjectSource&>(*folder).uiObjectOf(nullptr, {item}, IID_IContextMenu, object), 0);
        InvokeCommandInfo info;
        info.verb = QString::fromLatin1(verb);
        return queryInterface<ContextMenu>(object)->invokeCommand(info, nullptr);
    };
    // Every thread of the share is busy, as with a server that stopped:
    // the verbs still return, and what they leave to the volume waits.
    auto gate = std::make_shared<Gate>();
    for (int i = 0; i < VolumeWorkers::kThreadsPerVolume; ++i)
        VolumeWorkers::post(share, [gate] { gate->wait(); });
    ASSERT_EQ(invoke(plan.get(), "undelete"), 0);
    ASSERT_EQ(invoke(draft.get(), "delete"), 0);
    EXPECT_TRUE(QFile::exists(trashDir + "/files/plan.txt"));
    EXPECT_FALSE(QFile::exists(trashDir + "/files/draft.txt"));  // the engine's worker deleted it
    EXPECT_TRUE(QFile::exists(trashDir + "/info/draft.txt.trashinfo"));
    EXPECT_EQ(names(), (QStringList{"draft.txt", "plan.txt"}));

    gate->release();
    ASSERT_TRUE(waitForUpdates(3));  // each entry forgotten once its work is done
    EXPECT_TRUE(names().isEmpty());
    QFile restored(share + "/docs/plan.txt");
    ASSERT_TRUE(restored.open(QIODevice::ReadOnly));
    EXPECT_EQ(restored.readAll(), "abc");
    EXPECT_FALSE(QFile::exists(trashDir + "/info/plan.txt.trashinfo"));
    EXPECT_FALSE(QFile::exists(trashDir + "/info/draft.txt.trashinfo"));
}

TEST_F(SlowTrash, OnlyRealTrashFoldersOfTheVolumeAreRead)
{
    // Each share in turn, as the freedesktop rules have it: a shared .Trash
    // counts only when it is a real sticky folder, and no trash folder is
    // followed through a link (someone else could have put it there). Each
    // share also holds a real entry, so that its read is seen to end.
    const QString uid = QString::number(::getuid());
    const QString elsewhere = tree.createDir("elsewhere");
    tree.createFile("elsewhere/files/planted.txt", "x");
    const auto sticky = [&](const QString& s, const char* name) {
        QDir().mkpath(s + "/.Trash/" + uid + "/files/" + name);
        ::chmod(QFile::encodeName(s + "/.Trash").constData(), 01777);
    };
    const auto single = [&](const QString& s, const char* name) { QDir().mkpath(s + "/.Trash-" + uid + "/files/" + name); };
    const struct {
        const char* name;
        std::function<void(const QString& share)> make;
        QStringList listed;
    } table[] = {
        {"sticky .Trash", [&](const QString& s) { sticky(s, "kept"); single(s, "control"); }, {"control", "kept"}},
        {"plain .Trash", [&](const QString& s) {
             QDir().mkpath(s + "/.Trash/" + uid + "/files/kept");
             single(s, "control");
         }, {"control"}},
        {"linked .Trash-uid", [&](const QString& s) {
             sticky(s, "control");
             QFile::link(elsewhere, s + "/.Trash-" + uid);
         }, {"control"}},
        {"linked files", [&](const QString& s) {
             sticky(s, "control");
             QDir().mkpath(s + "/.Trash-" + uid);
             QFile::link(elsewhere + "/files", s + "/.Trash-" + uid + "/files");
         }, {"control"}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        const QString other = tree.createDir(QString::fromLatin1(row.name).replace(' ', '-'));
        row.make(other);
        qputenv("VANTREL_SLOW_VOLUMES", other.toUtf8());
        SlowVolumeTrash::instance().reset();
        SlowVolumeTrash::instance().setVolumeFilter(
            [root = tree.path()](const QString& volume) { return volume.startsWith(root); });
        names();
        ASSERT_TRUE(waitForUpdates(trashUpdates + 1));
        EXPECT_EQ(names(), row.listed);
    }
}
