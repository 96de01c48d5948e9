/*
 * Tests the file-operation component and the dialog runner on real temporary folders: copying,
 * deleting to the trash or permanently, renaming and moving, conflict and error questions, change
 * announcements and the progress window. An interactive test arms a polling timer through
 * onNextBox or answerNextBox before it calls the blocking Execute or run, and the timer answers
 * the box from inside that box's modal loop. A non-interactive test turns questions off and reads
 * the outcome from ResultCode, Aborted and Problems. chosenFiles builds requests the way files a
 * user picked are passed, with literal names.
 */
#include "controls/fileops/FileOperation.h"
#include "controls/fileops/FileOperationDialogRunner.h"
#include "controls/fileops/FileOperationDialogs.h"

#include "platform/changes/ChangeService.h"
#include "platform/fileops/FileOperationEngine.h"
#include "PostedDelivery.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QProgressDialog>
#include <QWidget>

#include <functional>
#include <thread>

using namespace controls;

namespace {

QByteArray readAll(const QString& path)
{
    // Yields "<missing>" when the file cannot be opened, so a comparison against expected contents
    // fails visibly instead of matching an empty file.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList namesIn(const QString& dir)
{
    // Hidden entries are included and . and .. left out, sorted by name, so a whole folder can be
    // compared with one list and any leftover shows.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Calls `act` with the next question box that shows; gives up after the
// timeout.
void onNextBox(std::function<void(QMessageBox*)> act)
{
    // The timer has no parent and removes itself. It must be armed before the blocking call,
    // because the question's modal loop still delivers its timeout events every 10 ms.
    auto* timer = new QTimer;
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(timer, &QTimer::timeout, [=] {
        // Only a visible QMessageBox counts, so a box that has already closed is not answered
        // again.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible())
                continue;
            // Deletion is scheduled before act runs, so this call answers one box and a later box
            // is left for the next call.
            timer->deleteLater();
            act(box);
            return;
        }
        // After 5000 ms with no visible box, the timer goes away without calling act. A test whose
        // question never shows then fails on its own expectations, and the timer does not answer a
        // box of a later test.
        if (started->elapsed() > 5000)
            timer->deleteLater();
    });
    timer->start(10);
}

// Presses `button` in the next question box that opens, and ticks "for
// all" when asked. `text` and `title` receive what the box showed.
void answerNextBox(const QString& button, bool forAll = false, QString* text = nullptr, QString* title = nullptr)
{
    // Text and title are read before the click, because the click closes the box. The pointers
    // must outlive the box; this holds while the caller still waits in Execute or run.
    onNextBox([=](QMessageBox* box) {
        if (text)
            *text = box->text();
        if (title)
            *title = box->windowTitle();
        // "For all" is ticked only when the box offers a check box. Boxes without one just get the
        // click.
        if (forAll && box->checkBox())
            box->checkBox()->setChecked(true);
        // The button is matched by its exact visible text, such as "Keep Both". A text no button
        // has clicks nothing and leaves the box open.
        for (QAbstractButton* b : box->buttons())
            if (b->text() == button)
                b->click();
    });
}

platform::FileOperationRequest chosenFiles(platform::FileOperationKind kind, const QStringList& sources,
                                          const QString& destination = QString())
{
    platform::FileOperationRequest request;
    request.kind = kind;
    // With literal names, a source such as "x*.txt" names that one file rather than a mask, as the
    // mask test below shows.
    request.flags.literalNames = true;
    request.sources = sources;
    request.destination = destination;
    return request;
}

}  // namespace

TEST(FileOperationComponent, OperationCodesAndFlags)
{
    // Checks how operation kinds and show-option bits map to numeric codes and flags, then checks
    // the defaults of a fresh component: copy, no options, enabled.
    EXPECT_EQ(ShellOperationCode(otCopy), 2u);
    EXPECT_EQ(ShellOperationCode(otDelete), 3u);
    EXPECT_EQ(ShellOperationCode(otMove), 1u);
    EXPECT_EQ(ShellOperationCode(otRename), 4u);
    EXPECT_EQ(ShellOperationFlags(0), 0);
    EXPECT_EQ(ShellOperationFlags(ShowOptionBit(soAllowUndo) | ShowOptionBit(soSilent)), 0x44);
    EXPECT_EQ(ShellOperationFlags(0xFF), 0x40 | 0x80 | 0x10 | 0x200 | 0x400 | 0x8 | 0x4 | 0x100);
    TZavFileOperation op;
    EXPECT_EQ(op.Version(), "TZavFileOperation V7.3.0.579");
    EXPECT_EQ(op.Operation(), otCopy);
    EXPECT_EQ(op.Options(), 0);
    EXPECT_TRUE(op.Enabled());
}

TEST(FileOperationComponent, CopiesThreeFilesWithoutDialogsAndReportsSkippedConflicts)
{
    testenv::TempTree t;
    for (const char* n : {"c.txt", "a.txt", "b.txt"})
        t.createFile(QStringLiteral("src/") + n, n);
    t.createFile("dest/b.txt", "old");
    TZavFileOperation op;
    // Without interactivity no box can show, so clashes are settled by the options alone.
    op.SetInteractive(false);
    op.SetSourceFiles(QStringList{t("src/c.txt"), t("src/a.txt"), t("src/b.txt"), t("src/a.txt")});
    EXPECT_EQ(op.SourceFiles()->Entries(), (QStringList{t("src/a.txt"), t("src/b.txt"), t("src/c.txt")}));
    op.SetDestination(t("dest"));
    // A clash with dest/b.txt still gives true and code 0. The skip shows only in Aborted and in
    // one Problems line.
    EXPECT_TRUE(op.Execute());
    EXPECT_EQ(op.ResultCode(), 0);
    EXPECT_TRUE(op.Aborted());  // the clash was skipped
    EXPECT_EQ(readAll(t("dest/b.txt")), "old");
    EXPECT_EQ(readAll(t("dest/a.txt")), "a.txt");
    ASSERT_EQ(op.Problems().size(), 1);
    EXPECT_TRUE(op.Problems()[0].contains("already exists"));

    // With "no confirmation" the caller consented to replacing.
    op.SetOptions(ShowOptionBit(soNoConfirmation));
    // The same component is reused, so sources and destination carry over between Execute calls.
    // Aborted is false again, so it reflects only the latest run.
    EXPECT_TRUE(op.Execute());
    EXPECT_FALSE(op.Aborted());
    EXPECT_EQ(readAll(t("dest/b.txt")), "b.txt");

    // A failure is a result, never an exception.
    op.SetSourceFiles(QStringList{t("src/missing")});
    // A missing source makes Execute return false with a nonzero ResultCode, on the same object
    // that succeeded before.
    EXPECT_FALSE(op.Execute());
    EXPECT_NE(op.ResultCode(), 0);
}

TEST(FileOperationComponent, DeleteGoesToTheTrashOnlyWithUndo)
{
    testenv::TempTree t;
    t.createFile("keep-in-trash.txt", "1");
    t.createFile("gone.txt", "2");
    TZavFileOperation op;
    op.SetInteractive(false);
    op.SetOperation(otDelete);
    op.SetOptions(ShowOptionBit(soAllowUndo));
    op.SetSourceFiles(QStringList{t("keep-in-trash.txt")});
    ASSERT_TRUE(op.Execute());
    // The test expects the trash under the generic data location, with a files folder for the item
    // and an info folder holding its .trashinfo.
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
    EXPECT_TRUE(QFile::exists(trash + "/files/keep-in-trash.txt"));
    EXPECT_TRUE(QFile::exists(trash + "/info/keep-in-trash.txt.trashinfo"));

    // With no options the deletion is permanent: the temporary folder ends up empty, and the trash
    // gains no gone.txt.
    op.SetOptions(0);
    op.SetSourceFiles(QStringList{t("gone.txt")});
    ASSERT_TRUE(op.Execute());
    EXPECT_TRUE(namesIn(t.path()).isEmpty());
    EXPECT_FALSE(QFile::exists(trash + "/files/gone.txt"));
}

TEST(FileOperationComponent, ConflictDialogAnswersKeepBothAndTheWindowKeepsRunning)
{
    testenv::TempTree t;
    t.createFile("src/x.txt", "new");
    t.createFile("dest/x.txt", "old");
    QWidget window;
    // The owner window given to the constructor is what OwnerWindow reports.
    TZavFileOperation op(&window);
    EXPECT_EQ(op.OwnerWindow(), &window);
    op.SetInteractive(true);
    op.SetSourceFiles(QStringList{t("src/x.txt")});
    op.SetDestination(t("dest"));
    QString shown;
    // Armed before Execute, because Execute blocks in the conflict question until the timer clicks
    // "Keep Both".
    answerNextBox("Keep Both", false, &shown);
    EXPECT_TRUE(op.Execute());
    EXPECT_TRUE(shown.startsWith("\"x.txt\" already exists in \"" + t("dest") + "\"."));
    // "Keep Both" puts the new copy under "x (2).txt" and leaves x.txt with "old". The list sorts
    // "x (2).txt" first, because a space sorts before ".".
    EXPECT_EQ(namesIn(t("dest")), (QStringList{"x (2).txt", "x.txt"}));
    EXPECT_EQ(readAll(t("dest/x (2).txt")), "new");
}

TEST(FileOperationComponent, ErrorAndConfirmationDialogsCanCancel)
{
    testenv::TempTree t;
    t.createFile("a", "a");
    TZavFileOperation op;
    op.SetInteractive(true);
    op.SetOperation(otDelete);
    op.SetSourceFiles(QStringList{t("a")});
    QString shown;
    // Cancel on the permanent-delete confirmation makes Execute false and sets Aborted, and the
    // file stays.
    answerNextBox("Cancel", false, &shown);
    EXPECT_FALSE(op.Execute());
    EXPECT_TRUE(op.Aborted());
    EXPECT_EQ(shown, "Permanently delete \"a\"? This cannot be undone.");
    EXPECT_TRUE(QFile::exists(t("a")));

    // The same `shown` is reused. This time the question is the error box for a missing source,
    // and Cancel aborts the copy.
    op.SetOperation(otCopy);
    op.SetSourceFiles(QStringList{t("missing")});
    op.SetDestination(t("out"));
    answerNextBox("Cancel", false, &shown);
    EXPECT_FALSE(op.Execute());
    EXPECT_TRUE(op.Aborted());
    EXPECT_TRUE(shown.startsWith("Cannot find \"" + t("missing") + "\""));
}

TEST(FileOperationComponent, QuestionsShowTheTitleOnlyWithSimpleProgress)
{
    testenv::TempTree t;
    t.createFile("a", "a");
    // Each case pairs the options and title with the window title the box is expected to show.
    // Only soSimpleProgress with a non-empty title shows the component's title; every other case
    // shows "File operation".
    const struct Case {
        TZavShowOptions options;
        const char* title;
        const char* shown;
    } cases[] = {
        {0, "Adding files", "File operation"},
        {ShowOptionBit(soSimpleProgress), "Adding files", "Adding files"},
        {ShowOptionBit(soSimpleProgress), "", "File operation"},
        {ShowOptionBit(soAllowUndo), "Adding files", "File operation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // A fresh component per case. Cancel keeps file a, so the next case still has something to
        // confirm.
        TZavFileOperation op;
        op.SetInteractive(true);
        op.SetOperation(otDelete);
        op.SetOptions(c.options);
        op.SetTitle(c.title);
        op.SetSourceFiles(QStringList{t("a")});
        QString title;
        answerNextBox("Cancel", false, nullptr, &title);
        EXPECT_FALSE(op.Execute());
        EXPECT_EQ(title.toStdString(), c.shown);
        EXPECT_TRUE(QFile::exists(t("a")));
    }
}

// Names a user chose are exact; a program may still hand over a mask.
TEST(FileOperationComponent, SourcesAreMasksOnlyWithoutLiteralNames)
{
    testenv::TempTree t;
    for (const char* n : {"x*.txt", "xa.txt", "xb.txt", "y.txt"})
        t.createFile(n, n);
    TZavFileOperation op;
    op.SetInteractive(false);
    op.SetOperation(otDelete);
    // Names are masks by default; each step here sets the mode explicitly.
    EXPECT_FALSE(op.LiteralNames());
    op.SetLiteralNames(true);
    // The tree holds a file literally named "x*.txt". With literal names only that file goes, and
    // xa.txt and xb.txt stay.
    op.SetSourceFiles(QStringList{t("x*.txt")});
    ASSERT_TRUE(op.Execute());
    EXPECT_EQ(namesIn(t.path()), (QStringList{"xa.txt", "xb.txt", "y.txt"}));

    op.SetLiteralNames(false);
    // As a mask, "X?.TXT" takes xa.txt and xb.txt, one character in place of ?, and leaves y.txt.
    op.SetSourceFiles(QStringList{t("X?.TXT")});  // masks match without regard to case
    ASSERT_TRUE(op.Execute());
    EXPECT_EQ(namesIn(t.path()), QStringList{"y.txt"});
}

// Execute announces what it changed, a rename as one rename.
TEST(FileOperationComponent, AnnouncesItsChanges)
{
    namespace shcne = platform::shcne;
    testenv::TempTree t;
    t.createFile("a.txt", "a");
    t.createFile("d/inside.txt", "i");
    QObject context;
    QStringList heard;
    bool ended = false;
    // A marker value sent with UPDATEIMAGE at the end, so the callback can tell when everything
    // announced before it has arrived.
    constexpr qint64 kEndMark = 424242;
    // The Computer hears every announcement and no kernel report about files.
    const unsigned id = platform::ChangeService::instance().registerWatch(
        &context, QString(), true, shcne::ALLEVENTS, [&](const platform::ChangeReportPtr& r) {
            // Every other report that lacks the INTERRUPT bit is recorded as its event in hex plus
            // both paths. A one-path event leaves path2 empty, which gives the trailing space in
            // the expected lines.
            if (r->event == shcne::UPDATEIMAGE && r->value == kEndMark)
                ended = true;
            else if (!(r->event & shcne::INTERRUPT))
                heard << QString::number(r->event, 16) + " " + r->path1 + " " + r->path2;
        });
    TZavFileOperation op;
    op.SetInteractive(false);
    op.SetOperation(otRename);
    op.SetSourceFiles(QStringList{t("a.txt")});
    // A rename destination is a bare name, resolved in the source's folder: t("a.txt") becomes
    // t("b.txt").
    op.SetDestination("b.txt");
    ASSERT_TRUE(op.Execute());
    op.SetSourceFiles(QStringList{t("d")});
    op.SetDestination("e");
    // Renaming the folder d is expected as RENAMEFOLDER, not RENAMEITEM.
    ASSERT_TRUE(op.Execute());
    op.SetOperation(otMove);
    op.SetSourceFiles(QStringList{t("e")});
    op.SetDestination(t("f"));
    // Moving folder e into f is expected as MKDIR of f/e followed by RMDIR of e.
    ASSERT_TRUE(op.Execute());
    const QStringList expected{
        QString::number(shcne::RENAMEITEM, 16) + " " + t("a.txt") + " " + t("b.txt"),
        QString::number(shcne::RENAMEFOLDER, 16) + " " + t("d") + " " + t("e"),
        QString::number(shcne::MKDIR, 16) + " " + t("f/e") + " ",
        QString::number(shcne::RMDIR, 16) + " " + t("e") + " ",
    };
    // Reports arrive in order: once the end mark is in, so is all before it.
    platform::announceChange(shcne::UPDATEIMAGE, QString::number(kEndMark));
    // Waits up to five seconds for the end mark. The existing ordering comment is what makes
    // `heard` complete at that point.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 5000));
    EXPECT_EQ(heard, expected);
    // Deregistered before context, heard and ended leave scope, since the callback refers to them.
    platform::ChangeService::instance().deregister(id);
}

// What the program's runner asks before deleting: trash and permanent
// deletion say so, Escape cancels, and a stray Enter never destroys.
TEST(FileOperationDialogs, DeletionsAskAndEscapeKeepsTheFiles)
{
    testenv::TempTree t;
    for (const char* n : {"a", "b", "c"})
        t.createFile(n, n);
    const QStringList three{t("a"), t("b"), t("c")};
    const struct Case {
        bool toTrash;
        QStringList sources;
        const char* text;
        const char* defaultButton;
    } cases[] = {
        {true, three, "Move 3 items to the Trash?", "Move to Trash"},
        {true, {t("a")}, "Move \"a\" to the Trash?", "Move to Trash"},
        {false, three, "Permanently delete 3 items? This cannot be undone.", "Cancel"},
    };
    QWidget window;
    // Unlike TZavFileOperation, the runner takes a platform request and asks its own questions
    // before deleting.
    DialogFileOperationRunner runner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        platform::FileOperationRequest request = chosenFiles(platform::FileOperationKind::Delete, c.sources);
        request.flags.toTrash = c.toTrash;
        QString text, defaultButton;
        // The captures are by reference. run blocks until the box closes, so text and
        // defaultButton are filled before the expectations read them.
        onNextBox([&](QMessageBox* box) {
            text = box->text();
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            // Escape answers as a cancel: each case expects result.aborted and all three files
            // still present.
            QTest::keyClick(box, Qt::Key_Escape);
        });
        const platform::FileOperationResult result = runner.run(&window, request);
        EXPECT_EQ(text.toStdString(), c.text);
        // The trash question defaults to "Move to Trash", the permanent one to "Cancel", so Enter
        // alone never deletes for good.
        EXPECT_EQ(defaultButton.toStdString(), c.defaultButton);
        EXPECT_TRUE(result.aborted);
        EXPECT_EQ(namesIn(t.path()), (QStringList{"a", "b", "c"}));
    }

    // "Do not ask again" holds for the next deletions to the trash only.
    platform::FileOperationRequest request = chosenFiles(platform::FileOperationKind::Delete, {t("a")});
    request.flags.toTrash = true;
    answerNextBox("Move to Trash", true);
    EXPECT_EQ(runner.run(&window, request).resultCode, 0);
    EXPECT_FALSE(TZavFileOperationDialogs::AskBeforeTrash());
    request.sources = {t("b")};
    // No box is armed here. If the runner still asked, run would block until the test times out.
    EXPECT_EQ(runner.run(&window, request).resultCode, 0);  // a question would wait for ever
    EXPECT_EQ(namesIn(t.path()), QStringList{"c"});
    request.flags.toTrash = false;
    request.sources = {t("c")};
    QString text;
    // Permanent deletion still asks even though trash questions are off, and Cancel keeps c.
    answerNextBox("Cancel", false, &text);
    runner.run(&window, request);
    EXPECT_TRUE(text.startsWith("Permanently delete"));
    EXPECT_EQ(namesIn(t.path()), QStringList{"c"});
    TZavFileOperationDialogs::SetAskBeforeTrash(true);
}

// A long operation's progress window would cover its own question: it
// waits while a question is open, also one asked before its delay ran out,
// and comes back after the answer.
TEST(FileOperationDialogs, TheProgressWindowStepsAsideWhileAQuestionIsOpen)
{
    QWidget window;
    // Built directly with the owner window, copy, no options, an empty title and an empty
    // callback.
    TZavFileOperationDialogs dialogs(&window, otCopy, 0, QString(), [] {});
    std::atomic<int> answered{0}, released{0};
    std::vector<platform::ConflictAnswer> answers;
    // The worker plays the engine: it posts progress, then blocks in askConflict until the GUI
    // thread answers. It does this twice, so the delayed window is seen for a question asked both
    // before and after it first appears.
    std::thread worker([&] {
        platform::ConflictQuestion question;
        question.source = "/somewhere/x.txt";
        question.target = "/elsewhere/x.txt";
        platform::FileOperationProgress state;
        state.itemsTotal = 10;
        state.current = question.source;
        for (int round = 0; round < 2; ++round) {
            // Round 1 waits until the main thread has seen the progress window return.
            while (released < round)  // the test has seen the window come back
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            dialogs.progress(state);
            bool forAll = false;
            answers.push_back(dialogs.askConflict(question, &forAll));
            ++answered;
        }
    });
    // Expected to exist as a child of the owner window, though it is still hidden.
    auto* progress = window.findChild<QProgressDialog*>();
    ASSERT_NE(progress, nullptr);
    auto questionShown = [&] { return dialogs.OpenQuestion() && dialogs.OpenQuestion()->isVisible(); };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(QTest::qWaitFor(questionShown, 5000));
        // The window's delay has run out, and the progress posted before the
        // question has been applied.
        ASSERT_TRUE(testenv::deliverTimers(TZavFileOperationDialogs::kProgressDelayMs));
        EXPECT_FALSE(progress->isVisible());
        auto* box = qobject_cast<QMessageBox*>(dialogs.OpenQuestion());
        EXPECT_EQ(box->defaultButton()->text(), "Skip");  // Enter alone replaces nothing
        QTest::keyClick(box, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered > round; }, 5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return progress->isVisible(); }, 5000));
        // Releases the worker for round 1 only after the window is back, so the second question
        // starts from a visible progress window.
        ++released;
    }
    worker.join();
    EXPECT_EQ(answers, (std::vector<platform::ConflictAnswer>(2, platform::ConflictAnswer::Cancel)));
}

