// Panels found by their record folder, and a frame sent to a folder of its
// record with items to select.
#include "WorkspaceFixture.h"

using namespace app;
using namespace workspacetest;

namespace {

class RecordPanelsTest : public WorkspaceTest {
protected:
    QStringList titles() const
    {
        QStringList names;
        for (QWidget* panel : *form->Panels)
            names << panel->accessibleName();
        return names;
    }
    static QStringList selectedCaptions(controls::TZavShellList& list)
    {
        QStringList names;
        for (int row = 0; row < list.count(); ++row)
            if (list.item(row)->isSelected())
                names << list.item(row)->caption();
        return names;
    }
};

TEST_F(RecordPanelsTest, ARecordAlreadyOpenGetsTheFocusNotASecondPanel)
{
    TForm3& f = open();
    ASSERT_EQ(titles(), QStringList{"Order 1234"});
    f.linkOpenStore->click();
    f.linkOpenOrder->click();
    EXPECT_EQ(titles(), (QStringList{"Order 1234", "Store"}));
    EXPECT_EQ(f.ActiveFrame, TForm3::FrameOf(f.Panels->first())) << "the open panel became the active one";

    // A trailing slash names the same folder; another record opens beside.
    EXPECT_EQ(f.OpenRecordPanel(record("Store/")), f.Panels->at(1));
    EXPECT_EQ(f.ActiveFrame, TForm3::FrameOf(f.Panels->at(1)));
    tree.createDir("program/VantrelFD/Offer 77");
    f.OpenRecordPanel(record("Offer 77"));
    EXPECT_EQ(titles(), (QStringList{"Order 1234", "Store", "Offer 77"}));
    EXPECT_EQ(f.PanelOfFolder(record("Offer 77")), f.Panels->last());
    EXPECT_EQ(f.PanelOfFolder(record("offer 77")), nullptr) << "names are compared exactly";

    // A missing record raises and opens nothing.
    EXPECT_ANY_THROW(f.OpenRecordPanel(record("Nothing Here")));
    EXPECT_EQ(f.Panels->size(), 3);
}

TEST_F(RecordPanelsTest, TitlesAreTheDesignedOnesOnlyForTheFourRecords)
{
    TForm3& f = open();
    const struct {
        QString folder;
        QString title;
    } cases[] = {
        {record("Order 1234"), "Order 1234"},
        {record("Marlo (3241)"), "Company Marlo"},
        {record("Estimate 1843"), "Converted Estimate 1843"},
        {record("Store/"), "Store"},
        {record("Estimate 1844"), "Estimate 1844"},
        {record("Order 1234/Marlo (3241)"), "Marlo (3241)"},  // not a record of the root
        {tree("elsewhere/Store"), "Store"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(f.RecordTitle(c.folder), c.title) << c.folder.toStdString();
}

TEST_F(RecordPanelsTest, AFrameShowsAFolderOfItsRecordWithTheNamedItemsSelected)
{
    TForm3& f = open();
    TFDFrame& frame = *TForm3::FrameOf(f.Panels->first());
    tree.createFile("program/VantrelFD/Order 1234/Drawings/Section.txt", "s");
    tree.createFile("program/elsewhere/Plan.txt", "p");

    ASSERT_TRUE(frame.ShowFolder(record("Order 1234/Drawings"), {"Plan.txt", "Section.txt"}));
    settle(frame);
    EXPECT_EQ(frame.CurrentPath(), record("Order 1234/Drawings"));
    EXPECT_EQ(selectedCaptions(*frame.ShellList), (QStringList{"Plan.txt", "Section.txt"}));

    // Back at the record folder, a name that is not there selects nothing else.
    ASSERT_TRUE(frame.ShowFolder(record("Order 1234"), {"Notes.txt", "Missing.txt"}));
    settle(frame);
    EXPECT_EQ(frame.CurrentPath(), record("Order 1234"));
    EXPECT_EQ(selectedCaptions(*frame.ShellList), QStringList{"Notes.txt"});

    // Outside the record, or a folder that is not there: refused, the frame stays.
    EXPECT_FALSE(frame.ShowFolder(tree("program/elsewhere"), {"Plan.txt"}));
    EXPECT_FALSE(frame.ShowFolder(record("Order 1234 copy")));
    EXPECT_FALSE(frame.ShowFolder(record("Order 1234/Gone")));
    settle(frame);
    EXPECT_EQ(frame.CurrentPath(), record("Order 1234"));
}

}  // namespace
