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
#include <sched.h>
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

// A hidden build is named after the machine and process that writes it,
// and held by its writer (an open file description lock) while it is
// written. A later copy or move into the folder removes the builds of this
// machine that nobody holds, and nothing else: the pid in the name decides
// nothing (another pid namespace numbers its processes anew, and numbers
// are reused).
TEST(FileOperationLinks, StaleBuildsNobodyHoldsAreRemovedByTheNextCopy)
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
        bool held;
        bool stale;
    } entries[] = {
        {".vantrel-" + machine + "-" + ended + "-1a.part", true, false, true},
        {".vantrel-" + machine + "-" + ended + "-2b.part", false, false, true},  // a file's named temporary
        {"merged/.vantrel-" + machine + "-" + ended + "-3c.part", true, false, true},
        // A writer whose pid means nothing here (another pid namespace) but who holds it.
        {".vantrel-" + machine + "-" + ended + "-4d.part", true, true, false},
        {".vantrel-" + machine + "-" + ended + "-4e.part", false, true, false},
        // A live pid that is not the writer's (reused): nobody holds it.
        {".vantrel-" + machine + "-1-5e.part", true, false, true},
        {".vantrel-000000000000-" + ended + "-6f.part", true, false, false},  // another machine's
        {".vantrel-" + machine + "-" + ended + "-7a.old", true, false, false},  // a replaced object: user data
        {".vantrel-1234abcd.part", true, false, false},                         // an older version's name
        {".vantrel-" + machine + "-x" + ended + "-8b.part", true, false, false},  // not a pid
    };
    std::vector<posix::Fd> holds;
    for (const Entry& e : entries) {
        const QString path = t("dest/" + QString::fromLatin1(e.name));
        if (e.folder) {
            t.createFile("dest/" + QString::fromLatin1(e.name) + "/ro/part", "partial");
            ::chmod(QFile::encodeName(path + "/ro").constData(), 0555);  // copied read-only: must still go
        } else {
            t.createFile("dest/" + QString::fromLatin1(e.name), "partial");
        }
        if (e.held) {
            holds.emplace_back(::open(QFile::encodeName(path).constData(), (e.folder ? O_RDONLY : O_WRONLY) | O_CLOEXEC));
            ASSERT_TRUE(holds.back());
            // As a writer holds its part: an open file description lock.
            struct flock lock {};
            lock.l_type = e.folder ? F_RDLCK : F_WRLCK;
            lock.l_whence = SEEK_SET;
            ASSERT_EQ(::fcntl(holds.back().get(), F_OFD_SETLK, &lock), 0);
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

    // Once its writer lets go, a held build is stale like any other.
    holds.clear();
    const auto again = runOp(q, FileOperationKind::Copy, {t("src/new.txt")}, t("dest"));
    EXPECT_EQ(again.resultCode, 0);
    EXPECT_FALSE(fotest::existsRaw(QFile::encodeName(t("dest/" + QString::fromLatin1(entries[3].name)))));
    EXPECT_FALSE(fotest::existsRaw(QFile::encodeName(t("dest/" + QString::fromLatin1(entries[4].name)))));
}

// The copy that meets a build is a process of another pid namespace (a
// container): the writer's pid in the build's name is one that, seen from
// here, no process has. Its copy goes on whole while this one clears the
// folder, and the build it left when it ended goes with the next copy.
TEST(FileOperationLinks, ALiveCopyInAnotherPidNamespaceKeepsItsBuild)
{
    testenv::TempTree t;
    constexpr int kFiles = 5;  // few and small: copied one by one, so a pause in progress pauses the copy
    for (int i = 0; i < kFiles; ++i)
        t.createFile(QStringLiteral("theirs/f%1.txt").arg(i), QByteArray("their file ") + QByteArray::number(i));
    t.createFile("ours.txt", "ours");
    t.createDir("dest");
    // A pid no process here has: the copier gets it inside its namespace.
    pid_t wanted = 2;
    while (wanted < 32768 && !(::kill(wanted, 0) != 0 && errno == ESRCH))
        ++wanted;
    ASSERT_LT(wanted, 32768);

    int toParent[2], toChild[2];
    ASSERT_EQ(::pipe2(toParent, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(toChild, O_CLOEXEC), 0);
    const pid_t outer = ::fork();
    ASSERT_GE(outer, 0);
    if (outer == 0) {
        // The namespace's first process; it uses pids up to the wanted one
        // and runs the copy as that one.
        if (::unshare(CLONE_NEWPID) != 0) {
            const char no = 'n';
            (void)!::write(toParent[1], &no, 1);
            ::_exit(3);
        }
        const auto exitCodeOf = [](pid_t child) {
            int status = 0;
            return ::waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : 4;
        };
        const pid_t init = ::fork();
        if (init != 0)
            ::_exit(init > 0 ? exitCodeOf(init) : 4);
        for (;;) {
            const pid_t child = ::fork();
            if (child < 0)
                ::_exit(5);
            if (child == 0) {
                if (::getpid() < wanted)
                    ::_exit(0);
                break;  // the copier
            }
            const int code = exitCodeOf(child);
            if (child >= wanted)
                ::_exit(code);
        }
        const char ready = 'y';
        (void)!::write(toParent[1], &ready, 1);
        ScriptedQuestions q;
        FileOperationEngine engine(q);
        engine.setProgressIntervalMs(0);
        bool paused = false;
        q.onProgress = [&](const FileOperationProgress& p) {
            if (paused || p.itemsDone < 1)
                return;
            paused = true;
            const char copying = 'c';
            (void)!::write(toParent[1], &copying, 1);
            char go;
            (void)!::read(toChild[0], &go, 1);
        };
        const auto r = engine.run({FileOperationKind::Copy, {t("theirs")}, t("dest"), {}});
        ::_exit(r.resultCode == 0 ? 0 : 6);
    }
    ::close(toParent[1]);
    ::close(toChild[0]);
    char said = 0;
    ASSERT_EQ(::read(toParent[0], &said, 1), 1);
    if (said != 'y') {
        ::waitpid(outer, nullptr, 0);
        GTEST_SKIP() << "no new pid namespace here (needs root)";
    }
    ASSERT_EQ(::read(toParent[0], &said, 1), 1);
    ASSERT_EQ(said, 'c');
    const QStringList during = QDir(t("dest")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    ASSERT_EQ(during.size(), 1);
    EXPECT_TRUE(during[0].contains(QStringLiteral("-%1-").arg(wanted))) << during[0].toStdString();

    ScriptedQuestions q;
    const auto ours = runOp(q, FileOperationKind::Copy, {t("ours.txt")}, t("dest"));
    EXPECT_EQ(ours.resultCode, 0);
    const char go = 'g';
    ASSERT_EQ(::write(toChild[1], &go, 1), 1);
    ::close(toChild[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(outer, &status, 0), outer);
    ::close(toParent[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    QStringList expected{"ours.txt", "theirs/"};
    for (int i = 0; i < kFiles; ++i)
        expected << QStringLiteral("theirs/f%1.txt").arg(i);
    EXPECT_EQ(treeOf(t("dest")), expected);
    for (int i = 0; i < kFiles; ++i)
        EXPECT_EQ(fotest::readAll(t(QStringLiteral("dest/theirs/f%1.txt").arg(i))),
                  QByteArray("their file ") + QByteArray::number(i));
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
