// Places handed to the window from outside: the command line, a second
// start, the desktop's "Show in folder".
#include "WorkspaceFixture.h"

#include "VolumeDelivery.h"
#include "platform/posix/FileNameCodec.h"

#include <QMessageBox>

#include <unistd.h>

using namespace app;
using namespace workspacetest;
using Kind = app::entry::LocationRequest::Kind;

namespace {

class LocationsTest : public WorkspaceTest {
protected:
    static entry::LocationRequest request(Kind kind, const QStringList& paths)
    {
        entry::LocationRequest made;
        made.kind = kind;
        made.paths = paths;
        return made;
    }
    QStringList titles() const
    {
        QStringList names;
        for (QWidget* panel : *form->Panels)
            names << panel->accessibleName();
        return names;
    }
    // The texts of the message boxes the window shows.
    QStringList messages() const
    {
        QStringList texts;
        for (QMessageBox* box : form->findChildren<QMessageBox*>())
            if (box->isVisible())
                texts << box->text();
        return texts;
    }
    TFDFrame& frameTitled(const QString& title)
    {
        for (QWidget* panel : *form->Panels)
            if (panel->accessibleName() == title)
                return *TForm3::FrameOf(panel);
        ADD_FAILURE() << "no panel " << title.toStdString();
        return *TForm3::FrameOf(form->Panels->first());
    }
};

// Items are picked out in the folder that holds them, together when they
// share one. A record folder has no folder of its own to be picked out in:
// its panel opens, not one on the workspace root.
TEST_F(LocationsTest, ItemsAreSelectedInTheirFolderButARecordIsShownItself)
{
    TForm3& f = open();
    f.ShowRequest(request(Kind::ShowItems, {record("Order 1234/Drawings/Plan.txt"), record("Store"),
                                            record("Order 1234/Drawings/Old")}));
    EXPECT_EQ(titles(), QStringList({"Order 1234", "Store"}));
    TFDFrame& order = frameTitled("Order 1234");
    EXPECT_EQ(order.CurrentPath(), record("Order 1234/Drawings"));
    EXPECT_EQ(frameTitled("Store").CurrentPath(), record("Store"));
    // Items of one folder are selected together, a folder among them.
    EXPECT_TRUE(QTest::qWaitFor([&] { return order.SelectedCount() == 2; }, 5000));
    EXPECT_TRUE(itemNamed(*order.ShellList, "Plan.txt")->isSelected());
    EXPECT_TRUE(itemNamed(*order.ShellList, "Old")->isSelected());
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

// A folder elsewhere gets a panel of its own, once: shown again, that
// panel is used.
TEST_F(LocationsTest, AFolderOutsideTheWorkspaceHasOnePanel)
{
    tree.createFile("Scans/page 1.txt", "scan");
    TForm3& f = open();
    f.ShowRequest(request(Kind::ShowFolders, {tree("Scans")}));
    f.ShowRequest(request(Kind::ShowItems, {tree("Scans/page 1.txt")}));
    EXPECT_EQ(titles(), QStringList({"Order 1234", "Scans"}));
    TFDFrame& scans = frameTitled("Scans");
    EXPECT_EQ(f.ActiveFrame, &scans);
    EXPECT_TRUE(QTest::qWaitFor([&] { return scans.SelectedFileText() == "page 1.txt"; }, 5000));
}

// A name below a record that really leads out of it is not shown there:
// the panel stays in its record and the user is told.
TEST_F(LocationsTest, APlaceThatLeadsOutOfItsRecordIsRefused)
{
    tree.createDir("outside");
    ASSERT_EQ(::symlink(platform::encodeFileName(tree("outside")).constData(),
                        platform::encodeFileName(record("Store/Elsewhere")).constData()),
              0);
    TForm3& f = open();
    f.ShowRequest(request(Kind::ShowFolders, {record("Store/Elsewhere"), record("Store/Gone")}));
    TFDFrame& store = frameTitled("Store");
    EXPECT_EQ(store.CurrentPath(), record("Store"));
    EXPECT_TRUE(store.Notice().contains("leads outside this record")) << store.Notice().toStdString();
    ASSERT_EQ(messages().size(), 1);
    const QString text = messages().first();
    EXPECT_TRUE(text.contains("\"" + record("Store/Elsewhere") + "\" cannot be shown in its panel.")) << text.toStdString();
    EXPECT_TRUE(text.contains("\"" + record("Store/Gone") + "\" cannot be shown: No such file or directory."))
        << text.toStdString();
}

// On a slow volume the window does not ask whether a place is there: the
// volume's threads do, and the place opens once they answered.
TEST_F(LocationsTest, PlacesOnASlowVolumeAreCheckedAwayFromTheWindow)
{
    const QString share = tree.createDir("share");
    tree.createFile("share/Minutes/May.txt", "minutes");
    TForm3& f = open();
    qputenv("VANTREL_SLOW_VOLUMES", share.toUtf8());
    struct Unset {
        ~Unset() { qunsetenv("VANTREL_SLOW_VOLUMES"); }
    } unset;
    f.ShowRequest(request(Kind::ShowItems, {share + "/Minutes/May.txt", share + "/Missing.txt"}));
    EXPECT_EQ(titles(), QStringList({"Order 1234"})) << "decided on the window's thread";
    ASSERT_TRUE(allDeliveredFrom(share));
    EXPECT_EQ(titles(), QStringList({"Order 1234", "Minutes"}));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().contains(share + "/Missing.txt"));
}

// Requests that come while the window starts wait for its own start-up,
// so they open after the first record, not before it.
TEST_F(LocationsTest, RequestsBeforeTheStartAreCarriedOutAfterIt)
{
    form = std::make_unique<TForm3>(RootFolderSearch{tree("program"), QString()});
    form->TakeRequests({request(Kind::Open, {record("Store")})});
    EXPECT_TRUE(form->Panels->isEmpty());
    form->show();
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->StartupDone(); }, 5000));
    EXPECT_EQ(titles(), QStringList({"Order 1234", "Store"}));
}

}  // namespace
