// What a copy keeps of a tree beyond the bytes (hard links as links, a
// symbolic link's own time; cp -a is the oracle), and the hidden builds a
// killed copy leaves, which a later copy into the same folder clears.
#include "FileOperationTestSupport.h"

#include "platform/fileops/FileOperationEngineIo_p.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;
using fotest::runOp;
using fotest::ScriptedQuestions;
using fotest::treeOf;

namespace {

void setTimes(const QString& path, qint64 seconds, long nanoseconds)
{
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}

QString linkText(const QString& path)
{
    char target[256] = {};
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), target, sizeof target - 1);
    return n > 0 ? QString::fromUtf8(target, n) : QString();
}

// One line per entry below `root`: its path, type, mode, size, own
// modification time (of a link too), link target, and the group of hard
// links it belongs to inside the tree (named by the group's first path).
std::string describe(const QString& root)
{
    QStringList paths = treeOf(root);
    QMap<QPair<dev_t, ino_t>, QString> firstOfInode;
    QStringList out;
    for (QString path : paths) {
        if (path.endsWith('/'))
            path.chop(1);
        struct stat st {};
        ::lstat(QFile::encodeName(root + "/" + path).constData(), &st);
        QString group = QStringLiteral("-");
        if (S_ISREG(st.st_mode) && st.st_nlink > 1) {
            const auto key = qMakePair(st.st_dev, st.st_ino);
            if (!firstOfInode.contains(key))
                firstOfInode.insert(key, path);
            group = firstOfInode.value(key);
        }
        const char type = S_ISDIR(st.st_mode) ? 'd' : S_ISLNK(st.st_mode) ? 'l' : 'f';
        out << QStringLiteral("%1 %2 %3 %4 %5.%6 ->%7 links:%8")
                   .arg(path, QString(QLatin1Char(type)), QString::number(S_ISLNK(st.st_mode) ? 0 : st.st_mode & 07777, 8),
                        QString::number(S_ISREG(st.st_mode) ? st.st_size : 0), QString::number(st.st_mtim.tv_sec),
                        QString::number(st.st_mtim.tv_nsec),
                        linkText(root + "/" + path), group);
    }
    return out.join(QLatin1Char('\n')).toStdString();
}

void link(const QString& from, const QString& to) { ASSERT_EQ(::link(QFile::encodeName(from), QFile::encodeName(to)), 0); }

// A pid that no process has: a child that has ended and been reaped.
pid_t endedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

}  // namespace

TEST(FileOperationLinks, HardLinksAndLinkTimesAreKeptAsCpDoes)
{
    testenv::TempTree t;
    t.createFile("outside.txt", "outside");
    t.createFile("src/a.txt", "shared by three names");
    t.createDir("src/sub");
    link(t("src/a.txt"), t("src/sub/a-link"));
    link(t("src/a.txt"), t("src/a-second"));
    link(t("outside.txt"), t("src/outside-link"));  // its other name is not copied
    for (int i = 0; i < 12; ++i)                     // a folder copied several files at a time
        t.createFile(QStringLiteral("src/many/f%1").arg(i, 2, 10, QLatin1Char('0')), QByteArray(100 + i, 'm'));
    link(t("src/many/f03"), t("src/many/f03-twin"));
    link(t("src/many/f07"), t("src/sub/f07-elsewhere"));  // across folders built at different times
    ASSERT_EQ(::symlink("a.txt", QFile::encodeName(t("src/sym")).constData()), 0);
    ASSERT_EQ(::symlink("sub", QFile::encodeName(t("src/dirsym")).constData()), 0);
    for (const QString& entry : treeOf(t("src")))
        setTimes(t("src/" + entry), 1400000000 + entry.size(), 123456789);
    setTimes(t("src"), 1300000000, 5);

    t.createDir("ours");
    t.createDir("theirs");
    ScriptedQuestions q;
    const auto r = runOp(q, FileOperationKind::Copy, {t("src")}, t("ours"));
    ASSERT_EQ(r.resultCode, 0) << (q.errors.isEmpty() ? QString() : q.errors[0].message).toStdString();
    ASSERT_EQ(fotest::runProgram({"cp", "-a", t("src"), t("theirs")}), 0);
    const std::string expected = describe(t("theirs"));
    EXPECT_NE(expected.find("src/sub/a-link f 644 21"), std::string::npos) << expected;
    EXPECT_EQ(describe(t("ours")), expected);
    EXPECT_EQ(q.last.bytesDone, q.last.bytesTotal);

    // A move to another volume is a copy too: the links stay links there.
    QTemporaryDir shm("/dev/shm/vantrel-links-XXXXXX");
    if (!shm.isValid())
        return;
    ScriptedQuestions moveQ;
    const auto moved = runOp(moveQ, FileOperationKind::Move, {t("ours/src")}, shm.path());
    ASSERT_EQ(moved.resultCode, 0) << (moveQ.errors.isEmpty() ? QString() : moveQ.errors[0].message).toStdString();
    EXPECT_EQ(describe(shm.path()), expected);
}

