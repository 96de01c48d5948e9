// Add as a user meets it: the dialog titled "Select File to Add", the files
// copied into the folder the panel shows, and nothing replaced unasked.
#include "WorkspaceFixture.h"

#include "dialog/form/VtShellOpenSaveForm.h"
#include "dialog/combo/VtShellCombo.h"
#include "dialog/tree/VtShellTree.h"
#include "platform/fileops/FileOperationRunner.h"
#include "PostedDelivery.h"

#include <QLineEdit>
#include <QTimer>

#include <functional>
#include <memory>
#include <mutex>

using namespace app;
using namespace workspacetest;

namespace {

// Answers a conflict as told and records what was asked (on the worker).
class ConflictAnswers : public platform::FileOperationQuestions {
public:
    // Gives every conflict the one answer set at construction, so a test decides in advance
    // whether an existing name is skipped; each confirmation is accepted and each error question
    // cancels.
    explicit ConflictAnswers(platform::ConflictAnswer answer) : m_answer(answer) {}
    bool confirm(const platform::ConfirmQuestion&) override { return true; }
    // Runs on the worker thread while the test thread may call asked(), hence the lock; the target
    // is recorded so a test can check exactly which files raised a conflict.
    platform::ConflictAnswer askConflict(const platform::ConflictQuestion& question, bool*) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_asked << question.target;
        return m_answer;
    }
    platform::ErrorAnswer askError(const platform::ErrorQuestion&, bool*) override
    {
        return platform::ErrorAnswer::Cancel;
    }
    void progress(const platform::FileOperationProgress&) override {}
    // Returns a copy taken under the lock, so the caller can compare it without racing the worker.
    QStringList asked()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_asked;
    }

private:
    platform::ConflictAnswer m_answer;
    std::mutex m_lock;
    QStringList m_asked;
};

// The door's runner with scripted answers: Add goes through the door.
class ScriptedRunner : public platform::FileOperationRunner {
public:
    // Keeps only a reference: the questions object must outlive the runner, which the scope guard
    // in the conflict test arranges.
    explicit ScriptedRunner(platform::FileOperationQuestions& questions) : m_questions(questions) {}
    // The parent widget is ignored; the request goes to runFileOperationAndWait with the scripted
    // questions, so conflicts reach those answers instead of a user.
    platform::FileOperationResult run(QWidget*, const platform::FileOperationRequest& request) override
    {
        return platform::runFileOperationAndWait(m_questions, request);
    }

private:
    platform::FileOperationQuestions& m_questions;
};

class AddFilesTest : public WorkspaceTest {
protected:
    // Opens the workspace form and returns the frame shown in its first panel.
    TFDFrame& firstFrame()
    {
        TForm3& f = open();
        TFDFrame* frame = TForm3::FrameOf(f.Panels->value(0));
        EXPECT_TRUE(frame);
        return *frame;
    }
    // Runs Add; `act` works the form once it shows a folder, and may read it.
    void add(TFDFrame& frame, std::function<void(dialog::TVtShellOpenSaveForm&)> act)
    {
        // The form is worked from a zero-delay timer posted when it shows, so act runs once the
        // dialog's own event loop is running; act is captured by value, so the handler keeps its
        // own copy.
        frame.AddFileDialog->OnFormShow = [&frame, act](QObject*) {
            QTimer::singleShot(0, &frame, [&frame, act] {
                dialog::TVtShellOpenSaveForm* form = frame.AddFileDialog->Form();
                ASSERT_TRUE(form);
                // Waits up to five seconds for the list to report a folder, because act may read
                // it; a failed ASSERT above only leaves this timer callback.
                EXPECT_TRUE(QTest::qWaitFor([&] { return !form->ShellList()->FolderPath().isEmpty(); }, 5000));
                act(*form);
            });
        };
        frame.AddFiles();
    }
    // Accepts with the typed text; the check afterwards catches a form that refused the name and
    // stayed open.
    static void confirm(dialog::TVtShellOpenSaveForm& form, const QString& text)
    {
        form.FileNameEdit()->setText(text);
        form.done(QDialog::Accepted);
        EXPECT_FALSE(form.isVisible()) << "the form stays open for " << text.toStdString();
    }
};

}  // namespace

