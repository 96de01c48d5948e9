/*
 * Tests TVtShellOpenSaveForm end to end on a real shown window over a temporary folder tree. The
 * fixture swaps in a message presenter that records each message and caption and returns a preset
 * answer. Tests can therefore check validation prompts and steer the user's reply without a modal
 * box. open() builds a form, sets options, filter and folder, and waits until it runs and lists
 * that folder. pressOk() types into the name box and calls done(Accepted). It then reports whether
 * the form really closed, because validation can keep it open. Other tests cover filters, the
 * folder tree toggle, places, the status line and lookups on slow volumes.
 */
#include "dialog/form/VtShellOpenSaveForm.h"

#include "dialog/combo/VtShellCombo.h"
#include "dialog/tree/VtShellTree.h"
#include "framework/MessageDialog.h"
#include "DialogFixture.h"
#include "NormalUser.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QLabel>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace dialog;

namespace {

class FormTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // Five files and one subfolder: docs holds two .txt files, a .pdf and sub, and x.txt sits
        // one level up for relative-path tests.
        tree.createFile(QStringLiteral("docs/a.txt"), "a");
        tree.createFile(QStringLiteral("docs/b.txt"), "b");
        tree.createFile(QStringLiteral("docs/c.pdf"), "c");
        tree.createDir(QStringLiteral("docs/sub"));
        tree.createFile(QStringLiteral("x.txt"), "x");
        // Every message goes to these lists instead of a dialog; the returned answer is what the
        // form reads as the user's button.
        previousPresenter = framework::setMessagePresenter([this](const framework::MessageRequest& request) {
            messages << request.text;
            captions << request.caption;
            return answer;
        });
        startDir = QDir::currentPath();
    }
    void TearDown() override
    {
        // The form is destroyed before the old presenter is restored, so nothing it shows while
        // closing reaches the real presenter.
        form.reset();
        framework::setMessagePresenter(previousPresenter);
        DialogTest::TearDown();
    }
    void open(TVtOpenSaveOptions options, const QString& folder)
    {
        form = std::make_unique<TVtShellOpenSaveForm>();
        form->SetOptions(options);
        form->SetFilter(QStringLiteral("All files|*|Text|*.txt"));
        form->SetFilterIndex(1);
        form->SetInitialDir(folder);
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), kTimeoutMs));
        // The form must both report itself running and list the folder, since an empty list would
        // make row lookups fail.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->IsRunning() && listShows(folder); }, kTimeoutMs));
    }
    bool listShows(const QString& folder) const
    {
        // The path is cleaned first because FolderPath is compared in cleaned form.
        return form->ShellList()->FolderPath() == QDir::cleanPath(folder) && form->ShellList()->count() > 0;
    }
    framework::ListItem* itemNamed(const QString& caption) const
    {
        TVtShellList* list = form->ShellList();
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->caption() == caption)
                return list->item(row);
        return nullptr;
    }
    QStringList captionsShown() const
    {
        // Sorted so tests can compare against a fixed list whatever order the view uses.
        QStringList result;
        for (int row = 0; row < form->ShellList()->count(); ++row)
            result << form->ShellList()->item(row)->caption();
        result.sort();
        return result;
    }
    // Presses OK; true when the form accepted and closed.
    bool pressOk(const QString& text)
    {
        form->FileNameEdit()->setText(text);
        form->done(QDialog::Accepted);
        // done() may be refused by validation, so success needs both a hidden window and an
        // Accepted result.
        return !form->isVisible() && form->result() == QDialog::Accepted;
    }

    std::unique_ptr<TVtShellOpenSaveForm> form;
    framework::MessagePresenter previousPresenter;
    QStringList messages;
    QStringList captions;
    // Reset per case by tests that expect Yes or No from a prompt.
    framework::MessageButton answer = framework::mbOK;
    // Recorded so tests can assert the dialog never changes the process working directory.
    QString startDir;
};

}  // namespace

