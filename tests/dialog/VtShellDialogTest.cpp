/*
 * Runs the open dialog end to end with a real form. The fixture puts docs/a.txt, docs/b.txt and an
 * empty folder in the temporary tree, and swaps the message presenter so any message is recorded,
 * not shown. Each test acts on the form from a zero timer queued when the form shows, after its
 * list has filled, and ends the run with done(). The tests cover defaults, what a second run keeps
 * from the first, refusal to re-enter Execute, and saving and loading the dialog's state.
 */
#include "dialog/form/VtShellDialog.h"

#include "dialog/form/VtShellOpenSaveForm.h"
#include "framework/Exceptions.h"
#include "framework/MessageDialog.h"
#include "DialogFixture.h"

#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace dialog;

namespace {

class ComponentTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        tree.createFile(QStringLiteral("docs/a.txt"), "a");
        tree.createFile(QStringLiteral("docs/b.txt"), "b");
        tree.createDir(QStringLiteral("other"));
        // The recording presenter answers mbOK at once, so a message cannot block the modal loop;
        // TearDown puts the previous presenter back.
        previousPresenter = framework::setMessagePresenter([this](const framework::MessageRequest& request) {
            messages << request.text;
            return framework::mbOK;
        });
    }
    void TearDown() override
    {
        framework::setMessagePresenter(previousPresenter);
        DialogTest::TearDown();
    }
    // Runs the dialog; `act` is called once the form shows its folder.
    bool run(TVtOpenDialog& dialog, std::function<void(TVtShellOpenSaveForm&)> act)
    {
        dialog.OnFormShow = [this, &dialog, act](QObject*) {
            // The zero timer puts off the checks until the form's modal loop is processing events.
            QTimer::singleShot(0, &dialog, [this, &dialog, act] {
                TVtShellOpenSaveForm* form = dialog.Form();
                ASSERT_NE(form, nullptr);
                // The list fills asynchronously, so the shown folder, name and title are read only
                // once it has items, and before `act` can change them.
                EXPECT_TRUE(QTest::qWaitFor([&] { return form->ShellList()->count() > 0; }, kTimeoutMs));
                shownFolder = form->ShellList()->FolderPath();
                shownName = form->FileNameEdit()->text();
                shownTitle = form->windowTitle();
                act(*form);
            });
        };
        // Execute returns only after `act` closes the form: true for Accepted, false for Rejected,
        // as the tests expect.
        return dialog.Execute();
    }

    framework::MessagePresenter previousPresenter;
    QStringList messages;
    QString shownFolder, shownName, shownTitle;
};

}  // namespace

TEST_F(ComponentTest, DefaultsAndCaptions)
{
    TVtOpenDialog dialog;
    EXPECT_EQ(dialog.Options(), 0x3A8010u);
    EXPECT_EQ(dialog.FilterIndex(), 1);
    EXPECT_EQ(dialog.FormSplitterPos(), -1);
    dialog.InitialDir = tree("docs");
    dialog.SetOptions(dialog.Options() | OpenSaveBit(osoShowTree));
    EXPECT_FALSE(run(dialog, [](TVtShellOpenSaveForm& form) {
        EXPECT_EQ(form.OpenButton()->text(), QStringLiteral("&Open"));
        // The shown folder, docs, holds two files, hence "2 items".
        EXPECT_EQ(form.StatusLine()->text(), QStringLiteral("2 items"));
        EXPECT_GT(form.StatusLine()->height(), 0);
        form.done(QDialog::Rejected);
    }));
    EXPECT_EQ(shownTitle, QStringLiteral("Open"));
}

