// Undo and redo at the engine: each operation's steps taken back and
// forward again, and the refusals that leave everything untouched.
#include "FileOperationTestSupport.h"

#include "platform/fileops/FileOperationJournal.h"
#include "platform/fileops/Trash.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>

using namespace platform;
using namespace fotest;

namespace {

void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(writeRaw(QFile::encodeName(path), data)) << qPrintable(path);
}

// A/one.txt, A/folder/inner.txt and an empty B, in a folder of the test's own.
struct Fixture {
    QTemporaryDir dir;
    QString a, b;
    Fixture()
    {
        a = dir.path() + "/A";
        b = dir.path() + "/B";
        writeFile(a + "/one.txt", "one");
        writeFile(a + "/folder/inner.txt", "inner");
        QDir().mkpath(b);
    }
    // Every object of the fixture, files with their content.
    QStringList state() const
    {
        QStringList out;
        for (const QString& rel : treeOf(dir.path()))
            out << rel + (rel.endsWith('/') ? QString() : "=" + QString::fromUtf8(readAll(dir.path() + "/" + rel)));
        return out;
    }
};

FileOperationResult takeBack(ScriptedQuestions& q, const QList<FileOperationStep>& steps)
{
    FileOperationRequest request;
    request.takeBack = steps;
    FileOperationEngine engine(q);
    return engine.run(request);
}

FileOperationResult created(const QStringList& paths)
{
    FileOperationResult result;
    const int handle = fileOperationJournal().listen(
        [&result](QWidget*, const FileOperationRecord& record) { result.done = record.steps; });
    fileOperationJournal().created(nullptr, QStringLiteral("New Folder"), paths);
    fileOperationJournal().unlisten(handle);
    return result;
}

struct Operation {
    const char* name;
    std::function<FileOperationResult(Fixture&)> run;
};

const Operation kOperations[] = {
    {"move", [](Fixture& f) {
         ScriptedQuestions q;
         return runOp(q, FileOperationKind::Move, {f.a + "/one.txt", f.a + "/folder"}, f.b);
     }},
    {"rename", [](Fixture& f) {
         ScriptedQuestions q;
         return runOp(q, FileOperationKind::Rename, {f.a + "/folder"}, "renamed");
     }},
    {"copy", [](Fixture& f) {
         ScriptedQuestions q;
         return runOp(q, FileOperationKind::Copy, {f.a + "/one.txt", f.a + "/folder"}, f.b);
     }},
    {"copy beside itself", [](Fixture& f) {
         ScriptedQuestions q;
         return runOp(q, FileOperationKind::Copy, {f.a + "/one.txt"}, f.a);
     }},
    {"trash", [](Fixture& f) {
         ScriptedQuestions q;
         FileOperationFlags flags;
         flags.toTrash = true;
         return runOp(q, FileOperationKind::Delete, {f.a + "/one.txt", f.a + "/folder"}, {}, flags);
     }},
    {"new folder", [](Fixture& f) {
         QDir().mkpath(f.b + "/New Folder");
         return created({f.b + "/New Folder"});
     }},
};

}  // namespace

// Undo brings back the state before the operation (what it made goes to
// the trash, what it trashed comes out with its info file gone), redo the
// state after it, and undo works again after a redo.
TEST(FileOperationUndo, UndoAndRedoRestoreTheStatesBeforeAndAfterEachOperation)
{
    for (const Operation& op : kOperations) {
        SCOPED_TRACE(op.name);
        Fixture f;
        const QStringList before = f.state();
        const FileOperationResult done = op.run(f);
        ASSERT_EQ(done.resultCode, 0);
        ASSERT_FALSE(done.done.isEmpty());
        const QStringList after = f.state();
        ASSERT_NE(after, before);

        ScriptedQuestions q;
        const FileOperationResult undone = takeBack(q, done.done);
        EXPECT_TRUE(q.errors.isEmpty()) << qPrintable(q.errors.value(0).message);
        ASSERT_EQ(undone.done.size(), done.done.size());
        EXPECT_EQ(f.state(), before);
        for (const FileOperationStep& step : undone.done) {
            if (step.kind == FileOperationStepKind::Trashed) {
                // Never deleted for good: in the trash, restorable.
                EXPECT_TRUE(existsRaw(QFile::encodeName(step.to))) << qPrintable(step.to);
                EXPECT_TRUE(existsRaw(QFile::encodeName(step.trashInfo))) << qPrintable(step.trashInfo);
            }
        }
        // Restored objects leave no info file behind.
        for (const FileOperationStep& step : done.done) {
            if (step.kind == FileOperationStepKind::Trashed) {
                EXPECT_FALSE(existsRaw(QFile::encodeName(step.trashInfo))) << qPrintable(step.trashInfo);
            }
        }

        const FileOperationResult redone = takeBack(q, undone.done);
        EXPECT_TRUE(q.errors.isEmpty()) << qPrintable(q.errors.value(0).message);
        ASSERT_EQ(redone.done.size(), done.done.size());
        EXPECT_EQ(f.state(), after);

        const FileOperationResult again = takeBack(q, redone.done);
        EXPECT_TRUE(q.errors.isEmpty()) << qPrintable(q.errors.value(0).message);
        EXPECT_EQ(again.done.size(), done.done.size());
        EXPECT_EQ(f.state(), before);
    }
}