TEST_F(FormTest, SelectingFilesFillsTheNameBoxAndOkReturnsThemInOrder)
{
    open(OpenSaveBit(osoAllowMultiselect), tree("docs"));
    TVtShellList* list = form->ShellList();
    list->makeCurrent(itemNamed(QStringLiteral("sub")));
    EXPECT_EQ(form->FileNameEdit()->text(), QString()) << "folders leave the name box alone";

    list->clearSelection();
    const int a = itemNamed(QStringLiteral("a.txt"))->index();
    const int b = itemNamed(QStringLiteral("b.txt"))->index();
    // Selects the contiguous row range from the lower to the higher index, whatever order the list
    // sorted the two files in.
    list->selectRanges({{std::min(a, b), std::max(a, b)}});
    // Several selected files are quoted and separated by one space.
    EXPECT_EQ(form->FileNameEdit()->text(), QStringLiteral("\"a.txt\" \"b.txt\""));
    EXPECT_EQ(form->LastInput(), TVtShellOpenSaveForm::liList);

    // Files follows the order typed in the name box, not the list order.
    ASSERT_TRUE(pressOk(QStringLiteral("\"b.txt\" \"a.txt\"")));
    EXPECT_EQ(form->Files(), QStringList({tree("docs/b.txt"), tree("docs/a.txt")}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(QDir::currentPath(), startDir) << "the dialog never changes the current directory";
}

TEST_F(FormTest, TypedNamesResolveOrOpenFolders)
{
    open(OpenSaveBit(osoFileMustExist), tree("docs"));
    // A folder name opens the folder and keeps the form open.
    EXPECT_FALSE(pressOk(QStringLiteral("sub")));
    EXPECT_TRUE(form->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->ShellList()->FolderPath() == tree("docs/sub"); }, kTimeoutMs));

    // The relative name is resolved against the folder now shown, docs/sub, so ../../x.txt lands
    // on the tree's top-level x.txt.
    EXPECT_TRUE(pressOk(QStringLiteral("../../x.txt")));
    EXPECT_EQ(form->Files(), QStringList{tree("x.txt")});
    EXPECT_EQ(QDir::currentPath(), startDir);
}

TEST_F(FormTest, ValidationMessagesKeepTheFormOpen)
{
    const QString missing = tree("docs/missing.txt");
    const struct {
        TVtOpenSaveOptions options;
        QString typed;
        framework::MessageButton answer;
        QString message;
        bool closes;
    } cases[] = {
        {OpenSaveBit(osoFileMustExist), QStringLiteral("missing.txt"), framework::mbOK,
         missing + QStringLiteral("\nFile not found.\nPlease verify the correct file name was given."), false},
        {OpenSaveBit(osoCreatePrompt), QStringLiteral("missing.txt"), framework::mbNo,
         QStringLiteral("missing.txt\nThis file does not exist.\n\nCreate the file?"), false},
        {OpenSaveBit(osoCreatePrompt), QStringLiteral("missing.txt"), framework::mbYes,
         QStringLiteral("missing.txt\nThis file does not exist.\n\nCreate the file?"), true},
        {OpenSaveBit(osoOverwritePrompt), QStringLiteral("a.txt"), framework::mbNo,
         tree("docs/a.txt") + QStringLiteral(" already exists.\nDo you want to replace it?"), false},
        {0, QStringLiteral("bad\tname"), framework::mbOK,
         QStringLiteral("bad\tname\nThe above file name is invalid."), false},
    };
    // Each row opens a fresh form, clears old messages, sets the reply the presenter will give,
    // and expects exactly one message.
    for (const auto& c : cases) {
        open(c.options, tree("docs"));
        messages.clear();
        answer = c.answer;
        EXPECT_EQ(pressOk(c.typed), c.closes) << c.typed.toStdString();
        ASSERT_EQ(messages.size(), 1) << c.typed.toStdString();
        EXPECT_EQ(messages.first(), c.message);
        // Files stays empty exactly when the form refuses to close.
        EXPECT_EQ(form->Files().isEmpty(), !c.closes);
    }
    // Across all rows, both caption kinds must have been used at least once.
    EXPECT_TRUE(captions.contains(QStringLiteral("Warning")));
    EXPECT_TRUE(captions.contains(QStringLiteral("Confirm")));
}

