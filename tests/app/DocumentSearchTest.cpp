// Finding documents from a panel: Ctrl+F opens the search line, what is
// typed lists the record's matching documents as a search folder, a found
// folder is shown where it lies, and Escape gives the list its folder back.
// The panel shows its own search and no other.
#include "WorkspaceFixture.h"

#include "platform/folders/SearchFolder.h"
#include "platform/posix/FileNameCodec.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

using namespace app;
using namespace workspacetest;

namespace {

// Adds three helpers to WorkspaceTest, meant to be used in order: firstFrame first, then search on
// that frame, then captions to read what the list holds.
class DocumentSearchTest : public WorkspaceTest {
protected:
    // Opens the form, waits for the window to be active, then for the first panel's list view to
    // take focus. search() sends Ctrl+F to that view, so it relies on both waits. Panels->value(0)
    // gives null instead of failing when no panel exists, and EXPECT_TRUE reports that.
    TFDFrame& firstFrame()
    {
        TForm3& f = open();
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        TFDFrame* frame = TForm3::FrameOf(f.Panels->value(0));
        EXPECT_TRUE(frame);
        QWidget* view = frame->ShellList->currentView();
        view->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, 5000));
        return *frame;
    }
    static QStringList captions(controls::TZavShellList& list)
    {
        // Sorting makes results comparable whatever order the search delivers them in.
        // QStringList::sort is case-sensitive by default, and a space (0x20) sorts before a dot
        // (0x2E), so "crane late.txt" comes before "crane.txt".
        QStringList names;
        for (int row = 0; row < list.count(); ++row)
            names.append(list.ShellItem(row)->caption());
        names.sort();
        return names;
    }
    // Types into the line as a user does and waits for the search to end.
    static void search(TFDFrame& frame, const QString& words)
    {
        QTest::keyClick(frame.ShellList->currentView(), Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(frame.searchBar->isVisible()) << "Ctrl+F opened no search line";
        ASSERT_TRUE(frame.searchEdit->hasFocus());
        // Selecting all first makes the typed words replace what an earlier search left in the
        // line, instead of being appended to it.
        frame.searchEdit->selectAll();
        QTest::keyClicks(frame.searchEdit, words);
        // Both conditions are needed: ShowsSearch alone can be true while the list is still
        // loading matches.
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame.ShowsSearch() && !frame.ShellList->IsLoading(); }, 10000));
    }
};

}  // namespace