namespace {

struct Change {
    const char* name;
    const char* operation;  // of kOperations
    // Changes the fixture after the operation; answers the path the
    // refusal must name.
    std::function<QString(Fixture&, const QList<FileOperationStep>&)> change;
    const char* why;  // in the refusal's message
};

QString second(const QList<FileOperationStep>& steps) { return steps.at(1).to; }

const Change kChanges[] = {
    {"moved file written to", "move",
     [](Fixture&, const QList<FileOperationStep>& steps) {
         const QString path = steps.at(0).to;
         QFile file(path);
         file.open(QIODevice::Append);
         file.write("more");
         return path;
     },
     "has changed"},
    {"moved file replaced by another with the same content", "move",
     [](Fixture&, const QList<FileOperationStep>& steps) {
         const QString path = steps.at(0).to;
         const QByteArray content = readAll(path);
         QFile::remove(path);
         writeFile(path, content);
         return path;
     },
     "has changed"},
    {"something new in a moved folder", "move",
     [](Fixture&, const QList<FileOperationStep>& steps) {
         writeFile(second(steps) + "/new.txt", "new");
         return second(steps);
     },
     "has changed"},
    {"a file deep in a moved folder edited", "move",
     [](Fixture&, const QList<FileOperationStep>& steps) {
         QFile file(second(steps) + "/inner.txt");
         file.open(QIODevice::WriteOnly | QIODevice::Truncate);
         file.write("INNER");
         return second(steps);
     },
     "has changed"},
    {"original place of a move taken", "move",
     [](Fixture& f, const QList<FileOperationStep>&) {
         QDir().mkpath(f.a + "/folder");
         return f.a + "/folder";
     },
     "is taken"},
    {"moved object gone", "move",
     [](Fixture&, const QList<FileOperationStep>& steps) {
         QFile::remove(steps.at(0).to);
         return steps.at(0).to;
     },
     "no longer there"},
    {"copy edited", "copy",
     [](Fixture&, const QList<FileOperationStep>& steps) {
         writeFile(second(steps) + "/inner.txt", "edited");
         return second(steps);
     },
     "has changed"},
    {"original place of a trashed object taken", "trash",
     [](Fixture& f, const QList<FileOperationStep>&) {
         writeFile(f.a + "/folder", "a file now");
         return f.a + "/folder";
     },
     "is taken"},
    {"renamed folder gone", "rename",
     [](Fixture&, const QList<FileOperationStep>& steps) {
         testenv::removeTree(steps.at(0).to);
         return steps.at(0).to;
     },
     "no longer there"},
    {"new folder filled", "new folder",
     [](Fixture&, const QList<FileOperationStep>& steps) {
         writeFile(steps.at(0).to + "/x", "x");
         return steps.at(0).to;
     },
     "has changed"},
};

}  // namespace