TEST_F(FormTest, ReadOnlyFileRefusedWhenAsked)
{
    // Root may write any file: the check runs as the normal user, in a folder
    // it can reach.
    testenv::UserTree shared;
    ASSERT_TRUE(shared.isValid());
    QFile file(shared(QStringLiteral("locked.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    testenv::giveToNormalUser(shared.path());
    // Narrowed after the hand-over so the owner, the normal user, may only read the file.
    ASSERT_TRUE(QFile::setPermissions(file.fileName(), QFileDevice::ReadOwner));
    open(OpenSaveBit(osoNoReadOnlyReturn), shared.path());
    bool closed = true;
    {
        // OK is pressed inside this scope so the read-only check runs with the normal user's
        // rights; the result is kept for after the scope ends.
        const testenv::ThreadAsNormalUser user;
        ASSERT_TRUE(user.inEffect());
        closed = pressOk(QStringLiteral("locked.txt"));
    }
    EXPECT_FALSE(closed);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first(), file.fileName()
                                    + QStringLiteral("\nThis file exists with Read Only attributes.\nPlease use "
                                                     "a different file name."));
}

TEST_F(FormTest, NamesDifferingInCase)
{
    tree.createFile(QStringLiteral("case/Report.txt"), "1");
    tree.createFile(QStringLiteral("case/REPORT.txt"), "2");
    open(0, tree("case"));
    // Two matches in another case: the user chooses.
    EXPECT_FALSE(pressOk(QStringLiteral("report.txt")));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first(),
              QStringLiteral("More than one file has the name 'report.txt'.\n\nChoose one from the list of files."));
    ASSERT_NE(form->ShellList()->selectedItem(), nullptr);
    EXPECT_EQ(form->ShellList()->selectedItem()->caption().toLower(), QStringLiteral("report.txt"));
    // The exact name is that file, never its sibling.
    messages.clear();
    // Clearing the selection lets the typed text alone decide which file is meant.
    form->ShellList()->clearSelection();
    EXPECT_TRUE(pressOk(QStringLiteral("REPORT.txt")));
    EXPECT_EQ(form->Files(), QStringList{tree("case/REPORT.txt")});
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(FormTest, WildcardsFilterTheListAndATypeClearsThem)
{
    open(0, tree("docs"));
    // A wildcard becomes the user filter. The form stays open and the text is left selected so it
    // can be retyped.
    EXPECT_FALSE(pressOk(QStringLiteral("*.pdf")));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->UserFilter(), QStringLiteral("*.pdf"));
    EXPECT_EQ(form->FileNameEdit()->selectedText(), QStringLiteral("*.pdf"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !captionsShown().contains(QStringLiteral("a.txt")); }, kTimeoutMs));
    // Only the .pdf file and the folder are left; folders are not filtered by the pattern.
    EXPECT_EQ(captionsShown(), QStringList({QStringLiteral("c.pdf"), QStringLiteral("sub")}));

    // setCurrentIndex does not emit activated, so the signal is raised by hand to run the form's
    // type-change handling.
    form->FileTypes()->setCurrentIndex(1);
    emit form->FileTypes()->activated(1);
    // Picking a type clears the typed wildcard, so only the type's *.txt pattern filters the list.
    EXPECT_EQ(form->FileNameEdit()->text(), QString());
    EXPECT_EQ(form->UserFilter(), QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return captionsShown().contains(QStringLiteral("a.txt")); }, kTimeoutMs));
    EXPECT_FALSE(captionsShown().contains(QStringLiteral("c.pdf")));
}

