// The document frame as a user meets it inside the first panel: the path
// bar, the buttons that follow history, depth and selection, the views, and
// the selection's answers to the side column.
#include "WorkspaceFixture.h"

#include "ChangeMarker.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/uiobjects/ReadOnlyCopy.h"
#include "PostedDelivery.h"
#include "widgets/VtLinkLabel.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <functional>
#include <unistd.h>

using namespace app;
using namespace workspacetest;

namespace {

// Turns a path into the byte form that the POSIX calls below take, so symlink and rename see the
// same encoding the application uses for file names.
QByteArray raw(const QString& path) { return platform::encodeFileName(path); }

// Works the frame of the only panel; enabled and expected turn the toolbar's state into one map
// each, so a failed comparison shows every button at once.
class DocumentFrameTest : public WorkspaceTest {
protected:
    TFDFrame& firstFrame()
    {
        TForm3& f = open();
        // The fixture's workspace opens with a single panel.
        EXPECT_EQ(f.Panels->size(), 1);
        TFDFrame* frame = TForm3::FrameOf(f.Panels->value(0));
        EXPECT_TRUE(frame);
        return *frame;
    }
    static QMap<QString, bool> enabled(const TFDFrame& frame)
    {
        // Keyed by object name, so the map lines up with the keys that expected builds.
        QMap<QString, bool> states;
        for (widgets::TVtToolButton* b : {frame.tbbMoveBack, frame.tbbMoveForward, frame.tbbGoUp, frame.tbbOpen,
                                          frame.tbbEdit, frame.tbbDelete, frame.tbbNewFolder})
            states[b->objectName()] = b->isEnabled();
        return states;
    }
    // Edit follows the same flag as Open, and New Folder is on in every case; for example
    // expected(true, false, true, false, false) means only Back, Go up and New Folder are enabled.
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
    // The path bar's parts: a caption, then the folders, with earlier folders bracketed and
    // separated by " / " and the current one marked by a leading asterisk.
    EXPECT_EQ(pathBar(frame), (QStringList{"Documents in  ", "*Order 1234"}));
    EXPECT_EQ(enabled(frame), expected(false, false, false, false, false));
    EXPECT_FALSE(itemNamed(*frame.ShellList, " .. ")) << "no way up from the record folder";

    enter(frame, "Drawings");
    EXPECT_EQ(frame.CurrentPath(), record("Order 1234/Drawings"));
    EXPECT_EQ(pathBar(frame), (QStringList{"Documents in  ", "[Order 1234]", " / ", "*Drawings"}));
    EXPECT_EQ(frame.DisplayPath(), QStringLiteral("Order 1234/Drawings/"));
    // One level below the record folder.
    EXPECT_EQ(frame.FolderLevel(), 1);
    EXPECT_EQ(enabled(frame), expected(true, false, true, false, false));
    ASSERT_TRUE(itemNamed(*frame.ShellList, "Plan.txt"));

    enter(frame, "Old");
    EXPECT_EQ(pathBar(frame), (QStringList{"Documents in  ", "[Order 1234]", " / ", "[Drawings]", " / ", "*Old"}));

    // The path bar's link to the record folder: its own click rebuilds the
    // bar, so the tree reports at once here to make the label go mid-click.
    frame.ShellTree->setChangeDelay(0);
    // The first link label in the path panel is the one to the record folder, as the text check
    // confirms.
    auto* link = frame.pathPanel->findChild<widgets::TVtLinkLabel*>();
    ASSERT_TRUE(link);
    ASSERT_EQ(link->text(), QStringLiteral("Order 1234"));
    QTest::mouseClick(link, Qt::LeftButton);
    settle(frame);
    EXPECT_EQ(frame.CurrentPath(), record("Order 1234"));
    EXPECT_EQ(pathBar(frame), (QStringList{"Documents in  ", "*Order 1234"}));
    // After the link click Back is on and Forward off: the click counts as a new step in the
    // history.
    EXPECT_EQ(enabled(frame), expected(true, false, false, false, false));

