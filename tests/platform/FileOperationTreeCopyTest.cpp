// A new tree's files are copied several at a time across all its folders
// before the walk through the tree does the rest: the copy must still be
// the whole tree, each folder's mode and times set after its contents, and
// what fails in the parallel pass asked about once, by the walk.
#include "FileOperationTestSupport.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using fotest::AsNormalUser;
using fotest::readAll;
using fotest::runOp;
using fotest::ScriptedQuestions;
using fotest::treeOf;
using fotest::UserTree;

namespace {

struct stat lstatOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

void setTimes(const QString& path, qint64 seconds)
{
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}

// Files of varied sizes in several folders, some nested; their sizes
// together in `bytes`.
void writeFiles(const QString& root, const QStringList& folders, int perFolder, qint64* bytes)
{
    for (const QString& folder : folders) {
        QDir().mkpath(root + "/" + folder);
        for (int i = 0; i < perFolder; ++i) {
            const QByteArray data(1 + (i * 977 + int(folder.size()) * 131) % 9000, char('a' + i % 26));
            fotest::writeRaw(QFile::encodeName(root + "/" + folder + QStringLiteral("/f%1").arg(i)), data);
            *bytes += data.size();
        }
    }
}

}  // namespace

TEST(FileOperationTreeCopy, ATreeOfManyFoldersIsCopiedWholeAndWhatFailsIsAskedOnce)
{
    UserTree t;
    ASSERT_TRUE(t.isValid());
    qint64 bytes = 0;
    writeFiles(t("src"), {".", "d0", "d1", "d1/deep/deeper", "d2", "ro"}, 6, &bytes);
    QDir().mkpath(t("src/empty"));
    ASSERT_TRUE(fotest::writeRaw(QFile::encodeName(t("src/d2/locked.txt")), "secret"));
    bytes += 6;
    ASSERT_EQ(::symlink("../d0/f1", QFile::encodeName(t("src/d2/link")).constData()), 0);
    // Two links of one file in different folders: left to the walk, which
    // keeps them one file.
    ASSERT_TRUE(fotest::writeRaw(QFile::encodeName(t("src/d0/h1")), "linked"));
    ASSERT_EQ(::link(QFile::encodeName(t("src/d0/h1")).constData(), QFile::encodeName(t("src/ro/h2")).constData()),
              0);
    bytes += 2 * 6;
    fotest::giveToNormalUser(t.path());
    ::chmod(QFile::encodeName(t("src/d2/locked.txt")).constData(), 0);
    ::chmod(QFile::encodeName(t("src/d1/f2")).constData(), 0640);
    // A read-only folder still receives its files; folders keep their times
    // although files were made in them.
    ::chmod(QFile::encodeName(t("src/ro")).constData(), 0555);
    for (const char* folder : {"src/ro", "src/d1/deep", "src/d1/deep/deeper", "src/empty"})
        setTimes(t(QString::fromLatin1(folder)), 1400000000);

    ScriptedQuestions q;
    q.errorAnswer = ErrorAnswer::Skip;
    FileOperationResult r;
    {
        AsNormalUser user;
        ASSERT_TRUE(AsNormalUser::inEffect());
        r = runOp(q, FileOperationKind::Copy, {t("src")}, t("out"));
    }
    ASSERT_EQ(q.errors.size(), 1);
    EXPECT_TRUE(q.errors[0].message.contains(t("src/d2/locked.txt"))) << q.errors[0].message.toStdString();
    EXPECT_TRUE(q.conflicts.isEmpty());

    QStringList expected = treeOf(t("src"));
    expected.removeOne("d2/locked.txt");
    EXPECT_EQ(treeOf(t("out/src")), expected);
    for (const QString& entry : expected) {
        const QString from = t("src/" + entry), to = t("out/src/" + entry);
        const struct stat source = lstatOf(from), copy = lstatOf(to);
        EXPECT_EQ(copy.st_mode, source.st_mode) << entry.toStdString();
        if (S_ISREG(source.st_mode)) {
            EXPECT_EQ(readAll(to), readAll(from)) << entry.toStdString();
        }
        if (!S_ISLNK(source.st_mode)) {
            EXPECT_EQ(copy.st_mtim.tv_sec, source.st_mtim.tv_sec) << entry.toStdString();
        }
    }
    EXPECT_EQ(lstatOf(t("out/src/d0/h1")).st_ino, lstatOf(t("out/src/ro/h2")).st_ino);
    // Every object counted once, the skipped one included.
    EXPECT_EQ(q.last.bytesDone, bytes);
    EXPECT_EQ(q.last.itemsDone, q.last.itemsTotal);
    EXPECT_EQ(q.last.itemsDone, expected.size() + 2);  // the top folder and the skipped file
}

// The count reads each file's size once; the copy must not trust it. A
// file that grew, shrank or was emptied after it was counted is copied as
// it is when it is copied.
TEST(FileOperationTreeCopy, AFileThatChangedAfterItWasCountedIsCopiedAsItIsNow)
{
    testenv::TempTree t;
    qint64 bytes = 0;
    writeFiles(t("src"), {".", "a", "b"}, 8, &bytes);
    const QList<QPair<QString, QByteArray>> changes = {
        {"a/f1", QByteArray(300 * 1024 + 5, 'g')},  // grew beyond any small file's first read
        {"a/f2", "xyz"},                            // shrank
        {"b/f3", QByteArray()},                     // emptied
        {"f4", QByteArray(5000, 'h')},              // same size, other bytes
    };
    ScriptedQuestions q;
    bool changed = false;
    // The first report after the count, before anything is copied.
    q.onProgress = [&](const FileOperationProgress& p) {
        if (changed || p.itemsTotal == 0 || p.bytesDone != 0)
            return;
        changed = true;
        for (const auto& [path, data] : changes)
            fotest::writeRaw(QFile::encodeName(t("src/" + path)), data);
    };
    const auto r = runOp(q, FileOperationKind::Copy, {t("src")}, t("out"));
    ASSERT_TRUE(changed);
    EXPECT_EQ(r.resultCode, 0);
    EXPECT_TRUE(q.errors.isEmpty());
    EXPECT_EQ(treeOf(t("out/src")), treeOf(t("src")));
    for (const QString& entry : treeOf(t("src"))) {
        if (!entry.endsWith('/')) {
            EXPECT_EQ(readAll(t("out/src/" + entry)), readAll(t("src/" + entry))) << entry.toStdString();
        }
    }
}