TEST_F(ComponentTest, OkThenASecondRunOpensWhereTheUserLeftOff)
{
    TVtOpenDialog dialog;
    dialog.setObjectName(QStringLiteral("AddFileDialog"));
    dialog.Title = QStringLiteral("Select File to Add");
    dialog.SetFilter(QStringLiteral("Text|*.txt|All|*"));
    dialog.SetFilterIndex(2);
    dialog.InitialDir = tree("docs");
    dialog.SetOptions(dialog.Options() | OpenSaveBit(osoAllowMultiselect) | OpenSaveBit(osoFileMustExist));
    EXPECT_TRUE(run(dialog, [](TVtShellOpenSaveForm& form) {
        form.resize(700, 500);
        // With osoAllowMultiselect, two quoted names give two paths in Files, and FileName is the
        // first of them.
        form.FileNameEdit()->setText(QStringLiteral("\"a.txt\" \"b.txt\""));
        form.done(QDialog::Accepted);
    }));
    EXPECT_EQ(shownTitle, QStringLiteral("Select File to Add"));
    EXPECT_EQ(dialog.Files(), QStringList({tree("docs/a.txt"), tree("docs/b.txt")}));
    EXPECT_EQ(dialog.FileName(), tree("docs/a.txt"));
    // The size given to the form is kept by the component after the run, and the next run reuses
    // it.
    EXPECT_EQ(dialog.FormWidth, 700);
    EXPECT_EQ(dialog.FormHeight, 500);
    EXPECT_EQ(dialog.FilterIndex(), 2);

    // Without an initial folder the next run opens in the first file's
    // folder with its name offered; Cancel empties Files but keeps the rest.
    dialog.InitialDir.clear();
    EXPECT_FALSE(run(dialog, [](TVtShellOpenSaveForm& form) {
        form.FileTypes()->setCurrentIndex(0);
        // setCurrentIndex alone does not emit activated, so the signal is emitted by hand, as a
        // user's choice would emit it. FilterIndex counts from 1, so row 0 gives 1.
        emit form.FileTypes()->activated(0);
        form.done(QDialog::Rejected);
    }));
    EXPECT_EQ(shownFolder, tree("docs"));
    EXPECT_EQ(shownName, QStringLiteral("a.txt"));
    EXPECT_TRUE(dialog.Files().isEmpty());
    EXPECT_EQ(dialog.FilterIndex(), 1);
    EXPECT_EQ(dialog.FormWidth, 700);
    // The form exists only during a run.
    EXPECT_EQ(dialog.Form(), nullptr);
}

TEST_F(ComponentTest, ExecuteCannotBeEnteredTwice)
{
    TVtOpenDialog dialog;
    dialog.InitialDir = tree("docs");
    QString error;
    run(dialog, [&](TVtShellOpenSaveForm& form) {
        try {
            // This call comes while the outer Execute is still in its modal loop, so it throws.
            dialog.Execute();
        } catch (const framework::Exception& e) {
            error = e.message();
        }
        form.done(QDialog::Rejected);
    });
    EXPECT_EQ(error, QStringLiteral("TVtOpenDialog already executing"));
    // The flag is cleared: the dialog runs again.
    EXPECT_FALSE(run(dialog, [](TVtShellOpenSaveForm& form) { form.done(QDialog::Rejected); }));
}

TEST_F(ComponentTest, DialogStateRoundTripsAndRefusesDamage)
{
    TVtOpenDialog saved;
    saved.FormLeft = 10;
    saved.FormTop = 20;
    saved.FormWidth = 640;
    saved.FormHeight = 480;
    saved.FormPosition = poDesigned;
    saved.SetOptions(saved.Options() | OpenSaveBit(osoShowTree));
    saved.SetFormSplitterPos(230);
    // SaveDialogState always writes 23 bytes here, and the four bytes at offset 8 are pinned, so a
    // change to the field layout fails this test.
    const QByteArray state = saved.SaveDialogState();
    ASSERT_EQ(state.size(), 23);
    EXPECT_EQ(state.mid(8, 4), QByteArray::fromHex("80020000"));

    TVtOpenDialog loaded;
    loaded.LoadDialogState(state);
    EXPECT_EQ(loaded.FormLeft, 10);
    EXPECT_EQ(loaded.FormWidth, 640);
    EXPECT_EQ(loaded.FormPosition, poDesigned);
    EXPECT_TRUE(HasOption(loaded.Options(), osoShowTree));
    EXPECT_EQ(loaded.FormSplitterPos(), 230);

    // A state one byte short is refused, and so is one with byte 16 set to 9. Each refusal throws
    // framework::Exception and leaves the loaded fields as they were.
    EXPECT_THROW(loaded.LoadDialogState(state.left(22)), framework::Exception);
    QByteArray badState = state;
    badState[16] = char(9);
    EXPECT_THROW(loaded.LoadDialogState(badState), framework::Exception);
    EXPECT_EQ(loaded.FormWidth, 640) << "a refused state changes nothing";

    // A place on no screen is moved onto one.
    TVtOpenDialog far;
    far.FormLeft = -100000;
    far.FormTop = 90000;
    far.FormWidth = 600;
    far.FormHeight = 400;
    far.FormPosition = poDesigned;
    // Loading moves a place far off every screen until the 600 × 400 form overlaps the primary
    // screen's available area.
    loaded.LoadDialogState(far.SaveDialogState());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.intersects(QRect(loaded.FormLeft, loaded.FormTop, 600, 400)));
}
