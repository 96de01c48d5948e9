// Runs vantrel-shell's cp, mv, rm and watch on real folders.
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct ShellResult {
    int exitCode = -1;
    QByteArray err;
};

QString shellProgram() { return QDir(testenv::binDir()).filePath("vantrel-shell"); }

ShellResult finish(QProcess& process)
{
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

ShellResult shell(const QStringList& arguments)
{
    QProcess process;
    process.start(shellProgram(), arguments);
    return finish(process);
}

// The user a permission fault is tested as: root ignores file modes.
constexpr uid_t kNobody = 65534;

// vantrel-shell as uid and gid 65534, for an account whose home is `home`:
// HOME and the XDG folders point into it (whether they exist or not), and
// nothing else of the test's environment is passed on.
ShellResult shellAsNobody(const QString& home, const QStringList& arguments)
{
    QProcessEnvironment environment;
    environment.insert("PATH", "/usr/bin:/bin");
    environment.insert("HOME", home);
    environment.insert("XDG_DATA_HOME", home + "/.local/share");
    environment.insert("XDG_CONFIG_HOME", home + "/.config");
    environment.insert("XDG_CACHE_HOME", home + "/.cache");
    QProcess process;
    process.setProcessEnvironment(environment);
    const QString id = QString::number(kNobody);
    process.start(QStandardPaths::findExecutable("setpriv"),
                  QStringList{"--reuid=" + id, "--regid=" + id, "--clear-groups", shellProgram()} + arguments);
    return finish(process);
}

// vantrel-shell run in `directory`, with `environment` changed from the
// test's own.
ShellResult shellIn(const QString& directory, const QStringList& arguments,
                    const QList<QPair<QString, QString>>& environment = {})
{
    QProcess process;
    QProcessEnvironment changed = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : environment)
        changed.insert(name, value);
    process.setProcessEnvironment(changed);
    process.setWorkingDirectory(directory);
    process.start(shellProgram(), arguments);
    ShellResult run = finish(process);
    return run;
}

QByteArray standardOutput(const QStringList& arguments)
{
    QProcess process;
    process.start(shellProgram(), arguments);
    if (!process.waitForFinished(60000))
        process.kill();
    return process.readAllStandardOutput();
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

// A name on the command line is one file: '*' and '?' are legal in names
// and the shell has already expanded any mask. Matched as a mask, each of
// these would take the other files with it.
TEST(VantrelShellFileOps, NamesWithMaskCharactersAreOneFile)
{
    const struct {
        QStringList command;
        QStringList files;  // made in src/, each holding its own name
        QString named;      // the source named on the command line
        QStringList srcAfter, destAfter;
    } cases[] = {
        {{"rm"}, {"x*.txt", "xa.txt", "xb.txt"}, "x*.txt", {"xa.txt", "xb.txt"}, {}},
        {{"rm", "--trash"}, {"x*.txt", "xa.txt", "xb.txt"}, "x*.txt", {"xa.txt", "xb.txt"}, {}},
        {{"rm"}, {"*", "a", ".b"}, "*", {".b", "a"}, {}},
        {{"mv"}, {"y?.txt", "y1.txt"}, "y?.txt", {"y1.txt"}, {"y?.txt"}},
        {{"cp"}, {"y?.txt", "y1.txt"}, "y?.txt", {"y1.txt", "y?.txt"}, {"y?.txt"}},
        {{"cp"}, {"*", "a"}, "*", {"*", "a"}, {"*"}},
    };
    const QString trashFiles = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                               + "/Trash/files";
    for (const auto& c : cases) {
        const QString what = c.command.join(' ') + " " + c.named;
        testenv::TempTree t;
        for (const QString& name : c.files)
            t.createFile("src/" + name, name.toUtf8());
        t.createDir("dest");
        const QStringList trashedBefore = names(trashFiles);
        QStringList arguments = c.command;
        arguments << t("src/" + c.named);
        if (c.command.first() == "mv" || c.command.first() == "cp")
            arguments << t("dest");

        const ShellResult r = shell(arguments);
        EXPECT_EQ(r.exitCode, 0) << qPrintable(what) << ": " << r.err.constData();
        EXPECT_EQ(names(t("src")), c.srcAfter) << qPrintable(what);
        EXPECT_EQ(names(t("dest")), c.destAfter) << qPrintable(what);
        for (const QString& name : c.destAfter)
            EXPECT_EQ(readAll(t("dest/" + name)), name.toUtf8()) << qPrintable(what);
        if (c.command.contains("--trash")) {
            const QStringList trashedAfter = names(trashFiles);
            const QSet<QString> added = QSet<QString>(trashedAfter.cbegin(), trashedAfter.cend())
                                        - QSet<QString>(trashedBefore.cbegin(), trashedBefore.cend());
            EXPECT_EQ(added.size(), 1) << qPrintable(what);
            for (const QString& entry : added)
                EXPECT_EQ(readAll(trashFiles + "/" + entry), c.named.toUtf8()) << qPrintable(what);
        }
    }
}

// A new account has no ~/.local/share yet. The home trash is made when it
// is first needed, on the volume of the nearest folder that exists, so a
// file in the home folder goes there - not to a .Trash-UID at the top of
// the volume, which a normal user may not make ("Permission denied").
TEST(VantrelShellFileOps, TrashOfANewAccountIsMadeInItsHome)
{
    if (QStandardPaths::findExecutable("setpriv").isEmpty() || ::geteuid() != 0)
        GTEST_SKIP() << "needs root and setpriv to act as another user";
    QTemporaryDir root(QDir::tempPath() + "/vantrel-new-account-XXXXXX");
    ASSERT_TRUE(root.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
    const QString home = root.path() + "/home";
    ASSERT_TRUE(QDir().mkdir(home));
    QFile file(home + "/letter.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("dear");
    file.close();
    for (const QString& path : {home, home + "/letter.txt"})
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), kNobody, kNobody), 0);

    const ShellResult r = shellAsNobody(home, {"rm", "--trash", home + "/letter.txt"});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_FALSE(QFile::exists(home + "/letter.txt"));
    const QString trash = home + "/.local/share/Trash";
    EXPECT_EQ(readAll(trash + "/files/letter.txt"), "dear");
    EXPECT_TRUE(readAll(trash + "/info/letter.txt.trashinfo").contains("\nPath=" + QFile::encodeName(home) + "/letter.txt\n"));
    // Made by the user, private as the XDG rules ask.
    for (const QString& folder : {home + "/.local", home + "/.local/share", trash}) {
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0) << qPrintable(folder);
        EXPECT_EQ(st.st_uid, kNobody) << qPrintable(folder);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << qPrintable(folder);
    }
}

