/*
 * Tests moving, deleting, trashing, restoring and renaming through `runOp`, with
 * `ScriptedQuestions` giving the answers to conflicts, errors and confirmations. Each test checks
 * the result code and the `created` list, and compares whole trees with `treeOf`, which lists
 * folders with a trailing slash. Tests that need a second file system use `/dev/shm` and skip when
 * it is missing or shares the device. Trash tests work in the real home trash and remove by hand
 * the entries whose names are not UTF-8.
 */
#include "FileOperationTestSupport.h"

#include "platform/fileops/Trash.h"
#include "platform/posix/FileNameCodec.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using fotest::readAll;
using fotest::runOp;
using fotest::ScriptedQuestions;
using fotest::treeOf;

namespace {

// A folder on another file system than the test tree: /dev/shm is a tmpfs.
bool onOtherFileSystem(const QString& a, const QString& b)
{
    // If either stat fails, this returns false, so the callers skip their test rather than run it
    // on one device.
    struct stat sa, sb;
    return ::stat(a.toUtf8(), &sa) == 0 && ::stat(b.toUtf8(), &sb) == 0 && sa.st_dev != sb.st_dev;
}

// The per-user trash; tests list its `files` folder before and after to check that a restore
// leaves it as it was.
QString homeTrash() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash"; }

}  // namespace

TEST(FileOperationMove, SameVolumeRenamesAndReportsWhatWasMade)
{
    testenv::TempTree t;
    t.createFile("a/x", "x");
    t.createFile("a/sub/y", "y");
    t.createDir("dest");
    ScriptedQuestions q;
    const auto r = runOp(q, FileOperationKind::Move, {t("a")}, t("dest"));
    EXPECT_EQ(r.resultCode, 0);
    // Only the top object made is reported (`dest/a`), not the entries inside it.
    EXPECT_EQ(r.created, QStringList{t("dest/a")});
    EXPECT_EQ(treeOf(t.path()), (QStringList{"dest/", "dest/a/", "dest/a/sub/", "dest/a/sub/y", "dest/a/x"}));
}

TEST(FileOperationMove, AcrossFileSystemsCopiesThenDeletesAndKeepsSourceOnFailure)
{
    QTemporaryDir shm("/dev/shm/vantrel-move-XXXXXX");
    testenv::TempTree t;
    // A skip rather than a failure, because whether a second device exists depends on the machine.
    if (!shm.isValid() || !onOtherFileSystem(shm.path(), t.path()))
        GTEST_SKIP() << "no second file system: /dev/shm is missing or on the same device as the temp folder";

    t.createFile("good/a.txt", "A");
    t.createFile("good/sub/b.txt", "B");
    t.createFile("bad/ok.txt", "ok");
    // The copy of `bad` cannot be completed with a fifo in it, which is why `bad` keeps its
    // source.
    ASSERT_EQ(::mkfifo(t("bad/pipe").toUtf8(), 0600), 0);

    ScriptedQuestions q;
    // With Skip, the failure in `bad` does not stop the operation, so `good` is still moved.
    q.errorAnswer = ErrorAnswer::Skip;
    const auto r = runOp(q, FileOperationKind::Move, {t("good"), t("bad")}, shm.path());
    // The good folder moved whole; the bad one could not be copied whole, so
    // its source stays and its partial copy is gone.
    EXPECT_EQ(treeOf(shm.path()), (QStringList{"good/", "good/a.txt", "good/sub/", "good/sub/b.txt"}));
    EXPECT_EQ(readAll(shm.path() + "/good/sub/b.txt"), "B");
    EXPECT_EQ(treeOf(t.path()), (QStringList{"bad/", "bad/ok.txt", "bad/pipe"}));
    // The code is nonzero because an item was skipped, yet `created` still lists the folder that
    // did move.
    EXPECT_NE(r.resultCode, 0);
    EXPECT_EQ(r.created, QStringList{shm.path() + "/good"});

    // And back again onto the disk, over an existing folder with "replace": merged.
    t.createFile("good/old.txt", "old");
    ScriptedQuestions back;
    // Replace on a folder merges: the existing `old.txt` survives next to the moved entries.
    back.defaultConflict = ConflictAnswer::Replace;
    const auto r2 = runOp(back, FileOperationKind::Move, {shm.path() + "/good"}, t.path());
    EXPECT_EQ(r2.resultCode, 0);
    // An empty `/dev/shm` folder shows that the source was deleted once the copy was whole.
    EXPECT_EQ(treeOf(shm.path()), QStringList{});
    EXPECT_EQ(treeOf(t("good")), (QStringList{"a.txt", "old.txt", "sub/", "sub/b.txt"}));
}

