// The window comes back as it was closed: its place, its panels in order
// with their widths, folders, views, sort orders, columns and selections.
#include "WorkspaceFixture.h"

#include "app/session/SessionFile.h"

#include <QCloseEvent>

using namespace app;
using namespace workspacetest;

namespace {

class WorkspaceSessionTest : public WorkspaceTest {
protected:
    // The base SetUp runs first; it creates the tree under which the state home is placed.
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        // Each test its own state home: a session never leaks into the next.
        m_oldStateHome = qgetenv("XDG_STATE_HOME");
        // sessionFilePath now resolves inside the temporary tree, so the tests never touch the
        // user's real session.
        qputenv("XDG_STATE_HOME", tree("state").toLocal8Bit());
    }
    void TearDown() override
    {
        // The base TearDown destroys the window while the state home still points into the tree;
        // only then is the old value restored.
        WorkspaceTest::TearDown();
        qputenv("XDG_STATE_HOME", m_oldStateHome);
    }
    // Closes the window as the user does and builds it again.
    TForm3& closeAndOpenAgain()
    {
        // close() returns true only when the close event is accepted; closing writes the session
        // that open() reads back.
        EXPECT_TRUE(form->close());
        form.reset();
        return open();
    }
    // Panels lists the panel widgets in window order; FrameOf gives the frame inside one of them.
    TFDFrame& frame(int i) const { return *TForm3::FrameOf(form->Panels->at(i)); }
    QStringList titles() const
    {
        QStringList names;
        for (QWidget* panel : *form->Panels)
            names << panel->accessibleName();
        return names;
    }
    static QStringList selected(TFDFrame& f)
    {
        // Waits until loading has ended and something is selected, because the selection comes
        // back only once the list has loaded.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !f.ShellList->IsLoading() && f.ShellList->selectedCount() > 0; }, 5000));
        return f.ShellList->SelectedFiles();
    }
    static QStringList captions(controls::TZavShellList& list)
    {
        QStringList texts;
        for (int row = 0; row < list.count(); ++row)
            texts << list.item(row)->caption();
        return texts;
    }

private:
    QByteArray m_oldStateHome;
};

}  // namespace

TEST_F(WorkspaceSessionTest, PanelsComeBackInOrderWithTheirViewSortColumnsFolderAndSelection)
{
    TForm3& f = open();
    // Within the test screen (800 x 800), so nothing needs to move it.
    const QRect kPlace(60, 40, 720, 640);
    f.setGeometry(kPlace);
    f.OpenStorePanel();
    f.OpenCompanyPanel();
    ASSERT_EQ(titles(), (QStringList{"Order 1234", "Store", "Company Marlo"}));

    TFDFrame& order = frame(0);
    enter(order, "Drawings");
    select(*order.ShellList, {"Plan.txt", "Old"});
    order.SelectViewStyle(framework::ViewStyle::Report);
    // Clicking column 1 twice turns the sort around, checked later as SortDescending.
    order.ShellList->SortByColumn(1);      // by size, then the other way round
    order.ShellList->SortByColumn(1);
    order.ShellList->setColumnWidth(0, 260);
    frame(1).SelectViewStyle(framework::ViewStyle::List);
    frame(2).SelectThumbnails(true);
    // The user dragged the first panel wider.
    f.FDHost->alignLayout()->setExtent(f.Panels->at(0), 300);
    f.FDHost->alignLayout()->activate();
    // Kept so that the restored panels can be shown not to widen the host.
    const int hostWidth = f.FDHost->contentsRect().width();
    f.FocusPanel(f.Panels->at(1));

    TForm3& g = closeAndOpenAgain();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(g.geometry(), kPlace);
    ASSERT_EQ(titles(), (QStringList{"Order 1234", "Store", "Company Marlo"}));
    // A tolerance of 2 pixels, since the width is stored as a fraction of the window and rounds on
    // the way back.
    EXPECT_NEAR(g.Panels->at(0)->width(), 300, 2);
    EXPECT_EQ(g.FDHost->contentsRect().width(), hostWidth);

    TFDFrame& again = frame(0);
    settle(again);
    EXPECT_EQ(again.CurrentPath(), record("Order 1234/Drawings"));
    // Selected in the order Plan.txt, Old, but returned in the list's own order.
    EXPECT_EQ(selected(again), (QStringList{"Old", "Plan.txt"}));
    EXPECT_EQ(again.ShellList->viewStyle(), framework::ViewStyle::Report);
    EXPECT_EQ(again.ShellList->SortColumn(), 1);
    EXPECT_TRUE(again.ShellList->SortDescending());
    EXPECT_EQ(again.ShellList->column(0).width, 260);
    EXPECT_EQ(frame(1).ShellList->viewStyle(), framework::ViewStyle::List);
    EXPECT_FALSE(frame(1).ShellList->ThumbnailView());
    EXPECT_TRUE(frame(2).ShellList->ThumbnailView());
    // The panel focused before closing is the active one again.
    EXPECT_EQ(g.ActiveFrame, &frame(1));
}

