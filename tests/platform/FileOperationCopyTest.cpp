/*
 * These tests run the copy operation on a temporary tree, either through runOp or through a
 * FileOperationEngine built directly. ScriptedQuestions answers the conflict and error questions
 * from prepared answers, records every question it was asked and keeps the last progress report.
 * Each test then compares the destination's listing from treeOf, file contents, modes, times and
 * the fields of the result. The cancel and pause tests build the engine themselves so they can set
 * its block size and progress interval. They then call cancel, pause or resume from the progress
 * callback or from the test's own thread.
 */
#include "FileOperationTestSupport.h"

#include "platform/posix/FileNameCodec.h"
#include "TestEnvironment.h"
#include "ThreadState.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <future>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using fotest::readAll;
using fotest::runOp;
using fotest::ScriptedQuestions;
using fotest::treeOf;

namespace {

// lstat does not follow links, so a symlink reports itself rather than its target. Its return
// value is ignored: on failure the zero-initialised stat is returned, and the mode and time checks
// then fail instead of reading garbage.
struct stat lstatOf(const QString& path)
{
    struct stat st {};
    ::lstat(encodeFileName(path).constData(), &st);
    return st;
}

}  // namespace

TEST(FileOperationCopy, CopiesTreeWithModesTimesAndLinksAndLeavesNoTemporaries)
{
    testenv::TempTree t;
    const QDateTime old = QDateTime::fromSecsSinceEpoch(1500000000);
    t.createFile("src/a.txt", "alpha", old);
    // The size is odd (3 MiB plus 7 bytes), so the file can never be a whole number of
    // power-of-two blocks.
    t.createFile("src/sub/b.bin", QByteArray(3 * 1024 * 1024 + 7, 'b'), old);
    ::chmod(t("src/sub/b.bin").toUtf8(), 0751);
    ASSERT_EQ(::symlink("../a.txt", t("src/sub/link").toUtf8()), 0);
    // A name that is no UTF-8 keeps its bytes.
    const QByteArray odd = encodeFileName(t("src")) + "/caf\xe9.txt";
    ASSERT_TRUE(fotest::writeRaw(odd, "latin1"));
    t.createDir("dest");

    ScriptedQuestions q;
    const auto r = runOp(q, FileOperationKind::Copy, {t("src")}, t("dest"));
    EXPECT_EQ(r.resultCode, 0);
    EXPECT_FALSE(r.aborted);
    EXPECT_TRUE(q.errors.isEmpty());
    // Only the top-level object made at the destination is listed in created, not the files inside
    // it.
    EXPECT_EQ(r.created, QStringList{t("dest/src")});

    // treeOf gives paths relative to its argument, with folders ending in "/". Each source entry
    // gets "src/" put in front, for example "sub/b.bin" becomes "src/sub/b.bin", and the folder
    // itself is added as "src/". The list is then sorted to match the destination's listing.
    QStringList expected = treeOf(t("src")).replaceInStrings(QRegularExpression("^"), "src/") << "src/";
    expected.sort();
    EXPECT_EQ(treeOf(t("dest")), expected);
    EXPECT_EQ(readAll(t("dest/src/a.txt")), "alpha");
    EXPECT_EQ(readAll(t("dest/src/sub/b.bin")), readAll(t("src/sub/b.bin")));
    EXPECT_EQ(fotest::readRaw(encodeFileName(t("dest/src")) + "/caf\xe9.txt"), "latin1");
    const struct stat big = lstatOf(t("dest/src/sub/b.bin"));
    // The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
    // bits.
    EXPECT_EQ(big.st_mode & 07777, 0751u);
    EXPECT_EQ(big.st_mtim.tv_sec, old.toSecsSinceEpoch());
    EXPECT_TRUE(S_ISLNK(lstatOf(t("dest/src/sub/link")).st_mode));
    EXPECT_EQ(QFile::symLinkTarget(t("dest/src/sub/link")), t("dest/src/a.txt"));
    // At the end both progress pairs must agree: every byte and every item counted in the totals
    // was reported as done.
    EXPECT_EQ(q.last.bytesDone, q.last.bytesTotal);
    EXPECT_EQ(q.last.itemsDone, q.last.itemsTotal);
    ::unlink(odd.constData());
    ::unlink((encodeFileName(t("dest/src")) + "/caf\xe9.txt").constData());
}