TEST_F(FormTest, FilterEntriesAndTheirIndex)
{
    form = std::make_unique<TVtShellOpenSaveForm>();
    // A string without a separator becomes one entry that serves as both name and pattern.
    form->SetFilter(QStringLiteral("*.*"));
    EXPECT_EQ(form->FileTypes()->count(), 1);
    EXPECT_EQ(form->FileTypes()->itemText(0), QStringLiteral("*.*"));
    form->SetFilter(QStringLiteral("Text|*.txt|PDF|*.pdf"));
    // Indexes are 1-based; 7 is past the two entries and falls back to 1.
    form->SetFilterIndex(7);
    EXPECT_EQ(form->FilterIndex(), 1);
    // The list filters by the entry shown, never by the whole string.
    EXPECT_EQ(form->ShellList()->FileFilter(), QStringLiteral("*.txt"));
    form->SetFilterIndex(2);
    EXPECT_EQ(form->ShellList()->FileFilter(), QStringLiteral("*.pdf"));
    // An empty filter leaves no entries, and the index becomes 0.
    form->SetFilter(QString());
    EXPECT_EQ(form->FilterIndex(), 0);
}

TEST_F(FormTest, DefaultExtensionIsAddedFromTheTypeOrTheSetting)
{
    tree.createFile(QStringLiteral("ext/notes.txt"), "n");
    tree.createFile(QStringLiteral("ext/plan.md"), "p");
    const struct {
        QString filter;
        QString typed;
        QString chosen;
    } cases[] = {
        {QStringLiteral("Text|*.txt"), QStringLiteral("notes"), QStringLiteral("notes.txt")},
        // A type whose extension is a pattern adds the default, never "*".
        {QStringLiteral("All|*.*"), QStringLiteral("plan"), QStringLiteral("plan.md")},
    };
    // Each case builds its own form with default extension md; the typed name has no extension,
    // and the chosen file shows which one was added.
    for (const auto& c : cases) {
        form = std::make_unique<TVtShellOpenSaveForm>();
        form->SetDefaultExt(QStringLiteral("md"));
        form->SetFilter(c.filter);
        form->SetFilterIndex(1);
        form->SetInitialDir(tree("ext"));
        form->show();
        // Only waits for a non-empty list, since ext holds both files.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->IsRunning() && form->ShellList()->count() > 0; }, kTimeoutMs));
        EXPECT_TRUE(pressOk(c.typed)) << messages.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(form->Files(), QStringList{tree("ext/" + c.chosen)});
    }
}

TEST_F(FormTest, TreeFollowsTheOptionAndF12)
{
    open(0, tree("docs"));
    // Without the tree option the button is hidden and F12 does nothing.
    EXPECT_FALSE(form->TreeButton()->isVisible()) << "no tree button without the tree option";
    QTest::keyClick(form.get(), Qt::Key_F12);
    EXPECT_FALSE(form->TreeShown());

    open(OpenSaveBit(osoAllowTree), tree("docs"));
    QTest::keyClick(form.get(), Qt::Key_F12);
    EXPECT_TRUE(form->TreeShown());
    EXPECT_TRUE(HasOption(form->Options(), osoShowTree));
    // With the tree shown the links run combo to tree to list.
    EXPECT_EQ(form->ShellCombo()->ShellTree(), form->ShellTree());
    EXPECT_EQ(form->ShellTree()->ShellList(), form->ShellList());
    // A name typed at once is read in the folder the tree went to, though
    // the list follows the tree only after a pause.
    tree.createFile(QStringLiteral("docs/sub/inner.txt"), "i");
    form->ShellCombo()->SelectedFolder().SetPath(tree("docs/sub"));
    form->FileNameEdit()->setText(QStringLiteral("inner.txt"));
    form->done(QDialog::Accepted);
    EXPECT_EQ(form->Files().join(QLatin1Char('|')).toStdString(), tree("docs/sub/inner.txt").toStdString())
        << messages.join(QLatin1Char('|')).toStdString();
    // F12 twice shows and then hides the tree; hidden, the combo links to the list directly and
    // the show-tree option is cleared.
    open(OpenSaveBit(osoAllowTree), tree("docs"));
    QTest::keyClick(form.get(), Qt::Key_F12);
    QTest::keyClick(form.get(), Qt::Key_F12);
    EXPECT_FALSE(form->TreeShown());
    EXPECT_FALSE(HasOption(form->Options(), osoShowTree));
    EXPECT_EQ(form->ShellCombo()->ShellList(), form->ShellList());
    // The list still follows the combo.
    form->ShellCombo()->SelectedFolder().SetPath(tree("docs/sub"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->ShellList()->FolderPath() == tree("docs/sub"); }, kTimeoutMs));
}

