// A move across volumes that cannot copy everything leaves the user the
// source and whatever the destination held before - never a partial copy
// under the final name, never neither. And a refused operation makes
// nothing at all.
#include "FileOperationTestSupport.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using fotest::AsNormalUser;
using fotest::readAll;
using fotest::ScriptedQuestions;
using fotest::treeOf;
using fotest::UserTree;

namespace {

bool onSameFileSystem(const QString& a, const QString& b)
{
    struct stat sa, sb;
    return ::stat(QFile::encodeName(a), &sa) == 0 && ::stat(QFile::encodeName(b), &sb) == 0 && sa.st_dev == sb.st_dev;
}

QString firstMessage(const ScriptedQuestions& q) { return q.errors.isEmpty() ? QString() : q.errors[0].message; }

}  // namespace

// The tree holds a read-only folder (copied read-only, so taking the copy
// back needs its write permission restored) and a FIFO (never copied).
TEST(FileOperationPartialMove, AFailedMoveAcrossVolumesLeavesNoPartialCopy)
{
    UserTree disk, shm("/dev/shm");
    if (!shm.isValid() || onSameFileSystem(disk.path(), shm.path()))
        GTEST_SKIP() << "no second file system: /dev/shm is missing or on the temp folder's device";
    QDir().mkpath(disk("tree/ro/sub"));
    for (const char* file : {"tree/a.txt", "tree/ro/f1", "tree/ro/sub/f2"})
        ASSERT_TRUE(fotest::writeRaw(QFile::encodeName(disk(file)), "data"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(disk("tree/pipe")).constData(), 0600), 0);
    fotest::giveToNormalUser(disk.path());
    ::chmod(QFile::encodeName(disk("tree/ro/sub")).constData(), 0555);
    ::chmod(QFile::encodeName(disk("tree/ro")).constData(), 0555);
    const QStringList before = treeOf(disk.path());

    ScriptedQuestions q;
    FileOperationResult r;
    {
        AsNormalUser user;
        r = fotest::runOp(q, FileOperationKind::Move, {disk("tree")}, shm.path());
    }
    EXPECT_EQ(treeOf(shm.path()), QStringList{});  // nothing under the final name, nothing hidden
    EXPECT_EQ(treeOf(disk.path()), before);
    ASSERT_EQ(q.errors.size(), 1) << firstMessage(q).toStdString();  // the FIFO; no failed clean-up
    EXPECT_TRUE(q.errors[0].message.contains("special file"));
    EXPECT_NE(r.resultCode, 0);
    EXPECT_TRUE(r.created.isEmpty());
}

// When the partial copy cannot be taken back - here another user put a
// folder of their own into the build while it was made - the objects that
// stay are named instead of being left silently.
TEST(FileOperationPartialMove, ACleanUpThatFailsIsReported)
{
    if (!fotest::runningAsRoot())
        GTEST_SKIP() << "needs root to play the other user";
    UserTree disk, shm("/dev/shm");
    if (!shm.isValid() || onSameFileSystem(disk.path(), shm.path()))
        GTEST_SKIP() << "no second file system: /dev/shm is missing or on the temp folder's device";
    QDir().mkpath(disk("tree"));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(fotest::writeRaw(QFile::encodeName(disk(QStringLiteral("tree/f%1").arg(i))), "data"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(disk("tree/pipe")).constData(), 0600), 0);
    fotest::giveToNormalUser(disk.path());

    ScriptedQuestions q;
    FileOperationEngine engine(q);
    engine.setProgressIntervalMs(0);
    QString blocker;
    q.onProgress = [&](const FileOperationProgress& p) {
        const QStringList builds = QDir(shm.path()).entryList({".vantrel-*.part"}, QDir::Dirs | QDir::Hidden);
        if (!blocker.isEmpty() || builds.isEmpty() || p.itemsDone == 0)
            return;
        // Root's own folder and file inside the normal user's build.
        ::setfsuid(0);
        ::setfsgid(0);
        blocker = shm.path() + "/" + builds[0] + "/blocker";
        QDir().mkpath(blocker);
        fotest::writeRaw(QFile::encodeName(blocker + "/file"), "root's");
        ::setfsgid(fotest::kNormalUser);
        ::setfsuid(fotest::kNormalUser);
    };
    FileOperationResult r;
    {
        AsNormalUser user;
        r = engine.run({FileOperationKind::Move, {disk("tree")}, shm.path(), {}});
    }
    ASSERT_FALSE(blocker.isEmpty());
    ASSERT_EQ(q.errors.size(), 2) << firstMessage(q).toStdString();
    EXPECT_TRUE(q.errors[0].message.contains("special file"));
    EXPECT_EQ(q.errors[1].message, "Cannot remove the partial copy \"" + blocker + "/file\": Permission denied.");
    EXPECT_TRUE(r.failed.contains(blocker + "/file"));
    EXPECT_EQ(treeOf(disk.path()), (QStringList{"tree/", "tree/f0", "tree/f1", "tree/f2", "tree/pipe"}));
}