TEST(FileOperationDelete, PermanentDeleteNeedsConfirmationAndRemovesTrees)
{
    testenv::TempTree t;
    t.createFile("d/sub/x", "x");
    // The link inside `d` points outside it; the delete must remove the link without following it
    // into `keep`.
    ASSERT_EQ(::symlink(t("keep").toUtf8(), t("d/sub/link-to-keep").toUtf8()), 0);
    t.createFile("keep/file", "k");

    ScriptedQuestions no;
    // A refused confirmation aborts before anything is touched, after exactly one question naming
    // the selected paths.
    no.confirmAnswer = false;
    auto r = runOp(no, FileOperationKind::Delete, {t("d")}, {});
    EXPECT_TRUE(r.aborted);
    ASSERT_EQ(no.confirms.size(), 1);
    EXPECT_EQ(no.confirms[0].paths, QStringList{t("d")});
    EXPECT_TRUE(QFileInfo::exists(t("d/sub/x")));

    ScriptedQuestions yes;
    r = runOp(yes, FileOperationKind::Delete, {t("d")}, {});
    EXPECT_EQ(r.resultCode, 0);
    // The link went, its target did not.
    EXPECT_EQ(treeOf(t.path()), (QStringList{"keep/", "keep/file"}));
}

TEST(FileOperationDelete, TrashRoundTripWithInfoFilesAndSameNames)
{
    testenv::TempTree t;
    const QByteArray dir = encodeFileName(t.path());
    // A blank and a byte that is no UTF-8: Path= must keep both, percent-encoded.
    const QByteArray name = "my file \xff.txt";
    // The engine takes QStrings, so the codec must carry the raw non-UTF-8 byte through the decode
    // and back.
    const QString first = decodeFileName(dir + "/" + name);
    t.createDir("other");
    ASSERT_TRUE(fotest::writeRaw(dir + "/" + name, "data"));
    ASSERT_TRUE(fotest::writeRaw(dir + "/other/" + name, "data"));
    const QStringList before = treeOf(homeTrash() + "/files");

    ScriptedQuestions q;
    FileOperationFlags flags;
    flags.toTrash = true;
    // Two sources with the same name in different folders force a name clash inside the trash.
    const auto r = runOp(q, FileOperationKind::Delete, {first, decodeFileName(dir + "/other/" + name)}, {}, flags);
    ASSERT_EQ(r.resultCode, 0) << (q.errors.isEmpty() ? QString() : q.errors[0].message).toStdString();
    // Trashing still asks for a confirmation, and the question is marked as going to the trash.
    EXPECT_TRUE(q.confirms.at(0).toTrash);
    EXPECT_EQ(treeOf(t.path()), QStringList{"other/"});

    const QByteArray trash = encodeFileName(homeTrash());
    // The second entry with the same name is stored with `.2` appended.
    const QByteArray e1 = trash + "/files/" + name, e2 = trash + "/files/" + name + ".2";
    EXPECT_EQ(fotest::readRaw(e1), "data");
    EXPECT_EQ(fotest::readRaw(e2), "data");
    const QByteArray info = fotest::readRaw(trash + "/info/" + name + ".trashinfo");
    // `toPercentEncoding("/")` encodes every byte outside the unreserved set except `/`, so the
    // blank becomes `%20` and the 0xFF byte becomes `%FF`.
    EXPECT_TRUE(info.startsWith("[Trash Info]\nPath=" + (dir + "/" + name).toPercentEncoding("/") + "\nDeletionDate="))
        << info.constData();
    EXPECT_TRUE(info.contains("%20") && info.contains("%FF"));

    // Restoring puts each back and removes its info file; a second restore
    // onto an occupied path refuses instead of replacing.
    EXPECT_EQ(restoreFromTrash(e1), 0);
    EXPECT_EQ(restoreFromTrash(e2), 0);
    EXPECT_EQ(fotest::readRaw(dir + "/" + name), "data");
    EXPECT_EQ(fotest::readRaw(dir + "/other/" + name), "data");
    // After both restores, the trash's `files` folder holds what it held before.
    EXPECT_EQ(treeOf(homeTrash() + "/files"), before);
    EXPECT_FALSE(fotest::existsRaw(trash + "/info/" + name + ".trashinfo"));

    QByteArray entry;
    // `moveToTrash` returns 0 or an errno value and writes the entry's path in the trash to
    // `entry`.
    ASSERT_EQ(moveToTrash(encodeFileName(first), &entry), 0);
    ASSERT_TRUE(fotest::writeRaw(dir + "/" + name, "new"));
    // With the original path taken, restore returns EEXIST, keeps the entry in the trash and
    // leaves the new file as it is.
    EXPECT_EQ(restoreFromTrash(entry), EEXIST);
    EXPECT_TRUE(fotest::existsRaw(entry));
    EXPECT_EQ(fotest::readRaw(dir + "/" + name), "new");
    // Names that are no UTF-8 are beyond QTemporaryDir's clean-up.
    for (const QByteArray& path : {dir + "/" + name, dir + "/other/" + name, entry})
        ::unlink(path.constData());
    ::unlink((trash + "/info/" + name + ".trashinfo").constData());
}