// A hidden build is named after the machine and process that writes it;
// a later copy or move into the folder removes the builds of processes of
// this machine that have ended, and nothing else.
TEST(FileOperationLinks, StaleBuildsOfEndedProcessesAreRemovedByTheNextCopy)
{
    testenv::TempTree t;
    t.createDir("dest/merged");
    t.createFile("src/new.txt", "new");
    t.createFile("src/merged/inner.txt", "inner");
    // The name this process gives a build: ".vantrel-<machine>-<pid>-<random>.part".
    const int destFd = ::open(QFile::encodeName(t("dest")).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const QByteArray sample = fileops::temporaryName(destFd);
    ::close(destFd);
    const QList<QByteArray> fields = sample.split('-');
    ASSERT_EQ(fields.size(), 4) << sample.constData();
    EXPECT_EQ(fields[2], QByteArray::number(::getpid()));
    const QByteArray machine = fields[1];
    const QByteArray ended = QByteArray::number(::endedProcess());

    struct Entry {
        QByteArray name;
        bool folder;
        bool stale;
    } entries[] = {
        {".vantrel-" + machine + "-" + ended + "-1a.part", true, true},
        {".vantrel-" + machine + "-" + ended + "-2b.part", false, true},  // a file's named temporary
        {"merged/.vantrel-" + machine + "-" + ended + "-3c.part", true, true},
        {".vantrel-" + machine + "-1-4d.part", true, false},  // a live process
        {".vantrel-" + machine + "-" + QByteArray::number(::getpid()) + "-5e.part", true, false},  // this one
        {".vantrel-000000000000-" + ended + "-6f.part", true, false},  // another machine's
        {".vantrel-" + machine + "-" + ended + "-7a.old", true, false},  // a replaced object: user data
        {".vantrel-1234abcd.part", true, false},                         // an older version's name
        {".vantrel-" + machine + "-x" + ended + "-8b.part", true, false},  // not a pid
    };
    for (const Entry& e : entries) {
        const QString path = t("dest/" + QString::fromLatin1(e.name));
        if (e.folder) {
            t.createFile("dest/" + QString::fromLatin1(e.name) + "/ro/part", "partial");
            ::chmod(QFile::encodeName(path + "/ro").constData(), 0555);  // copied read-only: must still go
        } else {
            t.createFile("dest/" + QString::fromLatin1(e.name), "partial");
        }
    }
    ScriptedQuestions q;
    q.defaultConflict = ConflictAnswer::Replace;  // "merged" is merged into
    const auto r = runOp(q, FileOperationKind::Copy, {t("src/new.txt"), t("src/merged")}, t("dest"));
    EXPECT_EQ(r.resultCode, 0);
    for (const Entry& e : entries)
        EXPECT_EQ(fotest::existsRaw(QFile::encodeName(t("dest/" + QString::fromLatin1(e.name)))), !e.stale)
            << e.name.constData();
    EXPECT_EQ(fotest::readAll(t("dest/new.txt")), "new");
    EXPECT_EQ(fotest::readAll(t("dest/merged/inner.txt")), "inner");
}

// While a folder is copied, its build is there under this process's name:
// a copy killed at that moment leaves exactly what the rule above removes.
TEST(FileOperationLinks, AFolderIsBuiltUnderTheWritersName)
{
    testenv::TempTree t;
    t.createFile("src/big", QByteArray(4 * 1024 * 1024, 'b'));
    t.createDir("dest");
    ScriptedQuestions q;
    FileOperationEngine engine(q);
    engine.setBlockSize(256 * 1024);
    engine.setProgressIntervalMs(0);
    QStringList seen;
    q.onProgress = [&](const FileOperationProgress& p) {
        if (p.bytesDone > 0 && seen.isEmpty())
            seen = QDir(t("dest")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    const auto r = engine.run({FileOperationKind::Copy, {t("src")}, t("dest"), {}});
    EXPECT_EQ(r.resultCode, 0);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen[0].startsWith(".vantrel-")) << seen[0].toStdString();
    EXPECT_TRUE(seen[0].contains(QStringLiteral("-%1-").arg(::getpid()))) << seen[0].toStdString();
    EXPECT_TRUE(seen[0].endsWith(".part")) << seen[0].toStdString();
    EXPECT_EQ(treeOf(t("dest")), (QStringList{"src/", "src/big"}));
}