    // Back returns to the folder the link was clicked from, not to Drawings.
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
    // Go up is off at the record folder.
    EXPECT_FALSE(frame.tbbGoUp->isEnabled());
    // Backspace at the record folder goes nowhere.
    QTest::keyClick(frame.ShellList->currentView(), Qt::Key_Backspace);
    settle(frame);
    EXPECT_EQ(frame.CurrentPath(), record("Order 1234"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// A link below the record folder may lead anywhere, up to the workspace
// root: the panel never enters one that leads out, whichever way it is
// asked to, and says where it leads.
TEST_F(DocumentFrameTest, ALinkLeadingOutsideTheRecordIsNeverEntered)
{
    // A file outside every record, for the link to elsewhere to point at.
    tree.createFile("elsewhere/Secret.txt", "x");
    const QString order = record("Order 1234");
    struct Link {
        const char* name;
        QString text;
        QString leadsTo;
    };
    // Each link is made in the record folder under name with text as its target; leadsTo is where
    // it resolves, compared below in canonical form.
    const QList<Link> links = {
        {"up", "..", root()},
        {"Shared", tree("elsewhere"), tree("elsewhere")},
        {"Estimate", "../Estimate 1843", record("Estimate 1843")},
        // Through a folder of the record and out again.
        {"Around", "Drawings/../../Store", record("Store")},
        // A link to a link that leads out.
        {"Chain", "up/Marlo (3241)", record("Marlo (3241)")},
    };
    // The links exist before the frame opens, so its first listing already holds them.
    for (const Link& link : links)
        ASSERT_EQ(::symlink(raw(link.text).constData(), raw(order + "/" + link.name).constData()), 0);
    TFDFrame& frame = firstFrame();
    // Checks that the panel stayed in the record folder in its path, its list and its path bar,
    // and that the notice names the link and where it leads.
    auto refused = [&](const QString& name, const QString& target) {
        EXPECT_EQ(frame.CurrentPath(), order);
        EXPECT_EQ(frame.ShellList->Path(), order + "/");
        EXPECT_EQ(pathBar(frame), (QStringList{"Documents in  ", "*Order 1234"}));
        EXPECT_EQ(frame.Notice(), QStringLiteral("\"%1\" leads outside this record, to %2").arg(name, target));
    };
    // Whatever said before goes with the next folder entered.
    auto clearNotice = [&] {
        // Entering a folder and going back up clears the notice, so each case starts with none and
        // a notice left from the case before cannot pass for a new one.
        enter(frame, "Drawings");
        frame.tbbGoUp->click();
        settle(frame);
        ASSERT_EQ(frame.Notice(), QString());
    };
    for (const Link& link : links) {
        SCOPED_TRACE(link.name);
        clearNotice();
        enter(frame, link.name);
        // canonicalFilePath resolves the chain of links and any ".." parts, for example
        // "Drawings/../../Store" to the real Store record folder.
        refused(link.name, QFileInfo(link.leadsTo).canonicalFilePath());
    }

    // The link that leads to the workspace root, used by each way below.
    const QString up = order + "/up";
    // Each way the frame can be asked to enter a folder: the Open button, the Return key, and
    // paths handed straight to the list or the tree.
    const QList<std::pair<const char*, std::function<void()>>> ways = {
        {"Open button", [&] { select(*frame.ShellList, {"up"}); frame.tbbOpen->click(); }},
        {"Enter key",
         [&] {
             select(*frame.ShellList, {"up"});
             QTest::keyClick(frame.ShellList->currentView(), Qt::Key_Return);
         }},
        {"path given to the list", [&] { frame.ShellList->SetPath(up); }},
        {"path given to the tree", [&] { frame.ShellTree->SetSelectedFolder(up); }},
        {"path outside given to the tree", [&] { frame.ShellTree->SetSelectedFolder(root()); }},
    };
    // The same refusal is expected whichever way is taken.
    for (const auto& [way, act] : ways) {
        SCOPED_TRACE(way);
        clearNotice();
        // Each act starts from the record folder with no notice.
        act();
        // Lets any deferred navigation run before the check.
        settle(frame);
        // A path outside is refused by its text; a link by where it leads.
        if (QLatin1String(way).contains(QLatin1String("outside")))
            refused("VantrelFD", root());
        else
            refused("up", QFileInfo(root()).canonicalFilePath());
    }
    // None of the ways opened the link as a document instead.
    EXPECT_TRUE(launcher->opened.isEmpty());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(DocumentFrameTest, ALinkToAFolderInsideTheSameRecordIsEntered)
{
    const QString order = record("Order 1234");
    // A relative link to a folder inside the record, and an absolute one to a folder two levels
    // down.
    ASSERT_EQ(::symlink("Drawings", raw(order + "/Plans").constData()), 0);
    ASSERT_EQ(::symlink(raw(order + "/Drawings/Old").constData(), raw(order + "/Older").constData()), 0);
    TFDFrame& frame = firstFrame();
    enter(frame, "Plans");
    // The panel keeps the link's own path rather than the folder it resolves to.
    EXPECT_EQ(frame.CurrentPath(), order + "/Plans");
    EXPECT_TRUE(itemNamed(*frame.ShellList, "Plan.txt"));
    // The path bar names the link too.
    EXPECT_EQ(pathBar(frame), (QStringList{"Documents in  ", "[Order 1234]", " / ", "*Plans"}));
    frame.tbbGoUp->click();
    settle(frame);
    enter(frame, "Older");
    EXPECT_EQ(frame.CurrentPath(), order + "/Older");
    // A link that stays inside raises no notice.
    EXPECT_EQ(frame.Notice(), QString());
}

// Back and Forward ask again: a folder replaced by a link that leads out
// since it was visited is not entered, and the history stays as it was.
TEST_F(DocumentFrameTest, HistoryDoesNotStepIntoAFolderSinceTurnedIntoALinkOutside)
{
    const QString order = record("Order 1234");
    TFDFrame& frame = firstFrame();
    enter(frame, "Drawings");
    frame.tbbGoUp->click();
    settle(frame);
    // Drawings, visited before, is moved aside and its name becomes a link to the parent, so the
    // history entry now leads out.
    ASSERT_EQ(std::rename(raw(order + "/Drawings").constData(), raw(order + "/Drawings.old").constData()), 0);
    ASSERT_EQ(::symlink("..", raw(order + "/Drawings").constData()), 0);
    // The Back step is checked where it leads at the time of the click, not when it was recorded.
    frame.tbbMoveBack->click();
    settle(frame);
    EXPECT_EQ(frame.CurrentPath(), order);
    EXPECT_EQ(frame.ShellList->Path(), order + "/");
    EXPECT_EQ(frame.Notice(), "\"Drawings\" leads outside this record, to " + QFileInfo(root()).canonicalFilePath());
    // Back still on and Forward still off, as they were before the click, so the step was not
    // consumed.
    EXPECT_TRUE(frame.tbbMoveBack->isEnabled());
    EXPECT_FALSE(frame.tbbMoveForward->isEnabled());
}

// On a slow volume the window never waits for the server to say where a
// link leads: the folder is entered once the volume's threads answered. A
// plain folder is entered at once, as the listing saw it.
TEST_F(DocumentFrameTest, OnASlowVolumeALinkIsCheckedAwayFromTheWindow)
{
    const QString order = record("Order 1234");
    // One link that leads out and one that stays inside, both to be checked away from the window.
    ASSERT_EQ(::symlink("..", raw(order + "/up").constData()), 0);
    ASSERT_EQ(::symlink("Drawings", raw(order + "/Plans").constData()), 0);
    // Marks the workspace root as a slow volume; Unset's destructor removes the setting however
    // the test leaves.
    qputenv("VANTREL_SLOW_VOLUMES", root().toUtf8());
    struct Unset {
        ~Unset() { qunsetenv("VANTREL_SLOW_VOLUMES"); }
    } unset;
    TFDFrame& frame = firstFrame();
    // On a slow volume the listing arrives later, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return itemNamed(*frame.ShellList, "Plans"); }, 5000));

    // A folder the listing saw as no link needs no answer from the server.
    enter(frame, "Drawings");
    // Entered at once, with no wait.
    EXPECT_EQ(frame.CurrentPath(), order + "/Drawings");
    frame.tbbGoUp->click();
    settle(frame);
    ASSERT_TRUE(QTest::qWaitFor([&] { return itemNamed(*frame.ShellList, "Plans"); }, 5000));

    select(*frame.ShellList, {"Plans"});
    frame.tbbOpen->click();
    // Checked right after the click, before any event is delivered.
    EXPECT_EQ(frame.CurrentPath(), order) << "decided on the window's thread";
    EXPECT_EQ(frame.Notice(), QStringLiteral("Finding out where \"Plans\" leads…"));
    // The path changes only once the volume's answer is delivered, and the folder's listing
    // follows after that.
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.CurrentPath() == order + "/Plans"; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return itemNamed(*frame.ShellList, "Plan.txt"); }, 5000));

    // Back at the record folder and forward again: answered already.
    frame.tbbMoveBack->click();
    settle(frame);
    ASSERT_EQ(frame.CurrentPath(), order);
    frame.tbbMoveForward->click();
    settle(frame);
    // Forward needs no new answer, so settle alone is enough to reach the link's folder.
    EXPECT_EQ(frame.CurrentPath(), order + "/Plans");

    frame.tbbGoUp->click();
    settle(frame);
    ASSERT_TRUE(QTest::qWaitFor([&] { return itemNamed(*frame.ShellList, "up"); }, 5000));
    select(*frame.ShellList, {"up"});
    frame.tbbOpen->click();
    // The refusal also comes only after the answer, so the wait is for the notice.
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.Notice().contains("leads outside"); }, 5000));
    EXPECT_EQ(frame.Notice(), "\"up\" leads outside this record, to " + QFileInfo(root()).canonicalFilePath());
    EXPECT_EQ(frame.CurrentPath(), order);
    EXPECT_EQ(frame.ShellList->Path(), order + "/");
}

