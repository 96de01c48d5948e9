// Runs the built vantrel-shell on folders that hold what file managers trip
// over, and checks its output and exit codes.
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct ShellRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// `slowVolumes`: folders the program is to take for network shares.
ShellRun vantrelShell(const QStringList& arguments, const QString& slowVolumes = {})
{
    QProcess process;
    if (!slowVolumes.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VANTREL_SLOW_VOLUMES"), slowVolumes);
        process.setProcessEnvironment(environment);
    }
    process.start(QDir(testenv::binDir()).filePath("vantrel-shell"), arguments);
    ShellRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QSet<QByteArray> lines(const QByteArray& out)
{
    QSet<QByteArray> set;
    for (const QByteArray& line : out.split('\n'))
        if (!line.isEmpty())
            set.insert(line);
    return set;
}

// A folder with a name that is no UTF-8, a symbolic-link loop, a FIFO, an
// unreadable sub-folder, a hidden file and a name with a tab and a backslash.
class HostileFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = QFile::encodeName(tree.path());
        // Long names put the escapes beyond the first eight characters,
        // which are checked as a block.
        for (const QByteArray& name : {QByteArray("bad\xff\xfe", 5), QByteArray("tab\there\\x"),
                                       QByteArray(".hidden"), QByteArray("plain.txt"),
                                       QByteArray("0123456789abcdef\xff"), QByteArray("long-plain-name\\and-more"),
                                       QByteArray("lettre-\xc3\xa0-l\xc3\xa9" "a.txt")}) {
            const int fd = ::open((dir + '/' + name).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, "0123456789", 10), 10);
            ::close(fd);
        }
        ASSERT_EQ(::symlink("loop", (dir + "/loop").constData()), 0);
        ASSERT_EQ(::mkfifo((dir + "/fifo").constData(), 0600), 0);
        ASSERT_EQ(::mkdir((dir + "/closed").constData(), 0), 0);
    }
    void TearDown() override { ::chmod((dir + "/closed").constData(), 0700); }

    testenv::TempTree tree;
    QByteArray dir;
};

}  // namespace

TEST_F(HostileFolder, ListsEveryObjectWithNamesEscaped)
{
    const ShellRun run = vantrelShell({"ls", "--all", tree.path()});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_EQ(lines(run.out), (QSet<QByteArray>{"bad\\xff\\xfe", "tab\\there\\\\x", ".hidden", "plain.txt", "loop",
                                               "fifo", "closed", "0123456789abcdef\\xff",
                                               "long-plain-name\\\\and-more", "lettre-\xc3\xa0-l\xc3\xa9" "a.txt"}));

    const ShellRun visible = vantrelShell({"ls", tree.path()});
    ASSERT_EQ(visible.exitCode, 0);
    EXPECT_FALSE(lines(visible.out).contains(".hidden"));
    EXPECT_EQ(lines(visible.out).size(), 9);
}

TEST_F(HostileFolder, DetailsGiveTheDefaultColumns)
{
    // The tool may wait for a server: on a share it gives the same details.
    for (const QString& slowVolumes : {QString(), tree.path()}) {
        SCOPED_TRACE(slowVolumes.isEmpty() ? "a local folder" : "a folder on a share");
        const ShellRun run = vantrelShell({"ls", "--details", tree.path()}, slowVolumes);
        ASSERT_EQ(run.exitCode, 0) << run.err.constData();
        bool sawPlain = false;
        for (const QByteArray& line : run.out.split('\n')) {
            if (line.isEmpty())
                continue;
            const QList<QByteArray> fields = line.split('\t');
            // Name, then size, type and date modified; a tab inside a name is escaped.
            EXPECT_EQ(fields.size(), 4) << line.constData();
            if (fields[0] == "plain.txt") {
                sawPlain = true;
                EXPECT_EQ(fields[1], "1 KB");
                EXPECT_EQ(fields[2], "Plain text document");
                EXPECT_FALSE(fields[3].isEmpty());
            }
            if (fields[0] == "closed") {
                EXPECT_EQ(fields[1], "");  // folders show no size
            }
        }
        EXPECT_TRUE(sawPlain);
    }
}

TEST(VantrelShell, ErrorsGoToStderrWithNonZeroExit)
{
    testenv::TempTree tree;
    const QString missing = tree("missing");
    const ShellRun run = vantrelShell({"ls", missing});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains("No such file or directory")) << run.err.constData();
    EXPECT_TRUE(run.err.contains(QFile::encodeName(missing)));

    EXPECT_NE(vantrelShell({"ls"}).exitCode, 0);
    EXPECT_NE(vantrelShell({"frobnicate"}).exitCode, 0);
    EXPECT_NE(vantrelShell({"thumb", tree.path(), tree("x.png"), "huge"}).exitCode, 0);
}

TEST(VantrelShell, ThumbWritesAPngOrSaysThereIsNone)
{
    testenv::TempTree tree;
    QImage photo(640, 480, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    ASSERT_TRUE(photo.save(tree("photo.jpg"), "JPEG"));
    const ShellRun run = vantrelShell({"thumb", tree("photo.jpg"), tree("out.png"), "128"});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    const QImage thumbnail(tree("out.png"));
    EXPECT_EQ(thumbnail.size(), QSize(128, 96));

    tree.createFile("notes.txt", "text");
    const ShellRun none = vantrelShell({"thumb", tree("notes.txt"), tree("none.png"), "128"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_TRUE(none.err.contains("no thumbnail for")) << none.err.constData();
    EXPECT_FALSE(QFile::exists(tree("none.png")));
}