// A folder shown inside itself by a bind mount: "mv D/Documents
// D/view/2026" with D/view a bind mount of D/Documents would put the folder
// into itself. coreutils refuses; so does the tool, and nothing is lost.
TEST(VantrelShellFileOps, MoveIntoItselfThroughABindMountIsRefused)
{
    testenv::TempTree t;
    t.createFile("D/Documents/letter.txt", "letter");
    t.createFile("D/Documents/2025/report.txt", "report");
    t.createDir("D/view");
    const QByteArray view = QFile::encodeName(t("D/view"));
    if (::mount(QFile::encodeName(t("D/Documents")).constData(), view.constData(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "cannot bind mount here (" << std::strerror(errno) << "): needs root";
    const ShellResult r = shell({"mv", t("D/Documents"), t("D/view/2026")});
    ::umount2(view.constData(), MNT_DETACH);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("the destination folder is inside the source folder")) << r.err.constData();
    EXPECT_EQ(names(t("D/Documents")), (QStringList{"2025", "letter.txt"}));
    EXPECT_EQ(readAll(t("D/Documents/letter.txt")), "letter");
    EXPECT_EQ(readAll(t("D/Documents/2025/report.txt")), "report");
}

// What the command line says is what the tool does: "--" ends the options
// (a file may be named "--trash"), "trash:///" is the trash and no relative
// path, and a trash that cannot be used is told in the trash's own words.
TEST(VantrelShellFileOps, ArgumentsMeanWhatTheySay)
{
    testenv::TempTree t;
    t.createFile("--trash", "a file named like the option");
    t.createFile("--all", "another");
    ShellResult r = shellIn(t.path(), {"rm", "--", "--trash"});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(names(t.path()), QStringList{"--all"});
    r = shellIn(t.path(), {"cp", "--", "--all", "copies"});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(readAll(t("copies/--all")), "another");

    t.createFile("trashed-by-the-test.txt", "x");
    r = shell({"rm", "--trash", t("trashed-by-the-test.txt")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QByteArray listing = standardOutput({"ls", "trash:///"});
    EXPECT_TRUE(listing.split('\n').contains("trashed-by-the-test.txt")) << listing.constData();

    // The home trash cannot be made: its data folder is a file.
    t.createFile("not-a-folder", "");
    t.createFile("keep.txt", "kept");
    r = shellIn(t.path(), {"rm", "--trash", t("keep.txt")}, {{"XDG_DATA_HOME", t("not-a-folder")}});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("The trash folder \"" + QFile::encodeName(t("not-a-folder/Trash"))
                               + "\" cannot be made (Not a directory)."))
        << r.err.constData();
    EXPECT_EQ(readAll(t("keep.txt")), "kept");
}