// Skip All goes on without asking again, and the end names every object
// that stayed behind, with its path.
TEST(FileOperationDialogs, SkippedErrorsAreSummedUpWithTheirPaths)
{
    testenv::TempTree t;
    t.createFile("src/a.txt", "a");
    QWidget window;
    DialogFileOperationRunner runner;
    // Two of the three sources are missing; a.txt sits between them.
    const platform::FileOperationRequest request = chosenFiles(
        platform::FileOperationKind::Copy, {t("src/gone1.txt"), t("src/a.txt"), t("src/gone2.txt")}, t("dest"));
    QString asked;
    // "Skip All" on the first error, which names gone1.txt. The armed timer answers only that box,
    // and gone2.txt is skipped without another question.
    answerNextBox("Skip All", false, &asked);
    const platform::FileOperationResult result = runner.run(&window, request);
    EXPECT_NE(result.resultCode, 0);  // never a success when something failed
    EXPECT_TRUE(asked.contains(t("src/gone1.txt")));
    EXPECT_EQ(readAll(t("dest/a.txt")), "a");
    QMessageBox* summary = nullptr;
    // The summary shows after run has returned, so it is found by polling top-level widgets rather
    // than by an armed answer.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                summary = box;
        return summary != nullptr;
    }, 5000));
    // The count covers both missing files: "2 items".
    EXPECT_TRUE(summary->text().startsWith("2 items could not be copied:"));
    EXPECT_TRUE(summary->text().contains(t("src/gone1.txt")));
    EXPECT_TRUE(summary->text().contains(t("src/gone2.txt")));
    summary->close();
}

