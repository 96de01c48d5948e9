// The document frame as a user meets it inside the first panel: the path
// bar, the buttons that follow history, depth and selection, the views, and
// the selection's answers to the side column.
#include "WorkspaceFixture.h"

#include "platform/posix/FileNameCodec.h"
#include "widgets/VtLinkLabel.h"

#include <QDir>
#include <QFile>

using namespace app;
using namespace workspacetest;

namespace {

class DocumentFrameTest : public WorkspaceTest {
protected:
    TFDFrame& firstFrame()
    {
        TForm3& f = open();
        EXPECT_EQ(f.Panels->size(), 1);
        TFDFrame* frame = TForm3::FrameOf(f.Panels->value(0));
        EXPECT_TRUE(frame);
        return *frame;
    }
    static QMap<QString, bool> enabled(const TFDFrame& frame)
    {
        QMap<QString, bool> states;
        for (widgets::TVtToolButton* b : {frame.tbbMoveBack, frame.tbbMoveForward, frame.tbbGoUp, frame.tbbOpen,
                                          frame.tbbEdit, frame.tbbDelete, frame.tbbNewFolder})
            states[b->objectName()] = b->isEnabled();
        return states;
    }
    static QMap<QString, bool> expected(bool back, bool forward, bool up, bool open, bool del)
    {
        return {{"tbbMoveBack", back}, {"tbbMoveForward", forward}, {"tbbGoUp", up},   {"tbbOpen", open},
                {"tbbEdit", open},     {"tbbDelete", del},          {"tbbNewFolder", true}};
    }
};

}  // namespace