// Undo refuses when anything it would touch changed since the operation,
// names that object, and leaves everything - also the objects that did
// not change - as it was.
TEST(FileOperationUndo, RefusesChangedObjectsAndTouchesNothing)
{
    for (const Change& c : kChanges) {
        SCOPED_TRACE(c.name);
        Fixture f;
        const Operation* op = nullptr;
        for (const Operation& each : kOperations) {
            if (QByteArray(each.name) == c.operation)
                op = &each;
        }
        ASSERT_NE(op, nullptr);
        const FileOperationResult done = op->run(f);
        ASSERT_EQ(done.resultCode, 0);
        const QString named = c.change(f, done.done);
        const QStringList changed = f.state();
        QStringList trashed;
        for (const FileOperationStep& step : done.done)
            if (!step.trashInfo.isEmpty())
                trashed << step.to << step.trashInfo;

        ScriptedQuestions q;
        const FileOperationResult undone = takeBack(q, done.done);
        ASSERT_EQ(q.errors.size(), 1);
        EXPECT_EQ(q.errors.at(0).path, named);
        EXPECT_TRUE(q.errors.at(0).message.contains(c.why)) << qPrintable(q.errors.at(0).message);
        EXPECT_TRUE(q.errors.at(0).message.contains(named)) << qPrintable(q.errors.at(0).message);
        EXPECT_NE(undone.resultCode, 0);
        EXPECT_TRUE(undone.done.isEmpty());
        EXPECT_EQ(f.state(), changed);
        for (const QString& path : trashed)
            EXPECT_TRUE(existsRaw(QFile::encodeName(path))) << qPrintable(path);
    }
}

// Redo checks in the same way: an object that undo put back and that was
// edited afterwards is not moved again.
TEST(FileOperationUndo, RedoRefusesWhatChangedAfterTheUndo)
{
    Fixture f;
    ScriptedQuestions q;
    const FileOperationResult done = runOp(q, FileOperationKind::Move, {f.a + "/one.txt"}, f.b);
    const FileOperationResult undone = takeBack(q, done.done);
    ASSERT_EQ(undone.done.size(), 1);
    writeFile(f.a + "/one.txt", "edited after the undo");
    const QStringList changed = f.state();
    const FileOperationResult redone = takeBack(q, undone.done);
    ASSERT_EQ(q.errors.size(), 1);
    EXPECT_EQ(q.errors.at(0).path, f.a + "/one.txt");
    EXPECT_TRUE(redone.done.isEmpty());
    EXPECT_EQ(f.state(), changed);
}

// Many objects going back to one folder: its names are read once, and a
// name taken there meanwhile still stops the whole undo.
TEST(FileOperationUndo, ManyObjectsBackToOneFolderStillSeeATakenPlace)
{
    Fixture f;
    QStringList sources;
    for (int i = 0; i < 100; ++i) {
        sources << f.a + QStringLiteral("/many%1.txt").arg(i);
        writeFile(sources.last(), "x");
    }
    ScriptedQuestions q;
    const FileOperationResult done = runOp(q, FileOperationKind::Move, sources, f.b);
    ASSERT_EQ(done.done.size(), 100);
    writeFile(f.a + "/many77.txt", "someone else's");
    const QStringList changed = f.state();
    const FileOperationResult undone = takeBack(q, done.done);
    ASSERT_EQ(q.errors.size(), 1);
    EXPECT_EQ(q.errors.at(0).path, f.a + "/many77.txt");
    EXPECT_TRUE(undone.done.isEmpty());
    EXPECT_EQ(f.state(), changed);

    QFile::remove(f.a + "/many77.txt");
    const FileOperationResult retried = takeBack(q, done.done);
    EXPECT_EQ(retried.done.size(), 100);
    EXPECT_TRUE(QDir(f.b).isEmpty());
}

// A folder moved into one of the same name that was there (merged) is no
// object undo could carry back: taking it back would carry away what the
// folder held before. The other objects of the move are still undone.
TEST(FileOperationUndo, AMergedFolderIsNotTakenBack)
{
    Fixture f;
    writeFile(f.b + "/folder/theirs.txt", "theirs");
    ScriptedQuestions q;
    q.defaultConflict = ConflictAnswer::Replace;
    const FileOperationResult done = runOp(q, FileOperationKind::Move, {f.a + "/one.txt", f.a + "/folder"}, f.b);
    ASSERT_EQ(done.resultCode, 0);
    ASSERT_TRUE(existsRaw(QFile::encodeName(f.b + "/folder/inner.txt")));
    const FileOperationResult undone = takeBack(q, done.done);
    EXPECT_TRUE(q.errors.isEmpty());
    EXPECT_TRUE(existsRaw(QFile::encodeName(f.a + "/one.txt")));
    EXPECT_EQ(readAll(f.b + "/folder/theirs.txt"), "theirs");
    EXPECT_TRUE(existsRaw(QFile::encodeName(f.b + "/folder/inner.txt")));
    EXPECT_FALSE(existsRaw(QFile::encodeName(f.a + "/folder")));
}