TEST_F(DocumentFrameTest, SelectionDrivesTheButtonsAndTheAnswers)
{
    TFDFrame& frame = firstFrame();
    select(*frame.ShellList, {"Small.txt"});
    // One file selected: Open, Edit and Delete are on.
    EXPECT_EQ(enabled(frame), expected(false, false, false, true, true));
    EXPECT_EQ(frame.SelectedFileText(), QStringLiteral("Small.txt"));
    EXPECT_EQ(frame.SelectedPathText(), QStringLiteral("Order 1234/"));
    // For example 1023 bytes give 1 KB, not 0.
    EXPECT_EQ(frame.SelectedSizeKB(), 1) << "1023 bytes round up, as in the details column";

    select(*frame.ShellList, {"Two.bin"});
    EXPECT_EQ(frame.SelectedSizeKB(), 2);

    // With two files selected Open and Edit turn off while Delete stays on, and the name field
    // reads "(multiple)".
    select(*frame.ShellList, {"Small.txt", "Two.bin"});
    EXPECT_EQ(enabled(frame), expected(false, false, false, false, true));
    EXPECT_EQ(frame.SelectedCount(), 2);
    EXPECT_EQ(frame.SelectedSizeKB(), 3);
    EXPECT_EQ(frame.SelectedFileText(), QStringLiteral("(multiple)"));
    // A file that vanished before the list heard of it adds nothing.
    ASSERT_TRUE(QFile::remove(record("Order 1234/Small.txt")));
    EXPECT_EQ(frame.SelectedSizeKB(), 2);

    frame.ShellList->clearSelection();
    // An empty selection leaves both texts empty.
    EXPECT_EQ(frame.SelectedFileText(), QString());
    EXPECT_EQ(frame.SelectedPathText(), QString());
}