TEST_F(FormTest, PlacesGoWhereTheySayAndShowWhereTheListIs)
{
    open(0, tree("docs"));
    ASSERT_FALSE(form->Places().empty());
    const TVtPlaceData& home = form->Places().front();
    // The first place is the home folder, in cleaned form so it compares exactly with FolderPath.
    EXPECT_EQ(home.Path, QDir::cleanPath(QDir::homePath()));
    // A place button is checked only while the list shows its folder.
    EXPECT_FALSE(form->PlaceButton(0)->isChecked());
    form->PlaceButton(0)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->ShellList()->FolderPath() == home.Path; }, kTimeoutMs));
    EXPECT_TRUE(form->PlaceButton(0)->isChecked());
    // Searched by special-folder number rather than position, so the order of places does not
    // matter.
    int computer = -1;
    for (int i = 0; i < int(form->Places().size()); ++i)
        if (form->Places()[i].SpecialFolder == kComputerFolderNumber)
            computer = i;
    ASSERT_GE(computer, 0) << "Computer is a place";
    form->PlaceButton(computer)->click();
    EXPECT_TRUE(form->PlaceButton(computer)->isChecked());
    // Checking one place unchecks the one that was checked before.
    EXPECT_FALSE(form->PlaceButton(0)->isChecked());
}

TEST_F(FormTest, StatusLineSaysWhatTheFilterAndTheHiddenRuleLeaveOut)
{
    tree.createFile(QStringLiteral("docs/.hidden.txt"), "h");
    form = std::make_unique<TVtShellOpenSaveForm>();
    form->SetOptions(0);  // hidden files not shown
    form->SetFilter(QStringLiteral("PDF|*.pdf"));
    form->SetFilterIndex(1);
    form->SetInitialDir(tree("docs"));
    form->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->IsRunning() && form->ShellList()->count() > 0; }, kTimeoutMs));
    // sub and c.pdf shown; a.txt and b.txt filtered; .hidden.txt hidden.
    EXPECT_EQ(form->StatusLine()->text(), QStringLiteral("2 items; 2 hidden by the filter *.pdf; 1 hidden file"));
    EXPECT_EQ(captionsShown(), QStringList({QStringLiteral("c.pdf"), QStringLiteral("sub")}));
    ASSERT_TRUE(form->ShowExcludedButton()->isVisible());

    // Showing excluded items lists them greyed, through isCut, but leaves the status counts as
    // they were.
    form->ShowExcludedButton()->click();
    EXPECT_EQ(captionsShown(), QStringList({QStringLiteral(".hidden.txt"), QStringLiteral("a.txt"),
                                            QStringLiteral("b.txt"), QStringLiteral("c.pdf"), QStringLiteral("sub")}));
    EXPECT_TRUE(itemNamed(QStringLiteral("a.txt"))->isCut()) << "shown greyed";
    EXPECT_FALSE(itemNamed(QStringLiteral("c.pdf"))->isCut());
    EXPECT_EQ(form->StatusLine()->text(), QStringLiteral("2 items; 2 hidden by the filter *.pdf; 1 hidden file"));

    // A file arriving outside is counted on the next refresh.
    form->ShowExcludedButton()->click();
    tree.createFile(QStringLiteral("docs/d.txt"), "d");
    form->ShellList()->RefreshList();
    EXPECT_EQ(form->StatusLine()->text(), QStringLiteral("2 items; 3 hidden by the filter *.pdf; 1 hidden file"));
    // One item and nothing excluded give the singular with no filter or hidden parts.
    EXPECT_EQ(TVtShellOpenSaveForm::StatusText({1, 0, 0}, QString()), QStringLiteral("1 item"));
}