// Rename... asks for the new object's name until it is one a folder can
// hold; cancelling the name goes back to the clash.
TEST(FileOperationDialogs, RenameAsksForANameAndExplainsABadOne)
{
    testenv::TempTree t;
    t.createFile("src/x.txt", "new");
    t.createFile("dest/x.txt", "old");
    QWidget window;
    DialogFileOperationRunner runner;
    const platform::FileOperationRequest request =
        chosenFiles(platform::FileOperationKind::Copy, {t("src/x.txt")}, t("dest"));
    // Consumed in order. The first clash box gets Rename..., and "" rejects the prompt, which
    // brings back the clash. The second box gets Rename... again, and "a/b" is accepted but
    // refused, so the prompt returns explaining the "/". Then "renamed.txt" succeeds. That trace
    // gives 2 clashes and 3 labels.
    QStringList typed{"", "a/b", "renamed.txt"};  // "" cancels the prompt
    QStringList labels;
    int clashes = 0;
    // Parented to the window so it is deleted with it. It is stopped as soon as run returns.
    auto* timer = new QTimer(&window);
    QObject::connect(timer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                ++clashes;
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == "Rename...")
                        b->click();
                return;
            }
            // Once the typed names are used up, further prompts are left alone.
            if (auto* prompt = qobject_cast<QInputDialog*>(w); prompt && !typed.isEmpty()) {
                labels << prompt->labelText();
                const QString name = typed.takeFirst();
                if (name.isEmpty()) {
                    prompt->reject();
                } else {
                    prompt->setTextValue(name);
                    prompt->accept();
                }
                return;
            }
        }
    });
    timer->start(10);
    const platform::FileOperationResult result = runner.run(&window, request);
    timer->stop();
    EXPECT_EQ(result.resultCode, 0);
    EXPECT_EQ(clashes, 2);
    ASSERT_EQ(labels.size(), 3);
    EXPECT_EQ(labels[0], "New name for \"x.txt\" in \"" + t("dest") + "\":");
    EXPECT_TRUE(labels[2].startsWith("A name cannot contain \"/\"."));
    EXPECT_EQ(namesIn(t("dest")), (QStringList{"renamed.txt", "x.txt"}));
    EXPECT_EQ(readAll(t("dest/renamed.txt")), "new");
    EXPECT_EQ(readAll(t("dest/x.txt")), "old");
}