TEST_F(DocumentFrameTest, EditsDocumentsOpensReadOnlyCopiesAndEntersFoldersInThePanel)
{
    TFDFrame& frame = firstFrame();
    // The encoded path is what the launcher receives.
    const QByteArray notes = platform::encodeFileName(record("Order 1234/Notes.txt"));
    select(*frame.ShellList, {"Notes.txt"});
    // Edit opens the document itself.
    frame.tbbEdit->click();
    ASSERT_EQ(launcher->opened, QList<QByteArray>{notes});

    // Read-only: a copy the application cannot write back to the record.
    frame.tbbOpen->click();
    // Open makes a copy first, which can take longer, hence the ten-second wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return launcher->opened.size() == 2; }, 10000));
    const QByteArray copy = launcher->opened.last();
    // The copy sits in the read-only folder with " (read-only)" put before the extension.
    EXPECT_EQ(copy, platform::readOnlyCopyFolder() + "/Notes (read-only).txt");
    QFile copied(platform::decodeFileName(copy));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), "notes");
    // No write bit is left for owner, group or others.
    EXPECT_EQ(copied.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther), QFile::Permissions());

    select(*frame.ShellList, {"Drawings"});
    EXPECT_FALSE(frame.tbbEdit->isEnabled()) << "a folder has nothing to edit";
    frame.tbbOpen->click();
    settle(frame);
    EXPECT_EQ(frame.CurrentPath(), record("Order 1234/Drawings"));
    EXPECT_EQ(launcher->opened.size(), 2) << "a folder is entered, not launched";
}

