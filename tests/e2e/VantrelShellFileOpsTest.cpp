// Runs vantrel-shell's cp, mv, rm and watch on real folders.
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct ShellResult {
    int exitCode = -1;
    QByteArray err;
};

ShellResult shell(const QStringList& arguments)
{
    QProcess process;
    process.start(QDir(testenv::binDir()).filePath("vantrel-shell"), arguments);
    ShellResult run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.err = process.readAllStandardError();
    return run;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList names(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

TEST(VantrelShellFileOps, CopySkipsConflictsLoudlyMoveAndRemove)
{
    testenv::TempTree t;
    t.createFile("src/a.txt", "new a");
    t.createFile("src/b.txt", "b");
    t.createFile("src/sub/c.txt", "c");
    t.createFile("dest/a.txt", "old a");

    ShellResult r = shell({"cp", t("src/a.txt"), t("src/b.txt"), t("src/sub"), t("dest")});
    EXPECT_EQ(r.exitCode, 1);  // one conflict skipped
    EXPECT_TRUE(r.err.contains("already exists")) << r.err.constData();
    EXPECT_EQ(readAll(t("dest/a.txt")), "old a");
    EXPECT_EQ(names(t("dest")), (QStringList{"a.txt", "b.txt", "sub"}));
    EXPECT_EQ(readAll(t("dest/sub/c.txt")), "c");

    r = shell({"cp", t("src/b.txt"), t("fresh")});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();

    r = shell({"mv", t("src/sub"), t("moved")});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(names(t("src")), (QStringList{"a.txt", "b.txt"}));
    EXPECT_EQ(readAll(t("moved/sub/c.txt")), "c");

    r = shell({"rm", "--trash", t("src/b.txt")});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(QFile::exists(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                              + "/Trash/files/b.txt"));
    r = shell({"rm", t("moved"), t("not-there")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("not-there"));
    EXPECT_FALSE(QFile::exists(t("moved")));

    EXPECT_EQ(shell({"cp", t("src/a.txt")}).exitCode, 2);
    EXPECT_EQ(shell({"cp", t("src"), t("src/inside")}).exitCode, 1);
}

TEST(VantrelShellFileOps, WatchPrintsOneLinePerChange)
{
    testenv::TempTree t;
    QProcess watch;
    watch.start(QDir(testenv::binDir()).filePath("vantrel-shell"), {"watch", t.path()});
    ASSERT_TRUE(QTest::qWaitFor([&] {
        watch.waitForReadyRead(50);
        return watch.peek(1).size() > 0 || QByteArray(watch.readAllStandardError()).contains("watching");
    }, 10000));
    t.createFile("one.txt", "1");
    QFile::rename(t("one.txt"), t("two.txt"));
    QByteArray out;
    const bool got = QTest::qWaitFor([&] {
        watch.waitForReadyRead(50);
        out += watch.readAllStandardOutput();
        return out.count('\n') >= 2;
    }, 10000);
    watch.terminate();
    watch.waitForFinished(5000);
    ASSERT_TRUE(got) << out.constData();
    EXPECT_EQ(out, "neFileCreate\t" + t("one.txt").toUtf8() + "\nneFileRename\t" + t("one.txt").toUtf8() + "\t"
                       + t("two.txt").toUtf8() + "\n");
}