TEST_F(AddFilesTest, CopiesTheChosenFilesIntoTheFolderShown)
{
    // Three files outside the record, to be added from the dialog.
    tree.createFile("outside/one.txt", "1");
    tree.createFile("outside/two.txt", "2");
    tree.createFile("outside/three.txt", "3");
    TFDFrame& frame = firstFrame();
    enter(frame, "Drawings");
    // The panel shows a subfolder, so the checks below can tell the folder shown from the record
    // folder.
    ASSERT_EQ(frame.CurrentPath(), record("Order 1234/Drawings"));

    QString title;
    bool treeShown = false;
    add(frame, [&](dialog::TVtShellOpenSaveForm& form) {
        title = form.windowTitle();
        treeShown = form.TreeShown();
        // Points the dialog at the outside folder, then types the three names, each quoted and
        // separated by spaces, to pick them all at once.
        form.ShellCombo()->SelectedFolder().SetPath(tree("outside"));
        confirm(form, "\"one.txt\" \"two.txt\" \"three.txt\"");
    });
    EXPECT_EQ(title, QStringLiteral("Select File to Add"));
    EXPECT_TRUE(treeShown);
    for (const char* name : {"one.txt", "two.txt", "three.txt"}) {
        EXPECT_TRUE(QFile::exists(record("Order 1234/Drawings/") + name)) << name;
        EXPECT_FALSE(QFile::exists(record("Order 1234/") + name)) << name << " went to the record folder";
    }
    // The source is still there, so Add copied rather than moved.
    EXPECT_TRUE(QFile::exists(tree("outside/one.txt"))) << "a copy, not a move";
    // The panel's listing catches up on its own; the wait is for the last name to appear.
    ASSERT_TRUE(QTest::qWaitFor([&] { return itemNamed(*frame.ShellList, "three.txt") != nullptr; }, 5000));

    // The next Add opens where the user left off, the first file offered.
    QString offered, folder;
    // The dialog may restore its folder only after it shows, so the wait is for the outside folder
    // rather than any folder.
    add(frame, [&](dialog::TVtShellOpenSaveForm& form) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.ShellList()->FolderPath() == tree("outside"); }, 5000));
        offered = form.FileNameEdit()->text();
        folder = form.ShellList()->FolderPath();
        form.done(QDialog::Rejected);
    });
    EXPECT_EQ(offered, QStringLiteral("one.txt"));
    EXPECT_EQ(folder, tree("outside"));
}

TEST_F(AddFilesTest, AnExistingNameIsAskedAboutAndCancelCopiesNothing)
{
    tree.createFile("outside/Notes.txt", "new words");
    TFDFrame& frame = firstFrame();
    // The record folder already holds Notes.txt; its contents are read first so that a silent
    // overwrite would show.
    const QString target = record("Order 1234/Notes.txt");
    QFile original(target);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();

    // Every conflict is answered Skip.
    ConflictAnswers skip(platform::ConflictAnswer::Skip);
    const std::shared_ptr<platform::FileOperationRunner> previous =
        platform::setFileOperationRunner(std::make_shared<ScriptedRunner>(skip));
    // The guard's deleter puts the previous runner back however the test ends, a failed ASSERT
    // included; unique_ptr calls a deleter only for a non-null pointer, which is why &skip is
    // passed, and being declared after skip it runs before skip is destroyed.
    const std::unique_ptr<void, std::function<void(void*)>> restore(
        &skip, [previous](void*) { platform::setFileOperationRunner(previous); });
    // The full source path is typed, so the dialog need not be pointed at the outside folder
    // first.
    add(frame, [&](dialog::TVtShellOpenSaveForm& form) { confirm(form, tree("outside/Notes.txt")); });
    // Exactly one question, about the name in the record folder.
    EXPECT_EQ(skip.asked(), QStringList{target});
    QFile after(target);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before) << "replaced without the user's word";

    // The file list taken before, so a cancelled dialog that still copied anything would change
    // it.
    const QStringList entries = QDir(record("Order 1234")).entryList(QDir::Files);
    add(frame, [&](dialog::TVtShellOpenSaveForm& form) {
        form.FileNameEdit()->setText(tree("outside/Notes.txt"));
        form.done(QDialog::Rejected);
    });
    EXPECT_EQ(QDir(record("Order 1234")).entryList(QDir::Files), entries);
}

TEST_F(AddFilesTest, TheAddLabelNeedsAnActiveFrameAndTheButtonWorks)
{
    TForm3& f = open();
    // With no active frame the label must do nothing.
    f.SetActiveFrame(nullptr);
    bool shown = false;
    TFDFrame* frame = TForm3::FrameOf(f.Panels->value(0));
    // Records that the dialog showed and closes it from a zero timer, so each run ends without
    // user input.
    frame->AddFileDialog->OnFormShow = [&](QObject*) {
        shown = true;
        QTimer::singleShot(0, frame, [frame] { frame->AddFileDialog->Form()->done(QDialog::Rejected); });
    };
    emit f.lblActionAdd->clicked();
    // Delivering zero timers runs any dialog the first click queued; shown stays false only if
    // nothing was queued.
    ASSERT_TRUE(testenv::deliverTimers(0));  // the dialog would run from a zero timer
    EXPECT_FALSE(shown);
    f.SetActiveFrame(frame);
    emit f.lblActionAdd->clicked();
    EXPECT_FALSE(shown) << "the click returns before the dialog runs";
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown; }, 5000));
    // The frame's own button does the same.
    shown = false;
    // The frame's own toolbar button reaches the same dialog without going through the active
    // frame.
    frame->tbbAdd->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown; }, 5000));
}