TEST_F(DocumentFrameTest, NewFolderMakesAFolderAndOpensItsName)
{
    TFDFrame& frame = firstFrame();
    frame.tbbNewFolder->click();
    // New Folder creates the folder at once and starts editing its name in the list.
    EXPECT_TRUE(QFileInfo(record("Order 1234/New Folder")).isDir());
    EXPECT_TRUE(frame.ShellList->isEditing());
    // A second click finds the name taken and adds " (2)"; on failure the message lists the
    // folder's contents.
    frame.tbbNewFolder->click();
    EXPECT_TRUE(QFileInfo(record("Order 1234/New Folder (2)")).isDir())
        << QDir(record("Order 1234")).entryList().join(", ").toStdString();
}

TEST_F(DocumentFrameTest, DeleteMovesTheSelectionToTheTrashOnlyFromTheFocusedList)
{
    TFDFrame& frame = firstFrame();
    testenv::ChangeMarker marker;
    select(*frame.ShellList, {"Notes.txt", "Small.txt"});

    // The list does not have the focus: the button leaves everything alone.
    form->linkOpenStore->setFocus();
    // The focus is on a link of the form, not on the list, so the button must leave the files
    // alone.
    frame.tbbDelete->click();
    ASSERT_TRUE(testenv::deliverTimers(0));  // the deletion would run from a zero timer
    EXPECT_TRUE(QFile::exists(record("Order 1234/Notes.txt")));

    frame.ShellList->currentView()->setFocus();
    frame.tbbDelete->click();
    // The move to the trash happens after the click, so the test waits for the file to go.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(record("Order 1234/Notes.txt")); }, 5000));
    EXPECT_FALSE(QFile::exists(record("Order 1234/Small.txt")));
    // The trash under the test's own home folder receives both files by name.
    const QString trash = testenv::home() + "/.local/share/Trash/files/";
    EXPECT_TRUE(QFile::exists(trash + "Notes.txt"));
    EXPECT_TRUE(QFile::exists(trash + "Small.txt"));
    // The reports of the deletion have come and the update they started has
    // run.
    ASSERT_TRUE(marker.flush());
    // Delivers timers up to the list's update delay, so the delayed refresh has run before the
    // list is checked.
    ASSERT_TRUE(testenv::deliverTimers(frame.ShellList->kUpdateDelayMs));
    EXPECT_FALSE(itemNamed(*frame.ShellList, "Notes.txt"));
    // Files that were not selected stay listed.
    EXPECT_TRUE(itemNamed(*frame.ShellList, "Two.bin"));
}