TEST_F(WorkspaceSessionTest, ARecordGoneSinceGetsAPanelThatSaysSoAndAGoneFolderFallsBackToItsRecord)
{
    Session session;
    session.window = QRect(0, 0, 941, 665);
    const auto panel = [](const QString& record, const QString& title, const QString& folder) {
        PanelSession p;
        p.record = record;
        p.title = title;
        p.folder = folder;
        // Three equal fractions, as the file stores them, adding up to the whole window.
        p.width = 1.0 / 3;
        p.selection = {"Readme.txt"};
        return p;
    };
    session.panels = {panel(record("Order 1234"), "Order 1234", record("Order 1234/Gone meanwhile")),
                      panel(record("Closed 77"), "Closed 77", record("Closed 77")),
                      panel(record("Store"), "Store", record("Store"))};
    QString error;
    // Written before the window is opened, to the path that SetUp redirected into the tree.
    ASSERT_TRUE(writeSession(session, sessionFilePath(), &error)) << error.toStdString();

    open();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    ASSERT_EQ(titles(), (QStringList{"Order 1234", "Closed 77", "Store"}));
    settle(frame(0));
    // The folder is gone, so the panel falls back to its record, which still exists.
    EXPECT_EQ(frame(0).CurrentPath(), record("Order 1234"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return captions(*frame(0).ShellList).contains("Notes.txt"); }, 5000));

    TFDFrame& gone = frame(1);
    EXPECT_TRUE(gone.RecordGone());
    EXPECT_EQ(gone.Notice(), QStringLiteral("\"Closed 77\" is gone: it was moved or deleted."));
    // The panel whose record is gone stays in place, but lists nothing.
    EXPECT_EQ(captions(*gone.ShellList), QStringList());

    EXPECT_EQ(selected(frame(2)), QStringList{"Readme.txt"});

    // Made again, the record is shown once the panel is refreshed.
    tree.createFile("program/VantrelFD/Closed 77/Invoice.txt", "77");
    // F5 on the current view refreshes the panel, which finds the record again.
    QTest::keyClick(gone.ShellList->currentView(), Qt::Key_F5);
    settle(gone);
    EXPECT_TRUE(QTest::qWaitFor([&] { return captions(*gone.ShellList).contains("Invoice.txt"); }, 5000));
    EXPECT_FALSE(gone.RecordGone());
    EXPECT_EQ(gone.Notice(), QString());
}

// The second window is never shown and closes at once; reopening still gives the two panels saved
// by the first, so the early close wrote no empty session over them.
TEST_F(WorkspaceSessionTest, AWindowClosedBeforeItsPanelsOpenedKeepsTheLastSession)
{
    TForm3& f = open();
    f.OpenStorePanel();
    form->close();
    form.reset();

    // Closed at once, before the start-up opened any panel.
    form = std::make_unique<TForm3>(RootFolderSearch{tree("program"), QString()});
    form->close();
    form.reset();

    open();
    EXPECT_EQ(titles(), (QStringList{"Order 1234", "Store"}));
}