TEST_F(DocumentFrameTest, BrowsesBelowTheRecordFolderAndNeverAboveIt)
{
    TFDFrame& frame = firstFrame();
    EXPECT_EQ(frame.CurrentPath(), record("Order 1234"));
    EXPECT_EQ(pathBar(frame), (QStringList{"Documents in  ", "*Order 1234"}));
    EXPECT_EQ(enabled(frame), expected(false, false, false, false, false));
    EXPECT_FALSE(itemNamed(*frame.ShellList, " .. ")) << "no way up from the record folder";

    enter(frame, "Drawings");
    EXPECT_EQ(frame.CurrentPath(), record("Order 1234/Drawings"));
    EXPECT_EQ(pathBar(frame), (QStringList{"Documents in  ", "[Order 1234]", " / ", "*Drawings"}));
    EXPECT_EQ(frame.DisplayPath(), QStringLiteral("Order 1234/Drawings/"));
    EXPECT_EQ(frame.FolderLevel(), 1);
    EXPECT_EQ(enabled(frame), expected(true, false, true, false, false));
    ASSERT_TRUE(itemNamed(*frame.ShellList, "Plan.txt"));

    enter(frame, "Old");
    EXPECT_EQ(pathBar(frame), (QStringList{"Documents in  ", "[Order 1234]", " / ", "[Drawings]", " / ", "*Old"}));

    // The path bar's link to the record folder: its own click rebuilds the
    // bar, so the tree reports at once here to make the label go mid-click.
    frame.ShellTree->setChangeDelay(0);
    auto* link = frame.pathPanel->findChild<widgets::TVtLinkLabel*>();
    ASSERT_TRUE(link);
    ASSERT_EQ(link->text(), QStringLiteral("Order 1234"));
    QTest::mouseClick(link, Qt::LeftButton);
    settle(frame);
    EXPECT_EQ(frame.CurrentPath(), record("Order 1234"));
    EXPECT_EQ(pathBar(frame), (QStringList{"Documents in  ", "*Order 1234"}));
    EXPECT_EQ(enabled(frame), expected(true, false, false, false, false));

    frame.tbbMoveBack->click();
    settle(frame);
    EXPECT_EQ(frame.CurrentPath(), record("Order 1234/Drawings/Old"));
    EXPECT_EQ(enabled(frame), expected(true, true, true, false, false));

    frame.tbbGoUp->click();
    settle(frame);
    EXPECT_EQ(frame.CurrentPath(), record("Order 1234/Drawings"));
    frame.tbbGoUp->click();
    settle(frame);
    EXPECT_EQ(frame.CurrentPath(), record("Order 1234"));
    EXPECT_FALSE(frame.tbbGoUp->isEnabled());
    // Backspace at the record folder goes nowhere.
    QTest::keyClick(frame.ShellList->currentView(), Qt::Key_Backspace);
    settle(frame);
    EXPECT_EQ(frame.CurrentPath(), record("Order 1234"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// A link inside the record to a folder elsewhere opens under the link's own
// name: the panel still shows where in the record the user is.
TEST_F(DocumentFrameTest, ALinkToAFolderOutsideTheRecordStaysInsideIt)
{
    tree.createFile("elsewhere/Secret.txt", "x");
    ASSERT_TRUE(QFile::link(tree("elsewhere"), record("Order 1234/Shared")));
    TFDFrame& frame = firstFrame();
    enter(frame, "Shared");
    EXPECT_EQ(frame.CurrentPath(), record("Order 1234/Shared"));
    EXPECT_EQ(frame.ShellList->Path(), record("Order 1234/Shared") + "/");
    EXPECT_TRUE(itemNamed(*frame.ShellList, "Secret.txt"));
    EXPECT_EQ(pathBar(frame), (QStringList{"Documents in  ", "[Order 1234]", " / ", "*Shared"}));
    frame.tbbGoUp->click();
    settle(frame);
    EXPECT_EQ(frame.CurrentPath(), record("Order 1234"));
    EXPECT_FALSE(frame.tbbGoUp->isEnabled());
}

TEST_F(DocumentFrameTest, SelectionDrivesTheButtonsAndTheAnswers)
{
    TFDFrame& frame = firstFrame();
    select(*frame.ShellList, {"Small.txt"});
    EXPECT_EQ(enabled(frame), expected(false, false, false, true, true));
    EXPECT_EQ(frame.SelectedFileText(), QStringLiteral("Small.txt"));
    EXPECT_EQ(frame.SelectedPathText(), QStringLiteral("Order 1234/"));
    EXPECT_EQ(frame.SelectedSizeKB(), 0);

    select(*frame.ShellList, {"Two.bin"});
    EXPECT_EQ(frame.SelectedSizeKB(), 2);

    select(*frame.ShellList, {"Small.txt", "Two.bin"});
    EXPECT_EQ(enabled(frame), expected(false, false, false, false, true));
    EXPECT_EQ(frame.SelectedCount(), 2);
    EXPECT_EQ(frame.SelectedFileText(), QStringLiteral("(multiple)"));
    // A file that vanished before the list heard of it adds nothing.
    ASSERT_TRUE(QFile::remove(record("Order 1234/Small.txt")));
    EXPECT_EQ(frame.SelectedSizeKB(), 2);

    frame.ShellList->clearSelection();
    EXPECT_EQ(frame.SelectedFileText(), QString());
    EXPECT_EQ(frame.SelectedPathText(), QString());
}

TEST_F(DocumentFrameTest, OpensDocumentsAndEntersFoldersInThePanel)
{
    TFDFrame& frame = firstFrame();
    select(*frame.ShellList, {"Notes.txt"});
    frame.tbbOpen->click();
    ASSERT_EQ(launcher->opened.size(), 1);
    EXPECT_EQ(launcher->opened.first(), platform::encodeFileName(record("Order 1234/Notes.txt")));

    select(*frame.ShellList, {"Drawings"});
    frame.tbbOpen->click();
    settle(frame);
    EXPECT_EQ(frame.CurrentPath(), record("Order 1234/Drawings"));
    EXPECT_EQ(launcher->opened.size(), 1) << "a folder is entered, not launched";
}

TEST_F(DocumentFrameTest, NewFolderMakesAFolderAndOpensItsName)
{
    TFDFrame& frame = firstFrame();
    frame.tbbNewFolder->click();
    EXPECT_TRUE(QFileInfo(record("Order 1234/New Folder")).isDir());
    EXPECT_TRUE(frame.ShellList->isEditing());
    frame.tbbNewFolder->click();
    EXPECT_TRUE(QFileInfo(record("Order 1234/New Folder (2)")).isDir())
        << QDir(record("Order 1234")).entryList().join(", ").toStdString();
}

TEST_F(DocumentFrameTest, DeleteMovesTheSelectionToTheTrashOnlyFromTheFocusedList)
{
    TFDFrame& frame = firstFrame();
    select(*frame.ShellList, {"Notes.txt", "Small.txt"});

    // The list does not have the focus: the button leaves everything alone.
    form->linkOpenStore->setFocus();
    frame.tbbDelete->click();
    QTest::qWait(100);  // the deletion would run on the next turn of the loop
    EXPECT_TRUE(QFile::exists(record("Order 1234/Notes.txt")));

    frame.ShellList->currentView()->setFocus();
    frame.tbbDelete->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(record("Order 1234/Notes.txt")); }, 5000));
    EXPECT_FALSE(QFile::exists(record("Order 1234/Small.txt")));
    const QString trash = testenv::home() + "/.local/share/Trash/files/";
    EXPECT_TRUE(QFile::exists(trash + "Notes.txt"));
    EXPECT_TRUE(QFile::exists(trash + "Small.txt"));
    QTest::qWait(frame.ShellList->kUpdateDelayMs + 200);
    EXPECT_FALSE(itemNamed(*frame.ShellList, "Notes.txt"));
    EXPECT_TRUE(itemNamed(*frame.ShellList, "Two.bin"));
}

TEST_F(DocumentFrameTest, OneViewButtonIsDownAfterEveryViewClick)
{
    TFDFrame& frame = firstFrame();
    auto down = [&] {
        QStringList names;
        for (widgets::TVtToolButton* b : {frame.tbbViewThumbnails, frame.tbbIcons, frame.tbbListView,
                                          frame.tbbReportView})
            if (b->down())
                names << b->objectName();
        return names;
    };
    EXPECT_TRUE(down().isEmpty()) << "none is down at start, although the list shows icons";
    EXPECT_EQ(frame.ShellList->viewStyle(), framework::ViewStyle::Icon);

    frame.tbbViewThumbnails->click();
    frame.tbbViewThumbnails->click();
    EXPECT_EQ(down(), QStringList{"tbbViewThumbnails"});
    EXPECT_TRUE(frame.ShellList->Thumbnails());

    frame.tbbReportView->click();
    EXPECT_EQ(down(), QStringList{"tbbReportView"});
    EXPECT_FALSE(frame.ShellList->Thumbnails());
    EXPECT_EQ(frame.ShellList->viewStyle(), framework::ViewStyle::Report);

    frame.tbbListView->click();
    frame.tbbListView->click();
    EXPECT_EQ(down(), QStringList{"tbbListView"});
}
