// Whether a destination is the source, or lies inside it, is a question of
// identity (device and inode), not of path text: a bind mount shows one
// folder under two paths, and a move or copy through it must neither go
// into itself nor replace the source with its own "copy".
#include "FileOperationTestSupport.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

using namespace platform;
using fotest::BindMount;
using fotest::readAll;
using fotest::ScriptedQuestions;
using fotest::treeOf;

namespace {

const QStringList kDocuments{"a.txt", "sub/", "sub/b.txt"};

void makeDocuments(const testenv::TempTree& t, const QString& at)
{
    t.createFile(at + "/a.txt", "A");
    t.createFile(at + "/sub/b.txt", "B");
}

QString skipReason(int error)
{
    return QStringLiteral("cannot bind mount here (%1): needs root").arg(QString::fromLocal8Bit(std::strerror(error)));
}

}  // namespace

// Each row: a folder of the source (or the source itself) is shown at
// "view" by a bind mount; the destination lies below "view". Moved or
// copied there, the source would go into itself: refused, nothing made,
// nothing lost.
TEST(FileOperationIdentity, IntoItselfThroughABindMountIsRefused)
{
    const struct {
        FileOperationKind kind;
        const char* bound;  // shown at "view"
        const char* dest;
    } cases[] = {
        {FileOperationKind::Move, "Documents", "view/2026"},
        {FileOperationKind::Move, "Documents", "view"},
        {FileOperationKind::Move, "Documents/sub", "view/2026"},  // below the source: the view has other ancestors
        {FileOperationKind::Copy, "Documents", "view/2026"},
        {FileOperationKind::Copy, "Documents/sub", "view"},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.kind == FileOperationKind::Move ? "move" : "copy") + " into "
                                 + c.dest + " with " + c.bound + " at view";
        testenv::TempTree t;
        makeDocuments(t, "Documents");
        t.createDir("view");
        BindMount bind(t(c.bound), t("view"));
        if (bind.error())
            GTEST_SKIP() << skipReason(bind.error()).toStdString();

        ScriptedQuestions q;
        const auto r = fotest::runOp(q, c.kind, {t("Documents")}, t(c.dest));
        EXPECT_EQ(r.resultCode, EINVAL) << what;
        ASSERT_EQ(q.errors.size(), 1) << what;
        EXPECT_TRUE(q.errors[0].message.contains("the destination folder is inside the source folder"))
            << what << ": " << q.errors[0].message.toStdString();
        EXPECT_EQ(treeOf(t("Documents")), kDocuments) << what;
        EXPECT_EQ(readAll(t("Documents/sub/b.txt")), "B") << what;
    }
}

// The destination folder is the source's own folder under another path:
// the target is the source itself. A move leaves it where it is, whatever
// the conflict answer; a copy makes a duplicate beside it, as a copy into
// its own folder does. Never a merge or replace of an object with itself.
TEST(FileOperationIdentity, OntoItselfThroughABindMountLosesNothing)
{
    const struct {
        FileOperationKind kind;
        const char* source;
        QStringList after;  // of "x"
    } cases[] = {
        {FileOperationKind::Move, "x/Documents", {"Documents/", "Documents/a.txt", "Documents/sub/", "Documents/sub/b.txt", "f.txt"}},
        {FileOperationKind::Move, "x/f.txt", {"Documents/", "Documents/a.txt", "Documents/sub/", "Documents/sub/b.txt", "f.txt"}},
        {FileOperationKind::Copy, "x/Documents",
         {"Documents (2)/", "Documents (2)/a.txt", "Documents (2)/sub/", "Documents (2)/sub/b.txt", "Documents/",
          "Documents/a.txt", "Documents/sub/", "Documents/sub/b.txt", "f.txt"}},
        {FileOperationKind::Copy, "x/f.txt",
         {"Documents/", "Documents/a.txt", "Documents/sub/", "Documents/sub/b.txt", "f (2).txt", "f.txt"}},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.kind == FileOperationKind::Move ? "move " : "copy ") + c.source;
        testenv::TempTree t;
        makeDocuments(t, "x/Documents");
        t.createFile("x/f.txt", "F");
        t.createDir("view");
        BindMount bind(t("x"), t("view"));
        if (bind.error())
            GTEST_SKIP() << skipReason(bind.error()).toStdString();

        ScriptedQuestions q;
        q.defaultConflict = ConflictAnswer::Replace;
        const auto r = fotest::runOp(q, c.kind, {t(c.source)}, t("view"));
        EXPECT_EQ(r.resultCode, 0) << what << ": "
                                   << (q.errors.isEmpty() ? std::string() : q.errors[0].message.toStdString());
        EXPECT_TRUE(q.conflicts.isEmpty()) << what;
        EXPECT_EQ(treeOf(t("x")), c.after) << what;
        EXPECT_EQ(readAll(t("x/Documents/sub/b.txt")), "B") << what;
        EXPECT_EQ(readAll(t("x/f.txt")), "F") << what;
    }
}

// The object at the target is the source itself, shown inside the
// destination by a bind mount (another folder than the source's own).
// Nothing is replaced or merged with itself: the operation is refused and
// says so, and every file stays.
TEST(FileOperationIdentity, TheSourceShownInsideTheDestinationIsNotReplaced)
{
    for (const FileOperationKind kind : {FileOperationKind::Move, FileOperationKind::Copy}) {
        const std::string what = kind == FileOperationKind::Move ? "move" : "copy";
        testenv::TempTree t;
        makeDocuments(t, "src/Documents");
        t.createDir("dest/Documents");
        BindMount bind(t("src/Documents"), t("dest/Documents"));
        if (bind.error())
            GTEST_SKIP() << skipReason(bind.error()).toStdString();

        ScriptedQuestions q;
        q.defaultConflict = ConflictAnswer::Replace;
        const auto r = fotest::runOp(q, kind, {t("src/Documents")}, t("dest"));
        EXPECT_TRUE(q.conflicts.isEmpty()) << what;
        EXPECT_EQ(r.resultCode, EINVAL) << what;
        ASSERT_EQ(q.errors.size(), 1) << what;
        EXPECT_EQ(q.errors[0].message.toStdString(),
                  QStringLiteral("Cannot %1 \"%2\" onto itself: \"%3\" is the same object.")
                      .arg(QString::fromStdString(what), t("src/Documents"), t("dest/Documents"))
                      .toStdString());
        EXPECT_EQ(treeOf(t("src/Documents")), kDocuments) << what;
        EXPECT_EQ(readAll(t("src/Documents/a.txt")), "A") << what;
        EXPECT_EQ(readAll(t("src/Documents/sub/b.txt")), "B") << what;
    }
}
