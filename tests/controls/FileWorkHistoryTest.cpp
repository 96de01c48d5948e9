// The window's undo history: what the file-work door did for its panels,
// taken back and forward, the menu texts, and what it leaves alone.
#include "controls/list/BackgroundContextMenu.h"
#include "controls/fileops/FileWorkHistory.h"
#include "controls/list/ShellList.h"
#include "platform/fileops/FileOperationRunner.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace controls;

namespace {

void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    file.write(data);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class FileWorkHistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The silent runner: the door without dialogs.
        m_previousRunner = platform::setFileOperationRunner(nullptr);
        a = dir.path() + "/A";
        b = dir.path() + "/B";
        QDir().mkpath(a);
        QDir().mkpath(b);
        for (const char* name : {"1.txt", "2.txt", "3.txt"})
            writeFile(a + "/" + name, name);
        history = new FileWorkHistory(&window);
        m_finished = std::make_unique<QSignalSpy>(history, &FileWorkHistory::finished);
        left = new QWidget(&window);
        right = new QWidget(&window);
    }
    void TearDown() override { platform::setFileOperationRunner(m_previousRunner); }

    platform::FileOperationResult run(QWidget* owner, platform::FileOperationKind kind, const QStringList& sources,
                                      const QString& destination)
    {
        platform::FileOperationRequest request;
        request.kind = kind;
        request.sources = sources;
        request.destination = destination;
        return platform::runFileOperation(owner, request);
    }
    // Runs one take-back to its end; whether all of it was taken back.
    bool waitFor(bool started)
    {
        if (!started)
            return false;
        if (m_finished->isEmpty() && !m_finished->wait(10000))
            return false;
        return m_finished->takeFirst().first().toBool();
    }
    bool undo() { return waitFor(history->undo()); }
    bool redo() { return waitFor(history->redo()); }
    QStringList namesIn(const QString& folder) const { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir dir;
    QString a, b;
    QWidget window;
    FileWorkHistory* history = nullptr;
    QWidget* left = nullptr;
    QWidget* right = nullptr;
    std::shared_ptr<platform::FileOperationRunner> m_previousRunner;
    std::unique_ptr<QSignalSpy> m_finished;
};

}  // namespace

// Work of any panel of the window goes into one history; undo and redo
// walk it in both directions, and their own work is never recorded as new.
TEST_F(FileWorkHistoryTest, OneHistoryForAllPanelsOfTheWindow)
{
    EXPECT_EQ(history->undoAction()->text(), "Undo");
    EXPECT_FALSE(history->undoAction()->isEnabled());
    EXPECT_EQ(history->redoAction()->text(), "Redo");

    run(left, platform::FileOperationKind::Move, {a + "/1.txt", a + "/2.txt", a + "/3.txt"}, b);
    run(right, platform::FileOperationKind::Rename, {b + "/1.txt"}, "one.txt");
    EXPECT_EQ(history->undoAction()->text(), "Undo Rename of 1 item");
    EXPECT_TRUE(history->undoAction()->isEnabled());
    EXPECT_FALSE(history->redoAction()->isEnabled());

    ASSERT_TRUE(undo());
    EXPECT_EQ(namesIn(b), QStringList({"1.txt", "2.txt", "3.txt"}));
    EXPECT_EQ(history->undoAction()->text(), "Undo Move of 3 items");
    EXPECT_EQ(history->redoAction()->text(), "Redo Rename of 1 item");
    ASSERT_TRUE(undo());
    EXPECT_EQ(namesIn(a), QStringList({"1.txt", "2.txt", "3.txt"}));
    EXPECT_TRUE(namesIn(b).isEmpty());
    EXPECT_FALSE(history->canUndo());
    EXPECT_EQ(history->redoAction()->text(), "Redo Move of 3 items");

    ASSERT_TRUE(redo());
    ASSERT_TRUE(redo());
    EXPECT_EQ(namesIn(b), QStringList({"2.txt", "3.txt", "one.txt"}));
    EXPECT_EQ(readFile(b + "/one.txt"), "1.txt");
    EXPECT_FALSE(history->canRedo());

    // New work clears what could be redone.
    ASSERT_TRUE(undo());
    EXPECT_TRUE(history->canRedo());
    run(left, platform::FileOperationKind::Copy, {b + "/2.txt"}, a);
    EXPECT_FALSE(history->canRedo());
    EXPECT_EQ(history->undoAction()->text(), "Undo Copy of 1 item");
}

// Another window's work, and work with no owner, stay out of this history.
TEST_F(FileWorkHistoryTest, WorkOfOtherWindowsIsNotRecorded)
{
    QWidget other;
    auto* otherPanel = new QWidget(&other);
    run(otherPanel, platform::FileOperationKind::Move, {a + "/1.txt"}, b);
    run(nullptr, platform::FileOperationKind::Move, {a + "/2.txt"}, b);
    EXPECT_FALSE(history->canUndo());
    EXPECT_EQ(FileWorkHistory::of(otherPanel), nullptr);
    EXPECT_EQ(FileWorkHistory::of(right), history);
}

// A refused undo keeps its entry, and the files stay as they are.
TEST_F(FileWorkHistoryTest, RefusedUndoKeepsTheEntry)
{
    run(left, platform::FileOperationKind::Move, {a + "/1.txt", a + "/2.txt"}, b);
    writeFile(b + "/2.txt", "changed meanwhile");
    EXPECT_FALSE(undo());
    EXPECT_EQ(history->undoAction()->text(), "Undo Move of 2 items");
    EXPECT_FALSE(history->canRedo());
    EXPECT_EQ(namesIn(b), QStringList({"1.txt", "2.txt"}));
    EXPECT_EQ(namesIn(a), QStringList({"3.txt"}));
}

// Ctrl+Z and Ctrl+Shift+Z anywhere in the window; the panel's background
// menu shows the same entries.
TEST_F(FileWorkHistoryTest, KeysAndBackgroundMenu)
{
    auto* list = new TZavShellList(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    list->setFocus();
    run(list, platform::FileOperationKind::Move, {a + "/1.txt"}, b);

    TZavBackgroundContextMenu* menu = list->BackgroundMenu();
    ASSERT_TRUE(menu->actions().contains(history->undoAction()));
    EXPECT_EQ(history->undoAction()->text(), "Undo Move of 1 item");

    QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(namesIn(a), QStringList({"1.txt", "2.txt", "3.txt"}));
    QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(namesIn(b), QStringList({"1.txt"}));
    menu->UpdateStates();
    EXPECT_EQ(menu->actions().count(history->undoAction()), 1);
}