// A move across volumes onto an existing object, with the user's Replace:
// when the copy cannot be whole, the existing object stays as it was and
// so does the source; when it can, the moved object replaces it.
TEST(FileOperationPartialMove, ReplacingMoveThatFailsKeepsTheOldObject)
{
    UserTree probe("/dev/shm"), probeDisk;
    if (!probe.isValid() || onSameFileSystem(probe.path(), probeDisk.path()))
        GTEST_SKIP() << "no second file system: /dev/shm is missing or on the temp folder's device";
    enum class Old { File, Link, Folder };
    enum class Fault { None, Fifo, UnreadableFile };
    struct Case {
        const char* what;
        bool sourceIsFolder;
        Old old;
        Fault fault;
    } cases[] = {
        {"folder with a FIFO over a file", true, Old::File, Fault::Fifo},
        {"folder with a FIFO over a link", true, Old::Link, Fault::Fifo},
        {"folder with an unreadable file over a file", true, Old::File, Fault::UnreadableFile},
        {"unreadable file over a folder", false, Old::Folder, Fault::UnreadableFile},
        {"whole folder over a file", true, Old::File, Fault::None},
        {"whole file over a folder", false, Old::Folder, Fault::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UserTree disk, shm("/dev/shm");
        // The source "x" on the disk, the existing "x" on the other volume.
        if (c.sourceIsFolder) {
            QDir().mkpath(disk("x/sub"));
            ASSERT_TRUE(fotest::writeRaw(QFile::encodeName(disk("x/ok.txt")), "new"));
            ASSERT_TRUE(fotest::writeRaw(QFile::encodeName(disk("x/sub/deep.txt")), "new"));
            if (c.fault == Fault::Fifo) {
                ASSERT_EQ(::mkfifo(QFile::encodeName(disk("x/pipe")).constData(), 0600), 0);
            }
            if (c.fault == Fault::UnreadableFile) {
                ASSERT_TRUE(fotest::writeRaw(QFile::encodeName(disk("x/secret")), "s"));
            }
        } else {
            ASSERT_TRUE(fotest::writeRaw(QFile::encodeName(disk("x")), "new"));
        }
        switch (c.old) {
        case Old::File:
            ASSERT_TRUE(fotest::writeRaw(QFile::encodeName(shm("x")), "old"));
            break;
        case Old::Link:
            ASSERT_EQ(::symlink("somewhere", QFile::encodeName(shm("x")).constData()), 0);
            break;
        case Old::Folder:
            QDir().mkpath(shm("x"));
            ASSERT_TRUE(fotest::writeRaw(QFile::encodeName(shm("x/old.txt")), "old"));
            break;
        }
        fotest::giveToNormalUser(disk.path());
        fotest::giveToNormalUser(shm.path());
        if (c.fault == Fault::UnreadableFile)
            ::chmod(QFile::encodeName(disk(c.sourceIsFolder ? "x/secret" : "x")).constData(), 0);
        const QStringList sourceBefore = treeOf(disk.path()), destBefore = treeOf(shm.path());

        ScriptedQuestions q;
        q.defaultConflict = ConflictAnswer::Replace;
        FileOperationResult r;
        {
            AsNormalUser user;
            r = fotest::runOp(q, FileOperationKind::Move, {disk("x")}, shm.path());
        }
        EXPECT_EQ(q.conflicts.size(), 1);
        if (c.fault == Fault::None) {
            EXPECT_EQ(r.resultCode, 0) << firstMessage(q).toStdString();
            EXPECT_EQ(treeOf(disk.path()), QStringList{});
            EXPECT_EQ(readAll(shm(c.sourceIsFolder ? "x/ok.txt" : "x")), "new");
            EXPECT_EQ(treeOf(shm.path()), c.sourceIsFolder ? (QStringList{"x/", "x/ok.txt", "x/sub/", "x/sub/deep.txt"})
                                                           : QStringList{"x"});
        } else {
            EXPECT_NE(r.resultCode, 0);
            EXPECT_EQ(treeOf(disk.path()), sourceBefore);
            EXPECT_EQ(treeOf(shm.path()), destBefore);
            if (c.old == Old::File) {
                EXPECT_EQ(readAll(shm("x")), "old");
            }
            if (c.old == Old::Link) {
                EXPECT_EQ(QFile::symLinkTarget(shm("x")), shm("somewhere"));
            }
            EXPECT_EQ(q.errors.size(), 1) << firstMessage(q).toStdString();
        }
    }
}

// A copy or a move into the source's own subfolder is refused before the
// destination folders are made.
TEST(FileOperationPartialMove, RefusedIntoItselfMakesNothing)
{
    struct Case {
        FileOperationKind kind;
        const char* destination;
        const char* word;
    } cases[] = {
        {FileOperationKind::Copy, "src/inner", "copy"},
        {FileOperationKind::Copy, "src/inner/deeper/deepest", "copy"},
        {FileOperationKind::Move, "src/inner", "move"},
        {FileOperationKind::Move, "src/inner/deeper", "move"},
        {FileOperationKind::Move, "src", "move"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination);
        testenv::TempTree t;
        t.createFile("src/a", "a");
        t.createFile("src/sub/b", "b");
        const QStringList before = treeOf(t.path());
        ScriptedQuestions q;
        const auto r = fotest::runOp(q, c.kind, {t("src")}, t(c.destination));
        ASSERT_EQ(q.errors.size(), 1);
        EXPECT_EQ(q.errors[0].message,
                  QStringLiteral("Cannot %1 \"%2\": the destination folder is inside the source folder.")
                      .arg(c.word, t("src")));
        EXPECT_NE(r.resultCode, 0);
        EXPECT_EQ(treeOf(t.path()), before);
    }
}
