// The index of record folders under the workspace root: read through the
// folder lister, on a local volume and on one standing for a network share
// (VANTREL_SLOW_VOLUMES), and following what other programs do there.
#include "app/ProgramServices.h"
#include "app/records/RecordIndex.h"
#include "platform/changes/ChangeService.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

using namespace app;

namespace {

constexpr int kTimeoutMs = 10000;

class RecordIndexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(services.start(&error)) << error.toStdString();
        tree.createDir("Order 1234");
        tree.createDir("Estimate 1843");
        tree.createDir(".trash-like");
        tree.createFile("Readme 1234.txt", "not a record");
    }
    void TearDown() override
    {
        qunsetenv("VANTREL_SLOW_VOLUMES");
        services.stop();
    }
    static QStringList sorted(const RecordIndex& index)
    {
        QStringList names;
        for (const RecordName& name : index.names())
            names << name.name;
        names.sort();
        return names;
    }
    bool waitNames(const RecordIndex& index, const QStringList& expected)
    {
        return QTest::qWaitFor([&] { return index.listed() && sorted(index) == expected; }, kTimeoutMs);
    }

    ProgramServices services;
    testenv::TempTree tree;
};

}  // namespace

TEST_F(RecordIndexTest, FollowsRecordFoldersMadeRenamedAndRemoved)
{
    // On a share the change service polls the root (another machine's
    // changes); the stand-in for a share here is not polled, so there the
    // changes come as the program's own file work announces them.
    for (const bool slow : {false, true}) {
        SCOPED_TRACE(slow ? "slow volume" : "local volume");
        testenv::TempTree root;
        root.createDir("Order 1234");
        root.createDir("Estimate 1843");
        root.createDir(".hidden record");
        root.createFile("Readme 1234.txt", "not a record");
        if (slow)
            qputenv("VANTREL_SLOW_VOLUMES", root.path().toUtf8());
        RecordIndex index;
        index.setRoot(root.path());
        // A share is read on its volume's threads: nothing is known yet.
        EXPECT_EQ(index.listed(), !slow);
        ASSERT_TRUE(waitNames(index, {"Estimate 1843", "Order 1234"})) << sorted(index).join('|').toStdString();

        ASSERT_TRUE(QDir(root.path()).mkdir("Marlo (3241)"));
        ASSERT_TRUE(QDir(root.path()).rename("Order 1234", "Order 1234 (closed)"));
        ASSERT_TRUE(QDir(root.path()).rmdir("Estimate 1843"));
        root.createFile("Another 1234.txt");
        if (slow) {
            using namespace platform;
            announceChange(shcne::MKDIR, root("Marlo (3241)"));
            announceChange(shcne::RENAMEFOLDER, root("Order 1234"), root("Order 1234 (closed)"));
            announceChange(shcne::RMDIR, root("Estimate 1843"));
            announceChange(shcne::CREATE, root("Another 1234.txt"));
        }
        EXPECT_TRUE(waitNames(index, {"Marlo (3241)", "Order 1234 (closed)"})) << sorted(index).join('|').toStdString();
        EXPECT_EQ(index.match(u"1234", 5), QStringList{"Order 1234 (closed)"});
        EXPECT_FALSE(index.contains("Order 1234"));

        // A change the service cannot name one by one: the root is read again.
        ASSERT_TRUE(QDir(root.path()).mkdir("Store"));
        platform::announceChange(platform::shcne::UPDATEDIR, root.path());
        EXPECT_TRUE(waitNames(index, {"Marlo (3241)", "Order 1234 (closed)", "Store"}))
            << sorted(index).join('|').toStdString();
        qunsetenv("VANTREL_SLOW_VOLUMES");
    }
}

TEST_F(RecordIndexTest, ReadsTheLastChangeOfTheRecordsAskedFor)
{
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1700000000);
    const QByteArray order = QFile::encodeName(tree("Order 1234"));
    const struct timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, order.constData(), times, 0), 0);

    RecordIndex index;
    index.setRoot(tree.path());
    ASSERT_TRUE(waitNames(index, {"Estimate 1843", "Order 1234"}));
    EXPECT_FALSE(index.lastChange("Order 1234").isValid()) << "nothing is read before it is asked for";
    QSignalSpy read(&index, &RecordIndex::lastChangesRead);
    index.readLastChanges({"Order 1234", "Not a record"});
    ASSERT_TRUE(read.wait(kTimeoutMs));
    EXPECT_EQ(index.lastChange("Order 1234"), when);
    EXPECT_FALSE(index.lastChange("Estimate 1843").isValid());
    EXPECT_FALSE(index.lastChange("Not a record").isValid());
}
