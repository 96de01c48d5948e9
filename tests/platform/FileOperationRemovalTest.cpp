// A removal goes on past what it cannot remove and names each object that
// stays: a permanent delete, and a move's removal of its source. The
// oracle is rm -r run by the same normal user on a twin of the same tree.
#include "FileOperationTestSupport.h"

#include "platform/posix/FileNameCodec.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using fotest::AsNormalUser;
using fotest::ScriptedQuestions;
using fotest::treeOf;
using fotest::UserTree;

namespace {

// Builds a tree below `root` from lines "path" (a file), "path/" (a
// folder) and "path/ 0555" (a folder with that mode, set once the tree is
// complete, so its contents can be made first).
void buildTree(const QString& root, const QStringList& lines)
{
    QList<QPair<QString, uint>> modes;
    for (const QString& line : lines) {
        const QStringList parts = line.split(QLatin1Char(' '));
        const QString path = root + "/" + parts[0];
        if (parts[0].endsWith(QLatin1Char('/'))) {
            QDir().mkpath(path);
            if (parts.size() > 1)
                modes.prepend({path, parts[1].toUInt(nullptr, 8)});
        } else {
            QDir().mkpath(QFileInfo(path).path());
            fotest::writeRaw(QFile::encodeName(path), "data");
        }
    }
    fotest::giveToNormalUser(root);
    for (const auto& [path, mode] : modes)  // deepest first
        ::chmod(QFile::encodeName(path).constData(), mode);
}

// The paths rm names in "rm: cannot remove 'PATH': ...", relative to `root`.
QSet<QString> namedByRm(const QByteArray& errors, const QString& root)
{
    QSet<QString> out;
    static const QRegularExpression line(QStringLiteral("cannot remove '([^']*)'"));
    for (auto it = line.globalMatch(QString::fromUtf8(errors)); it.hasNext();)
        out << QDir(root).relativeFilePath(it.next().captured(1));
    return out;
}

QSet<QString> relativeTo(const QStringList& paths, const QString& root)
{
    QSet<QString> out;
    for (const QString& path : paths)
        out << QDir(root).relativeFilePath(path);
    return out;
}

// The entries below `top` among buildTree's lines, as treeOf lists them.
QStringList linesBelow(const QStringList& lines, const QString& top)
{
    QSet<QString> out;
    for (const QString& line : lines) {
        const QString path = line.section(QLatin1Char(' '), 0, 0);
        if (!path.startsWith(top + "/") || path.size() == top.size() + 1)
            continue;
        const QString below = path.mid(top.size() + 1);
        out << below;
        // Folders made on the way to the entry.
        for (qsizetype slash = below.indexOf('/'); slash >= 0 && slash + 1 < below.size();
             slash = below.indexOf('/', slash + 1))
            out << below.left(slash + 1);
    }
    QStringList sorted(out.begin(), out.end());
    sorted.sort();
    return sorted;
}

bool onSameFileSystem(const QString& a, const QString& b)
{
    struct stat sa, sb;
    return ::stat(QFile::encodeName(a), &sa) == 0 && ::stat(QFile::encodeName(b), &sb) == 0 && sa.st_dev == sb.st_dev;
}

struct TreeCase {
    const char* what;
    QStringList lines;
    QString removed;  // the object deleted or moved, relative to the tree
};

const QList<TreeCase>& lockedTrees()
{
    static const QList<TreeCase> cases = {
        {"a read-only folder among siblings",
         {"top/a", "top/m/", "top/m/n", "top/locked/ 0555", "top/locked/x", "top/locked/y/", "top/locked/y/z",
          "top/zz"},
         "top"},
        {"an unreadable folder", {"top/a", "top/locked/ 0000", "top/locked/x", "top/b/c"}, "top"},
        {"thirty siblings around a locked folder, whatever the listing order",
         [] {
             QStringList lines;
             for (int i = 0; i < 30; ++i)
                 lines << QStringLiteral("top/s%1/f").arg(i, 2, 10, QLatin1Char('0'));
             lines << "top/m-locked/ 0555" << "top/m-locked/keep";
             return lines;
         }(),
         "top"},
        {"the object itself in a read-only folder", {"parent/ 0555", "parent/top/a", "parent/top/b/c"}, "parent/top"},
    };
    return cases;
}

}  // namespace