TEST_F(FormTest, TypingInTheListSelectsByName)
{
    open(0, tree("docs"));
    form->ShellList()->setFocus();
    // Typing "b" in the view selects the first item starting with b, which also fills the name
    // box.
    QTest::keyClicks(form->ShellList()->currentView(), QStringLiteral("b"));
    ASSERT_NE(form->ShellList()->selectedItem(), nullptr);
    EXPECT_EQ(form->ShellList()->selectedItem()->caption(), QStringLiteral("b.txt"));
    EXPECT_EQ(form->FileNameEdit()->text(), QStringLiteral("b.txt"));
}

TEST_F(FormTest, OkOnASlowVolumeNeverWaitsOnTheWindowsThread)
{
    const QString share = tree("docs");
    // The environment variable marks docs as a slow volume for this test. The Unset guard removes
    // it however the test exits.
    qputenv("VANTREL_SLOW_VOLUMES", share.toUtf8());
    struct Unset {
        ~Unset() { qunsetenv("VANTREL_SLOW_VOLUMES"); }
    } unset;
    auto openListed = [&](TVtOpenSaveOptions options) {
        open(options, share);
        // ListedWhole means the list read the whole folder, so its contents can answer name
        // lookups.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->ShellList()->ListedWhole(); }, kTimeoutMs));
        messages.clear();
    };

    // A name the shown folder listed answers from the list: the file went
    // behind the list's back and the server is silent, yet OK takes it.
    openListed(OpenSaveBit(osoFileMustExist));
    {
        // VolumeHold blocks the volume. a.txt is deleted behind the list's back, yet OK must take
        // it from the list without asking the server.
        VolumeHold server(share);
        ASSERT_TRUE(QFile::remove(tree("docs/a.txt")));
        // With only 300 ms to wait, a lookup on the held volume would time out with a message, as
        // the last block shows. No message here proves the list answered.
        form->SetServerWaitMs(300);
        EXPECT_TRUE(pressOk(QStringLiteral("a.txt")));
        EXPECT_EQ(form->Files(), QStringList{tree("docs/a.txt")});
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    }

    // Any other name is looked up on the volume's threads while the form
    // waits with its input off and says what it is checking.
    openListed(OpenSaveBit(osoFileMustExist));
    // Made after the listing, so the list does not know late.txt and a lookup on the volume is
    // needed.
    tree.createFile(QStringLiteral("docs/late.txt"), "l");
    {
        VolumeHold server(share);
        bool sawWait = false;
        // pressOk returns only when the lookup ends, so this timer fires during the wait. It
        // records the checking state (name box and OK off, Cancel on, status naming the file) and
        // then releases the server.
        QTimer::singleShot(100, form.get(), [&] {
            sawWait = form->IsChecking() && !form->FileNameEdit()->isEnabled() && !form->OpenButton()->isEnabled()
                      && form->CancelButton()->isEnabled()
                      && form->StatusLine()->text() == QStringLiteral("Checking late.txt\u2026");
            server.Release();
        });
        EXPECT_TRUE(pressOk(QStringLiteral("late.txt")));
        EXPECT_TRUE(sawWait);
        EXPECT_EQ(form->Files(), QStringList{tree("docs/late.txt")});
    }

    // A server that does not answer is named; the form stays, name kept.
    openListed(OpenSaveBit(osoFileMustExist));
    {
        VolumeHold server(share);
        // The server stays held and the wait is short: the lookup gives up, names the folder once
        // and hands input back with the name kept.
        form->SetServerWaitMs(300);
        EXPECT_FALSE(pressOk(QStringLiteral("other.txt")));
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages.first(), QStringLiteral("The server holding %1 does not answer.").arg(share));
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->FileNameEdit()->text(), QStringLiteral("other.txt"));
        EXPECT_TRUE(form->FileNameEdit()->isEnabled());
        EXPECT_FALSE(form->IsChecking());

        // Cancel ends the wait and the dialog at once.
        form->SetServerWaitMs(kTimeoutMs * 2);
        QElapsedTimer clock;
        clock.start();
        QTimer::singleShot(100, form.get(), [&] { form->CancelButton()->click(); });
        EXPECT_FALSE(pressOk(QStringLiteral("other.txt")));
        EXPECT_LT(clock.elapsed(), kTimeoutMs);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(form->result(), QDialog::Rejected);
    }
}