TEST(FileOperationCopy, ConflictAnswersDecideAndNothingIsReplacedWithoutConsent)
{
    // One row per conflict answer. It gives the expected content of dest/a.txt, the expected
    // listing of dest and the expected aborted flag. Skip and cancel both leave the result marked
    // aborted.
    struct Case {
        const char* name;
        ConflictAnswer answer;
        QByteArray expectedTarget;
        QStringList expectedTree;
        bool aborted;
    } cases[] = {
        {"replace", ConflictAnswer::Replace, "new", {"a.txt"}, false},
        {"skip", ConflictAnswer::Skip, "old", {"a.txt"}, true},
        {"keep both", ConflictAnswer::KeepBoth, "old", {"a (2).txt", "a.txt"}, false},
        {"cancel", ConflictAnswer::Cancel, "old", {"a.txt"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testenv::TempTree t;
        t.createFile("src/a.txt", "new");
        t.createFile("dest/a.txt", "old");
        ScriptedQuestions q;
        q.conflictAnswers = {c.answer};
        const auto r = runOp(q, FileOperationKind::Copy, {t("src/a.txt")}, t("dest"));
        ASSERT_EQ(q.conflicts.size(), 1);
        EXPECT_EQ(q.conflicts[0].target, t("dest/a.txt"));
        EXPECT_EQ(readAll(t("dest/a.txt")), c.expectedTarget);
        EXPECT_EQ(treeOf(t("dest")), c.expectedTree);
        EXPECT_EQ(r.aborted, c.aborted);
        // Keep both puts the new copy under " (2)" inserted before the extension, and the old file
        // stays as it was.
        if (c.answer == ConflictAnswer::KeepBoth) {
            EXPECT_EQ(readAll(t("dest/a (2).txt")), "new");
        }
    }
}

// A name the user chose for the new object: taken names are asked about
// again, and a name that is no single component never leads elsewhere.
TEST(FileOperationCopy, ARenameAnswerGivesTheNewObjectTheChosenName)
{
    testenv::TempTree t;
    t.createFile("src/a.txt", "new");
    t.createFile("dest/a.txt", "old");
    t.createFile("dest/b.txt", "old b");
    ScriptedQuestions q;
    // The first rename picks b.txt, which is already taken, so the question comes back with
    // dest/b.txt as its target. The second rename picks c.txt, which is free.
    q.conflictAnswers = {ConflictAnswer::Rename, ConflictAnswer::Rename};
    q.renamedNames = {"b.txt", "c.txt"};
    q.forAllFrom = 0;  // never "for all": each name is for one object
    auto r = runOp(q, FileOperationKind::Copy, {t("src/a.txt")}, t("dest"));
    ASSERT_EQ(q.conflicts.size(), 2);
    EXPECT_EQ(q.conflicts[1].target, t("dest/b.txt"));
    EXPECT_EQ(treeOf(t("dest")), (QStringList{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(readAll(t("dest/c.txt")), "new");
    EXPECT_EQ(readAll(t("dest/b.txt")), "old b");
    EXPECT_FALSE(r.aborted);
    EXPECT_EQ(r.created, QStringList{t("dest/c.txt")});

    // Each of these is refused: empty, "..", or a name with a slash. Move is used so that a wrong
    // rename would show up as a missing source. The source is listed as failed, and the whole
    // temporary tree, src/a.txt included, is left unchanged.
    for (const char* bad : {"", "..", "sub/x.txt", "../escaped.txt"}) {
        SCOPED_TRACE(bad);
        ScriptedQuestions refused;
        refused.conflictAnswers = {ConflictAnswer::Rename};
        refused.renamedNames = {QString::fromUtf8(bad)};
        r = runOp(refused, FileOperationKind::Move, {t("src/a.txt")}, t("dest"));
        EXPECT_TRUE(r.aborted);
        EXPECT_EQ(r.failed, QStringList{t("src/a.txt")});
        EXPECT_EQ(treeOf(t.path()), (QStringList{"dest/", "dest/a.txt", "dest/b.txt", "dest/c.txt", "src/",
                                                 "src/a.txt"}));
    }
}

TEST(FileOperationCopy, FolderOntoFolderReplaceMergesAndForAllAppliesToTheRest)
{
    testenv::TempTree t;
    t.createFile("src/f/x", "nx");
    t.createFile("src/f/y", "ny");
    t.createFile("dest/f/x", "ox");
    t.createFile("dest/f/y", "oy");
    t.createFile("dest/f/keep", "k");
    ScriptedQuestions q;
    // Replace on the folder merges it. The skip answer for x then stands for y without a further
    // question, so both old files and "keep" stay. As in the table above, a skip marks the result
    // aborted.
    q.conflictAnswers = {ConflictAnswer::Replace, ConflictAnswer::Skip};
    q.forAllFrom = 1;  // the second answer (skip) is for all files
    const auto r = runOp(q, FileOperationKind::Copy, {t("src/f")}, t("dest"));
    // Folder question (merge), then one file question whose answer stands for the rest.
    EXPECT_EQ(q.conflicts.size(), 2);
    EXPECT_EQ(treeOf(t("dest")), (QStringList{"f/", "f/keep", "f/x", "f/y"}));
    EXPECT_EQ(readAll(t("dest/f/x")), "ox");
    EXPECT_TRUE(r.aborted);
}

TEST(FileOperationCopy, RenameOnCollisionKeepsBothWithoutAsking)
{
    testenv::TempTree t;
    t.createFile("d/report.txt", "1");
    t.createFile("d/report (2).txt", "2");
    t.createFile("d/folder/inner", "i");
    ScriptedQuestions q;
    FileOperationFlags flags;
    // With this flag no question is asked. Numbering goes past names already taken: "report
    // (2).txt" exists, so the copy becomes "report (3).txt", while the folder simply gets " (2)".
    flags.renameOnCollision = true;
    // Copies into the same folder always become a second object beside the first.
    const auto r = runOp(q, FileOperationKind::Copy, {t("d/report.txt"), t("d/folder")}, t("d"), flags);
    EXPECT_EQ(r.resultCode, 0);
    EXPECT_TRUE(q.conflicts.isEmpty());
    EXPECT_EQ(treeOf(t("d")), (QStringList{"folder (2)/", "folder (2)/inner", "folder/", "folder/inner",
                                           "report (2).txt", "report (3).txt", "report.txt"}));
}

TEST(FileOperationCopy, RefusesAFolderIntoItselfAndSpecialFiles)
{
    testenv::TempTree t;
    t.createFile("src/a", "a");
    ASSERT_EQ(::mkfifo(t("src/pipe").toUtf8(), 0600), 0);
    ScriptedQuestions q;
    // The destination src/inner lies inside the source.
    auto r = runOp(q, FileOperationKind::Copy, {t("src")}, t("src/inner"));
    ASSERT_EQ(q.errors.size(), 1);
    EXPECT_EQ(q.errors[0].message, "Cannot copy \"" + t("src") + "\": the destination folder is inside the source folder.");
    // This refusal is offered without a retry, since retrying could not change the answer.
    EXPECT_FALSE(q.errors[0].canRetry);
    EXPECT_NE(r.resultCode, 0);
    EXPECT_EQ(treeOf(t("src")), (QStringList{"a", "pipe"}));  // refused before the destination was made

    // The FIFO is reported, never opened (opening would hang), and the rest is copied.
    ScriptedQuestions q2;
    t.createDir("out");
    r = runOp(q2, FileOperationKind::Copy, {t("src/a"), t("src/pipe")}, t("out"));
    ASSERT_EQ(q2.errors.size(), 1);
    EXPECT_EQ(q2.errors[0].message,
              "Cannot copy \"" + t("src/pipe") + "\": it is a special file (a pipe, socket or device).");
    EXPECT_EQ(treeOf(t("out")), QStringList{"a"});
    EXPECT_NE(r.resultCode, 0);
}

// A copy error names the whole path: in a tree, a last name alone ("notes")
// does not tell which of many it is.
TEST(FileOperationCopy, AnErrorNamesTheWholePath)
{
    // Root is needed because root ignores file modes; the copy must run as another user for mode 0
    // to deny the read.
    if (!fotest::runningAsRoot())
        GTEST_SKIP() << "needs root to play the other user";
    fotest::UserTree tree;
    QDir().mkpath(tree("src/2025/notes"));
    QDir().mkpath(tree("src/2026/notes"));
    ASSERT_TRUE(fotest::writeRaw(QFile::encodeName(tree("src/2025/notes/plan.txt")), "read"));
    ASSERT_TRUE(fotest::writeRaw(QFile::encodeName(tree("src/2026/notes/plan.txt")), "locked"));
    fotest::giveToNormalUser(tree.path());
    // Mode 0 makes this one plan.txt unreadable. The other plan.txt has the same last three path
    // components, so only the full path tells them apart.
    ASSERT_EQ(::chmod(QFile::encodeName(tree("src/2026/notes/plan.txt")).constData(), 0), 0);
    ScriptedQuestions q;
    FileOperationResult r;
    {
        fotest::AsNormalUser user;
        r = runOp(q, FileOperationKind::Copy, {tree("src")}, tree("dest"));
    }
    ASSERT_EQ(q.errors.size(), 1);
    EXPECT_EQ(q.errors[0].message, "Cannot copy \"" + tree("src/2026/notes/plan.txt") + "\": Permission denied.");
    EXPECT_EQ(r.failed, QStringList{tree("src/2026/notes/plan.txt")});
    // The failure of one file does not stop the rest of the tree from being copied.
    EXPECT_EQ(readAll(tree("dest/src/2025/notes/plan.txt")), "read");
}

TEST(FileOperationCopy, CancelInsideALargeFileLeavesNoPartialFile)
{
    testenv::TempTree t;
    t.createFile("src/big", QByteArray(16 * 1024 * 1024, 'z'));
    t.createFile("src/after", "x");
    t.createDir("dest");
    ScriptedQuestions q;
    FileOperationEngine engine(q);
    // With 256 KiB blocks and a zero interval, every block is reported. bytesDone first exceeds 1
    // MiB after the fifth block (1.25 MiB), which is well inside the 16 MiB file.
    engine.setBlockSize(256 * 1024);
    engine.setProgressIntervalMs(0);
    q.onProgress = [&](const FileOperationProgress& p) {
        if (p.bytesDone > 1024 * 1024)
            engine.cancel();
    };
    const auto r = engine.run({FileOperationKind::Copy, {t("src/big"), t("src/after")}, t("dest"), {}});
    EXPECT_TRUE(r.aborted);
    EXPECT_EQ(r.resultCode, ECANCELED);
    // Neither a partial "big" nor "after", which comes later, may remain.
    EXPECT_EQ(treeOf(t("dest")), QStringList{});
    EXPECT_LT(q.last.bytesDone, 16 * 1024 * 1024);

    // A folder being copied is built under a hidden name: cancelled, it
    // leaves nothing at all, not even its finished files.
    ScriptedQuestions q2;
    FileOperationEngine engine2(q2);
    engine2.setBlockSize(256 * 1024);
    engine2.setProgressIntervalMs(0);
    q2.onProgress = [&](const FileOperationProgress& p) {
        if (p.bytesDone > 1024 * 1024)
            engine2.cancel();
    };
    // "a-first" sorts before "after" and "big", so it finishes before the cancel, and the empty
    // dest2 shows that finished files are dropped too.
    t.createFile("src/a-first", "done before the big one");
    const auto r2 = engine2.run({FileOperationKind::Copy, {t("src")}, t("dest2"), {}});
    EXPECT_TRUE(r2.aborted);
    EXPECT_EQ(treeOf(t("dest2")), QStringList{});
}

// Pause holds a copy inside a file: nothing more is copied until Resume,
// which finishes it whole; a Cancel reaches a paused copy and leaves no
// partial file. Pause, resume and cancel come from another thread, as the
// window's buttons do.
TEST(FileOperationCopy, PauseHoldsTheCopyAndCancelReachesItWhilePaused)
{
    testenv::TempTree t;
    const QByteArray data(16 * 1024 * 1024, 'p');
    t.createFile("src/big", data);
    for (const bool cancelWhilePaused : {false, true}) {
        SCOPED_TRACE(cancelWhilePaused ? "cancel while paused" : "resume");
        const QString dest = t(cancelWhilePaused ? "cancelled" : "resumed");
        ScriptedQuestions q;
        FileOperationEngine engine(q);
        engine.setBlockSize(256 * 1024);
        engine.setProgressIntervalMs(0);
        std::atomic<int> reports{0};
        std::promise<int> paused;
        // Only the progress callback, which runs on the engine thread, touches this flag, so it
        // needs no atomic.
        bool pausedOnce = false;  // engine thread only
        q.onProgress = [&](const FileOperationProgress& p) {
            ++reports;
            // The pause is requested from inside the callback. The number of reports seen so far
            // is then handed to the test thread through the promise.
            if (!pausedOnce && p.bytesDone > 1024 * 1024) {
                pausedOnce = true;
                engine.pause();
                paused.set_value(reports.load());
            }
        };
        FileOperationResult r;
        // The worker stores its own thread id here so that waitParked can observe that thread from
        // outside.
        std::atomic<pid_t> engineThread{0};
        std::thread worker([&] {
            engineThread = testenv::currentThreadId();
            r = engine.run({FileOperationKind::Copy, {t("src/big")}, dest, {}});
        });
        // This blocks until the callback has paused the engine.
        const int reportsAtPause = paused.get_future().get();
        EXPECT_TRUE(engine.isPaused());
        // Parked where it would notice a cancel, the copy reports nothing
        // more; a broken pause copies on to the end instead.
        ASSERT_TRUE(testenv::waitParked(engineThread));
        // No report arrived after the pause; reports would keep coming if the copy went on.
        EXPECT_EQ(reports.load(), reportsAtPause);
        if (cancelWhilePaused)
            engine.cancel();
        else
            engine.resume();
        worker.join();
        if (cancelWhilePaused) {
            EXPECT_TRUE(r.aborted);
            EXPECT_EQ(r.resultCode, ECANCELED);
            EXPECT_EQ(treeOf(dest), QStringList{});
        } else {
            EXPECT_EQ(r.resultCode, 0);
            EXPECT_EQ(readAll(dest + "/big"), data);
        }
    }
}

TEST(FileOperationCopy, MissingSourceAsksAndRetryCanSucceed)
{
    testenv::TempTree t;
    t.createDir("dest");
    ScriptedQuestions q;
    // Skip answers the error question, so the run ends after one question with ENOENT as its
    // result code.
    q.errorAnswer = ErrorAnswer::Skip;
    auto r = runOp(q, FileOperationKind::Copy, {t("gone")}, t("dest"));
    ASSERT_EQ(q.errors.size(), 1);
    EXPECT_EQ(q.errors[0].error, ENOENT);
    EXPECT_EQ(r.resultCode, ENOENT);
    EXPECT_EQ(r.failed, QStringList{t("gone")});

    // A missing destination folder is made.
    t.createFile("one", "1");
    ScriptedQuestions q2;
    // Neither new nor new/deeper exists beforehand.
    r = runOp(q2, FileOperationKind::Copy, {t("one")}, t("new/deeper"));
    EXPECT_EQ(r.resultCode, 0);
    EXPECT_EQ(readAll(t("new/deeper/one")), "1");
}

TEST(FileOperationCopy, FoldersOfManySmallFilesCopyCompletelyAndCountEveryByte)
{
    testenv::TempTree t;
    qint64 total = 0;
    // The sizes are i*97 bytes, so f0 is empty and the total is 97*(0+…+59) = 171690 bytes.
    for (int i = 0; i < 60; ++i) {
        const QByteArray data(i * 97, char('a' + i % 26));
        total += data.size();
        t.createFile(QStringLiteral("src/f%1").arg(i), data);
    }
    ::chmod(t("src/f7").toUtf8(), 0604);
    t.createFile("dest/src/f3", "clash");  // the folder exists: every file goes one by one
    ScriptedQuestions q;
    q.defaultConflict = ConflictAnswer::Replace;
    auto r = runOp(q, FileOperationKind::Copy, {t("src")}, t("out"));
    EXPECT_EQ(r.resultCode, 0);
    EXPECT_EQ(treeOf(t("out/src")), treeOf(t("src")));
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(readAll(t(QStringLiteral("out/src/f%1").arg(i))), readAll(t(QStringLiteral("src/f%1").arg(i))));
    EXPECT_EQ(lstatOf(t("out/src/f7")).st_mode & 0777, 0604u);
    EXPECT_EQ(q.last.bytesDone, total);
    // The 60 files plus the folder itself make 61 items.
    EXPECT_EQ(q.last.itemsDone, 61);

    ScriptedQuestions merge;
    merge.defaultConflict = ConflictAnswer::Replace;
    r = runOp(merge, FileOperationKind::Copy, {t("src")}, t("dest"));
    EXPECT_EQ(r.resultCode, 0);
    EXPECT_EQ(merge.conflicts.size(), 2);  // the folder (merge), then f3
    EXPECT_EQ(treeOf(t("dest/src")), treeOf(t("src")));
    // The replaced f3 is counted in full, so the byte total matches the run to the empty
    // destination.
    EXPECT_EQ(merge.last.bytesDone, total);
}
