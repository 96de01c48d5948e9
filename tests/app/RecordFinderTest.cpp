// The "Open record…" field of the workspace window.
#include "WorkspaceFixture.h"

#include "app/RecordFinder.h"
#include "app/records/RecordIndex.h"
#include "platform/posix/FileNameCodec.h"

#include <QListWidget>

using namespace app;
using namespace workspacetest;

namespace {

class RecordFinderTest : public WorkspaceTest {
protected:
    // The recent-records file is removed so an earlier run cannot seed the empty-field list. Order
    // 1850 and Estimate 2018 are added so that "18" matches three records.
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        QFile::remove(RecentRecords::defaultFile());
        tree.createDir("program/VantrelFD/Order 1850");
        tree.createDir("program/VantrelFD/Estimate 2018");
    }
    // Waits up to five seconds for the field's index to be listed, so that matches are complete. A
    // timeout fails the test, but the field is still returned.
    RecordFinder& finder()
    {
        RecordFinder* field = form->RecordFinderField;
        EXPECT_TRUE(QTest::qWaitFor([&] { return field->Index()->listed(); }, 5000));
        return *field;
    }
    QStringList titles() const
    {
        QStringList names;
        for (QWidget* panel : *form->Panels)
            names << panel->accessibleName();
        return names;
    }
    void type(RecordFinder& field, const QString& text)
    {
        form->FocusRecordFinder();
        QTest::keyClicks(&field, text);
    }
};

}  // namespace

TEST_F(RecordFinderTest, TypingListsTheMatchesAndEnterOrAClickOpensTheChosenOneOnce)
{
    TForm3& f = open();
    RecordFinder& field = finder();
    EXPECT_EQ(field.placeholderText(), QStringLiteral("Open record…"));
    EXPECT_EQ(field.accessibleName(), QStringLiteral("Open record"));
    QListWidget* list = field.MatchList();

    // 1843 and 1850 are numbers that start with 18, while 2018 only holds the digits, so it comes
    // last.
    type(field, "18");
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(field.Shown(), (QStringList{"Estimate 1843", "Order 1850", "Estimate 2018"}));
    EXPECT_EQ(list->item(0)->data(Qt::AccessibleTextRole).toString(), QStringLiteral("Estimate 1843"));
    // The first match starts as current, so Down, Down, Up ends on row 1. One more Up returns to
    // row 0, Estimate 1843, which Return opens under its designed title.
    QTest::keyClick(&field, Qt::Key_Down);
    QTest::keyClick(&field, Qt::Key_Down);
    QTest::keyClick(&field, Qt::Key_Up);
    EXPECT_EQ(list->currentRow(), 1);
    QTest::keyClick(&field, Qt::Key_Up);
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(titles(), (QStringList{"Order 1234", "Converted Estimate 1843"}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    // After a record opens, the list hides and the text is cleared.
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(field.text(), QString());

    // The same record again focuses its panel.
    TForm3::FrameOf(f.Panels->first())->ShellList->setFocus();
    QTest::qWait(1);
    type(field, "estimate 18");
    // Keypad Enter acts like Return. Estimate 1843 ranks first for "estimate 18", and its open
    // panel is reused.
    QTest::keyClick(&field, Qt::Key_Enter);
    EXPECT_EQ(titles(), (QStringList{"Order 1234", "Converted Estimate 1843"}));
    EXPECT_EQ(f.ActiveFrame, TForm3::FrameOf(f.Panels->at(1)));

    // Down chooses another; Escape closes the list and keeps the text.
    type(field, "18");
    // One Down from the first match picks row 1, Order 1850.
    QTest::keyClick(&field, Qt::Key_Down);
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(titles().last(), QStringLiteral("Order 1850"));
    type(field, "mar");
    EXPECT_EQ(field.Shown(), QStringList{"Marlo (3241)"});
    QTest::keyClick(&field, Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(field.text(), QStringLiteral("mar"));
    field.clear();

    // A click opens what it hits.
    type(field, "sto");
    ASSERT_EQ(field.Shown(), QStringList{"Store"});
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(titles().last(), QStringLiteral("Store"));
    // There are four panels: Order 1234, Converted Estimate 1843, Order 1850 and Store.
    EXPECT_EQ(f.Panels->size(), 4);

    // Nothing matches: Enter opens nothing.
    type(field, "zzz");
    // With nothing listed, Return opens no panel and reports no error.
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(f.Panels->size(), 4);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(RecordFinderTest, CtrlLFocusesTheFieldAndTheLastChangeIsShownBesideAMatch)
{
    TForm3& f = open();
    RecordFinder& field = finder();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    QWidget* view = TForm3::FrameOf(f.Panels->first())->ShellList->currentView();
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, 5000));
    // Ctrl+L is sent to the panel's view while it has focus, not to the field, so the shortcut
    // works from elsewhere in the window.
    QTest::keyClick(view, Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return field.hasFocus(); }, 5000));

    QTest::keyClicks(&field, "1843");
    QListWidget* list = field.MatchList();
    ASSERT_EQ(field.Shown(), QStringList{"Estimate 1843"});
    // The last-change text arrives after the match is listed, so the test waits for the item's
    // accessible description to carry it.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return list->item(0)->data(Qt::AccessibleDescriptionRole).toString().startsWith("Last change "); },
        5000));
}

TEST_F(RecordFinderTest, TheRecentRecordsShowWhenTheFieldIsEmptyWithoutGoneOnes)
{
    {
        // Three paths are noted before the window opens: one outside the workspace root, one that
        // does not exist, and Store. Only Store is then offered, behind the record the window
        // opened with.
        RecentRecords recent;
        for (const QString& path : {QStringLiteral("/elsewhere/Store"), record("Gone 7"), record("Store")})
            ASSERT_TRUE(recent.note(path));
    }
    TForm3& f = open();
    RecordFinder& field = finder();
    f.FocusRecordFinder();
    // The record the window opened with comes first.
    EXPECT_EQ(field.Shown(), (QStringList{"Order 1234", "Store"}));
    EXPECT_TRUE(field.MatchList()->isVisible());

    // Opening Estimate 1843 puts it at the front of the recent list. Moving focus to a panel hides
    // the list.
    f.linkOpenEstimate->click();
    f.FocusPanel(f.Panels->last());
    EXPECT_FALSE(field.MatchList()->isVisible()) << "the list goes with the focus";
    f.FocusRecordFinder();
    EXPECT_EQ(field.Shown(), (QStringList{"Estimate 1843", "Order 1234", "Store"}));
    // Down picks Order 1234, the second entry, and Return focuses its existing panel instead of
    // opening another.
    QTest::keyClick(&field, Qt::Key_Down);
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(f.ActiveFrame, TForm3::FrameOf(f.Panels->first()));
    EXPECT_EQ(f.Panels->size(), 2);

    // A record that goes while the program runs leaves the list.
    ASSERT_TRUE(QDir(record("Store")).removeRecursively());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !field.Index()->contains("Store"); }, 5000));
    f.FocusRecordFinder();
    EXPECT_EQ(field.Shown(), (QStringList{"Order 1234", "Estimate 1843"}));
}