// Restoring is "mkdir -p" and a rename: folders named through a link are
// entered (the path said so when the object was trashed), missing ones are
// made, and nothing is ever replaced.
TEST(FileOperationDelete, RestoreEntersLinkedFoldersAndMakesMissingOnes)
{
    testenv::TempTree t;
    t.createFile("real/sub/f.txt", "f");
    // A relative link, so the path through `via` depends on `via` staying a link.
    ASSERT_EQ(::symlink("real", t("via").toUtf8()), 0);
    QByteArray entry;
    ASSERT_EQ(moveToTrash(encodeFileName(t("via/sub/f.txt")), &entry), 0);
    // The recorded path keeps the link as given; it is not resolved to `real`.
    EXPECT_EQ(readTrashInfo(entry).originalPath, t("via/sub/f.txt"));
    // With `real/sub` gone, the restore must recreate it through `via`.
    ASSERT_TRUE(QDir(t("real/sub")).removeRecursively());

    EXPECT_EQ(restoreFromTrash(entry), 0);
    // `via` is listed without a slash, so it is still a link and was entered, not replaced by a
    // folder.
    EXPECT_EQ(treeOf(t.path()), (QStringList{"real/", "real/sub/", "real/sub/f.txt", "via"}));
    EXPECT_EQ(readAll(t("real/sub/f.txt")), "f");
    EXPECT_FALSE(QFileInfo::exists(decodeFileName(trashInfoPathOf(entry))));
}

TEST(FileOperationDelete, OtherVolumeUsesItsOwnTrashFolder)
{
    QTemporaryDir shm("/dev/shm/vantrel-trash-XXXXXX");
    // The check is against the home data folder, since that is where the home trash lives.
    if (!shm.isValid() || !onOtherFileSystem(shm.path(), QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)))
        GTEST_SKIP() << "no second file system: /dev/shm is missing or on the home volume";
    QFile f(shm.path() + "/t.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QByteArray entry;
    ASSERT_EQ(moveToTrash(encodeFileName(shm.path() + "/t.txt"), &entry), 0);
    // `.Trash-<uid>` at `/dev/shm` assumes that `/dev/shm` is the top of its volume.
    const QByteArray expectedDir = "/dev/shm/.Trash-" + QByteArray::number(::getuid());
    EXPECT_TRUE(entry.startsWith(expectedDir + "/files/t")) << entry.constData();
    // On a volume trash the path is relative to the volume's top.
    const QByteArray infoName = entry.mid(entry.lastIndexOf('/') + 1) + ".trashinfo";
    const QByteArray info = readAll(decodeFileName(expectedDir + "/info/" + infoName));
    // `mid(9)` drops the 9 bytes of "/dev/shm/", which leaves the path relative to the volume's
    // top.
    EXPECT_TRUE(info.contains("\nPath=" + encodeFileName(shm.path()).mid(9) + "/t.txt\n")) << info.constData();
    EXPECT_EQ(restoreFromTrash(entry), 0);
    EXPECT_TRUE(QFileInfo::exists(shm.path() + "/t.txt"));
    // Leave the shared tmpfs as found (rmdir only takes empty folders).
    for (const QByteArray& d : {expectedDir + "/files", expectedDir + "/info", expectedDir})
        ::rmdir(d.constData());
}

TEST(FileOperationRename, RenamesAsksOnClashAndRefusesBadNames)
{
    testenv::TempTree t;
    t.createFile("a.txt", "a");
    t.createFile("b.txt", "b");
    ScriptedQuestions q;
    // Keep Both on the clash gives the renamed file the first free numbered name, `b (2).txt`.
    q.conflictAnswers = {ConflictAnswer::KeepBoth};
    auto r = runOp(q, FileOperationKind::Rename, {t("a.txt")}, "b.txt");
    EXPECT_EQ(r.resultCode, 0);
    EXPECT_EQ(q.conflicts.size(), 1);
    EXPECT_EQ(treeOf(t.path()), (QStringList{"b (2).txt", "b.txt"}));
    EXPECT_EQ(readAll(t("b.txt")), "b");

    // An empty name, "." and ".." each give exactly one error, and the file keeps its name.
    for (const QString& bad : {QString(), QStringLiteral(".."), QStringLiteral(".")}) {
        ScriptedQuestions q2;
        r = runOp(q2, FileOperationKind::Rename, {t("b.txt")}, bad);
        ASSERT_EQ(q2.errors.size(), 1) << bad.toStdString();
        EXPECT_EQ(q2.errors[0].message, "Cannot rename \"" + t("b.txt") + "\": \"" + bad + "\" is not a valid name.");
        EXPECT_EQ(readAll(t("b.txt")), "b");
    }
    // Case matters on Linux: "B.txt" is another name, not the same file.
    ScriptedQuestions q3;
    // No conflict is asked, because `b.txt` and `B.txt` are different names here.
    r = runOp(q3, FileOperationKind::Rename, {t("b.txt")}, "B.txt");
    EXPECT_EQ(r.resultCode, 0);
    EXPECT_TRUE(q3.conflicts.isEmpty());
    EXPECT_EQ(treeOf(t.path()), (QStringList{"B.txt", "b (2).txt"}));
}