TEST_F(DocumentSearchTest, CtrlFListsTheMatchesAndEscapeShowsTheFolderAgain)
{
    tree.createFile("program/VantrelFD/Order 1234/Drawings/Crane base.dwg", "x");
    tree.createFile("program/VantrelFD/Order 1234/Drawings/Old/letter.txt", "Dear sir,\nthe cr\u00e1ne arrives on Monday.\n");
    tree.createFile("program/VantrelFD/Marlo (3241)/crane.txt", "another record");
    TFDFrame& frame = firstFrame();
    // letter.txt matches only through its contents, where the word carries an accent, while the
    // query is in capitals. crane.txt lies outside the record and is not listed.
    search(frame, QStringLiteral("CRANE"));
    EXPECT_EQ(captions(*frame.ShellList), (QStringList{"Crane base.dwg", "letter.txt"}));
    EXPECT_EQ(frame.SearchStatus(), QStringLiteral("2 found."));
    // Only the list shows the search folder; CurrentPath stays at the record.
    EXPECT_EQ(frame.CurrentPath(), record("Order 1234")) << "the tree left the folder for the search";
    controls::TZavShellListItem* letter = itemNamed(*frame.ShellList, "letter.txt");
    ASSERT_TRUE(letter);
    EXPECT_EQ(letter->ItemPath(), record("Order 1234/Drawings/Old/letter.txt"));

    // Names only leaves the letter out; the line's words stay.
    frame.searchNamesOnly->setChecked(true);
    // Ticking names-only runs the search again without anything being typed, so the same wait is
    // repeated.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.ShowsSearch() && !frame.ShellList->IsLoading(); }, 10000));
    EXPECT_EQ(captions(*frame.ShellList), QStringList{"Crane base.dwg"});

    QTest::keyClick(frame.searchEdit, Qt::Key_Escape);
    EXPECT_FALSE(frame.searchBar->isVisible());
    EXPECT_FALSE(frame.ShowsSearch());
    EXPECT_EQ(frame.SearchStatus(), QString());
    // Path() ends in a slash, while CurrentPath() in the earlier checks does not.
    EXPECT_EQ(frame.ShellList->Path(), record("Order 1234") + "/");
    EXPECT_TRUE(itemNamed(*frame.ShellList, "Drawings")) << "the list did not show its folder again";
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(DocumentSearchTest, TypingAgainReplacesTheSearchAndTheWholeWorkspaceIsOnlyAskedFor)
{
    tree.createFile("program/VantrelFD/Marlo (3241)/crane.txt", "x");
    tree.createFile("program/VantrelFD/Order 1234/wagon.txt", "x");
    TFDFrame& frame = firstFrame();
    search(frame, QStringLiteral("crane"));
    EXPECT_EQ(captions(*frame.ShellList), QStringList{});
    // The first search is confined to the record, so the crane.txt under Marlo (3241) gives no
    // match.
    EXPECT_EQ(frame.SearchStatus(), QStringLiteral("Nothing found."));
    // Enter asks again: what came since is found.
    tree.createFile("program/VantrelFD/Order 1234/Drawings/crane late.txt", "x");
    // Return runs the same words again and picks up the file created after the first run.
    QTest::keyClick(frame.searchEdit, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.ShowsSearch() && !frame.ShellList->IsLoading(); }, 10000));
    EXPECT_EQ(captions(*frame.ShellList), QStringList{"crane late.txt"});

    // Index 1 widens the scope past the record, which brings in Marlo's crane.txt.
    frame.searchScope->setCurrentIndex(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.ShowsSearch() && !frame.ShellList->IsLoading(); }, 10000));
    EXPECT_EQ(captions(*frame.ShellList), (QStringList{"crane late.txt", "crane.txt"}));

    frame.searchEdit->clear();
    QTest::keyClicks(frame.searchEdit, QStringLiteral("wagon"));
    QTest::keyClick(frame.searchEdit, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.ShowsSearch() && !frame.ShellList->IsLoading(); }, 10000));
    EXPECT_EQ(captions(*frame.ShellList), QStringList{"wagon.txt"});

    // A search the panel did not start is never shown, nor a scope above
    // the record unless the whole workspace was chosen.
    platform::SearchSpec other;
    // This spec was built outside the panel, so its search is one the panel never started. The
    // panel must refuse it both when scoped to another record and when scoped to the workspace
    // root.
    other.scope = platform::encodeFileName(record("Marlo (3241)"));
    other.words = QStringLiteral("crane");
    EXPECT_FALSE(frame.MayShowFolder(platform::SearchFolder::idListOf(other).get()));
    other.scope = platform::encodeFileName(root());
    EXPECT_FALSE(frame.MayShowFolder(platform::SearchFolder::idListOf(other).get()));
    // ShowFolderApart is refused too, and the list afterwards still holds the panel's own
    // wagon.txt result.
    EXPECT_FALSE(frame.ShellList->ShowFolderApart(platform::SearchFolder::idListOf(other).get()));
    EXPECT_EQ(captions(*frame.ShellList), QStringList{"wagon.txt"});
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(DocumentSearchTest, AFoundFolderIsShownWhereItLies)
{
    TFDFrame& frame = firstFrame();
    search(frame, QStringLiteral("old"));
    ASSERT_EQ(captions(*frame.ShellList), QStringList{"Old"});
    // Entering a folder found by the search shows it at its real location and leaves search mode.
    // Its path is two levels below the record.
    enter(frame, "Old");
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.CurrentPath() == record("Order 1234/Drawings/Old"); }, 10000));
    EXPECT_FALSE(frame.ShowsSearch());
    EXPECT_FALSE(frame.searchBar->isVisible());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(DocumentSearchTest, AResultIsDeletedAsTheFileItNames)
{
    tree.createFile("program/VantrelFD/Order 1234/Drawings/Old/crane old.txt", "x");
    tree.createFile("program/VantrelFD/Order 1234/crane new.txt", "x");
    TFDFrame& frame = firstFrame();
    search(frame, QStringLiteral("crane"));
    ASSERT_EQ(captions(*frame.ShellList), (QStringList{"crane new.txt", "crane old.txt"}));
    select(*frame.ShellList, {"crane old.txt"});
    // A search result maps back to the file's real path, not to a place inside the search folder.
    EXPECT_EQ(frame.SelectedDocumentPath(), record("Order 1234/Drawings/Old/crane old.txt"));
    frame.ShellList->currentView()->setFocus();
    frame.tbbDelete->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(record("Order 1234/Drawings/Old/crane old.txt")); }, 5000));
    // A deleted result ends up in the user's trash under the freedesktop layout, files/ under
    // .local/share/Trash.
    EXPECT_TRUE(QFile::exists(testenv::home() + "/.local/share/Trash/files/crane old.txt"));
    // The list stays in search mode after the deletion, and the other matching file is left
    // untouched.
    EXPECT_TRUE(frame.ShowsSearch());
    EXPECT_TRUE(QFile::exists(record("Order 1234/crane new.txt")));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}