TEST_F(DocumentFrameTest, OneViewButtonIsDownAfterEveryViewClick)
{
    TFDFrame& frame = firstFrame();
    // Names the view buttons shown down; exactly one is expected each time.
    auto down = [&] {
        QStringList names;
        for (widgets::TVtToolButton* b : {frame.tbbViewThumbnails, frame.tbbIcons, frame.tbbListView,
                                          frame.tbbReportView})
            if (b->down())
                names << b->objectName();
        return names;
    };
    EXPECT_EQ(down(), QStringList{"tbbIcons"}) << "the list starts with icons";
    EXPECT_EQ(frame.ShellList->viewStyle(), framework::ViewStyle::Icon);

    frame.tbbViewThumbnails->click();
    // A second click on the button already down leaves it down.
    frame.tbbViewThumbnails->click();
    EXPECT_EQ(down(), QStringList{"tbbViewThumbnails"});
    EXPECT_TRUE(frame.ShellList->Thumbnails());

    frame.tbbReportView->click();
    EXPECT_EQ(down(), QStringList{"tbbReportView"});
    // Report view turns thumbnails off.
    EXPECT_FALSE(frame.ShellList->Thumbnails());
    EXPECT_EQ(frame.ShellList->viewStyle(), framework::ViewStyle::Report);

    frame.tbbListView->click();
    frame.tbbListView->click();
    EXPECT_EQ(down(), QStringList{"tbbListView"});

    // The list's own menu changes the view too: the buttons follow it.
    frame.ShellList->SetViewStyle(framework::ViewStyle::Report);
    // A change made on the list itself moves the down button as well.
    EXPECT_EQ(down(), QStringList{"tbbReportView"});
    frame.ShellList->SetThumbnails(true);
    EXPECT_EQ(down(), QStringList{"tbbViewThumbnails"});
}

// Alt+Left and Alt+Right are the toolbar's Back and Forward: one history,
// which never reaches above the record folder.
TEST_F(DocumentFrameTest, HistoryKeysAndButtonsShareOneHistory)
{
    TFDFrame& frame = firstFrame();
    enter(frame, "Drawings");
    enter(frame, "Old");
    // Keys go to the list's current view, where the history keys are handled.
    QWidget* view = frame.ShellList->currentView();
    auto altKey = [&](Qt::Key key) {
        QTest::keyClick(view, key, Qt::AltModifier);
        settle(frame);
    };

    altKey(Qt::Key_Left);
    EXPECT_EQ(frame.CurrentPath(), record("Order 1234/Drawings"));
    EXPECT_EQ(enabled(frame), expected(true, true, true, false, false)) << "Forward follows the key";
    altKey(Qt::Key_Left);
    EXPECT_EQ(frame.CurrentPath(), record("Order 1234"));
    // At the record folder Back and Go up are off while Forward stays on.
    EXPECT_EQ(enabled(frame), expected(false, true, false, false, false));
    EXPECT_FALSE(itemNamed(*frame.ShellList, " .. ")) << "no way up from the record folder";
    // A third Alt+Left has nothing to go back to.
    altKey(Qt::Key_Left);
    EXPECT_EQ(frame.CurrentPath(), record("Order 1234")) << "nothing before the record folder";
    EXPECT_FALSE(itemNamed(*frame.ShellList, " .. "));

    frame.tbbMoveForward->click();
    settle(frame);
    EXPECT_EQ(frame.CurrentPath(), record("Order 1234/Drawings"));
    altKey(Qt::Key_Right);
    EXPECT_EQ(frame.CurrentPath(), record("Order 1234/Drawings/Old"));
    EXPECT_EQ(enabled(frame), expected(true, false, true, false, false));
    frame.tbbMoveBack->click();
    settle(frame);
    EXPECT_EQ(frame.CurrentPath(), record("Order 1234/Drawings"));
    // The list's path may or may not end in a slash, so one trailing slash is cut before
    // comparing.
    EXPECT_EQ(frame.ShellList->Path().chopped(frame.ShellList->Path().endsWith('/') ? 1 : 0),
              record("Order 1234/Drawings"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}