TEST(FileOperationRemoval, PermanentDeleteGoesOnPastALockedFolderAndNamesWhatStays)
{
    for (const TreeCase& c : lockedTrees()) {
        SCOPED_TRACE(c.what);
        UserTree ours, oracle;
        buildTree(ours.path(), c.lines);
        buildTree(oracle.path(), c.lines);

        ScriptedQuestions q;
        FileOperationResult r;
        {
            AsNormalUser user;
            ASSERT_TRUE(AsNormalUser::inEffect());
            r = fotest::runOp(q, FileOperationKind::Delete, {ours(c.removed)}, {});
        }
        QByteArray rmErrors;
        EXPECT_NE(fotest::runAsNormalUser("rm", {"-rf", oracle(c.removed)}, &rmErrors), 0);

        // The same objects stay as with rm, and the same ones are named.
        EXPECT_EQ(treeOf(ours.path()), treeOf(oracle.path()));
        const QSet<QString> named = namedByRm(rmErrors, oracle.path());
        EXPECT_FALSE(named.isEmpty()) << rmErrors.constData();
        EXPECT_EQ(relativeTo(r.failed, ours.path()), named);
        EXPECT_EQ(r.resultCode, EACCES);
        ASSERT_EQ(q.errors.size(), 1);  // one question for the object asked to delete
        for (const QString& path : named)
            EXPECT_TRUE(q.errors[0].message.contains("\"" + ours(path) + "\"")) << q.errors[0].message.toStdString();
    }
}

TEST(FileOperationRemoval, RetryRemovesWhatIsLeftOnceItCanBe)
{
    UserTree tree;
    buildTree(tree.path(), {"top/a", "top/locked/ 0555", "top/locked/x"});
    // The dialog's user opens the folder up before pressing Retry.
    struct Unlocking : ScriptedQuestions {
        QString folder;
        platform::ErrorAnswer askError(const platform::ErrorQuestion& question, bool* forAll) override
        {
            ::chmod(QFile::encodeName(folder).constData(), 0755);
            return ScriptedQuestions::askError(question, forAll);
        }
    } q;
    q.errorAnswer = ErrorAnswer::Retry;
    q.folder = tree("top/locked");
    FileOperationResult r;
    {
        AsNormalUser user;
        r = fotest::runOp(q, FileOperationKind::Delete, {tree("top")}, {});
    }
    EXPECT_EQ(r.resultCode, 0);
    ASSERT_EQ(q.errors.size(), 1);
    EXPECT_EQ(q.errors[0].path, tree("top/locked/x"));
    EXPECT_EQ(q.errors[0].message, "Cannot delete \"" + tree("top/locked/x") + "\": Permission denied.");
    EXPECT_EQ(treeOf(tree.path()), QStringList{});
}

// A move across volumes removes its source once the copy is whole; what
// of the source cannot be removed is named, and the copy stays complete.
TEST(FileOperationRemoval, MoveAcrossVolumesNamesWhatOfTheSourceStays)
{
    UserTree shm("/dev/shm");
    UserTree disk;
    if (!shm.isValid() || onSameFileSystem(shm.path(), disk.path()))
        GTEST_SKIP() << "no second file system: /dev/shm is missing or on the temp folder's device";
    for (const TreeCase& c : lockedTrees()) {
        SCOPED_TRACE(c.what);
        UserTree ours, oracle, into("/dev/shm");
        buildTree(ours.path(), c.lines);
        buildTree(oracle.path(), c.lines);
        if (c.lines.join(' ').contains("0000"))
            continue;  // an unreadable folder cannot be copied: nothing to remove after it

        ScriptedQuestions q;
        FileOperationResult r;
        {
            AsNormalUser user;
            r = fotest::runOp(q, FileOperationKind::Move, {ours(c.removed)}, into.path());
        }
        QByteArray rmErrors;
        fotest::runAsNormalUser("rm", {"-rf", oracle(c.removed)}, &rmErrors);
        // The copy is whole.
        EXPECT_EQ(treeOf(into(QFileInfo(c.removed).fileName())), linesBelow(c.lines, c.removed));
        EXPECT_EQ(treeOf(ours.path()), treeOf(oracle.path()));
        const QSet<QString> named = namedByRm(rmErrors, oracle.path());
        EXPECT_EQ(relativeTo(r.failed, ours.path()), named);
        ASSERT_EQ(q.errors.size(), 1);
        EXPECT_TRUE(q.errors[0].message.contains("after copying it")) << q.errors[0].message.toStdString();
        for (const QString& path : named)
            EXPECT_TRUE(q.errors[0].message.contains("\"" + ours(path) + "\"")) << q.errors[0].message.toStdString();
    }
}
