// The workspace window's document panels and the Selected File Info column.
#include "WorkspaceFixture.h"

#include "platform/posix/FileNameCodec.h"
#include "widgets/VtSizePanel.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <cstdio>

using namespace app;
using namespace workspacetest;

namespace {

const QString kRootError = QStringLiteral("TZavShellTree cannot be rooted at a file or non existing folder. Path: ");

QByteArray raw(const QString& path) { return platform::encodeFileName(path); }

QString goneText(const QString& name) { return QStringLiteral("\"%1\" is gone: it was moved or deleted.").arg(name); }

class DocumentPanelsTest : public WorkspaceTest {
protected:
    QStringList panelNames() const
    {
        QStringList names;
        for (QWidget* panel : *form->Panels)
            names << panel->objectName() + ":" + panel->accessibleName();
        return names;
    }
    QList<QRect> geometries() const
    {
        QList<QRect> rects;
        for (QWidget* panel : *form->Panels)
            rects << panel->geometry();
        return rects;
    }
    QStringList info() const
    {
        return {form->lblSelectedPath->text(), form->lblSelectedFile->text(), form->lblSelectedSize->text()};
    }
    QList<bool> actions() const
    {
        return {form->lblActionOpen->isEnabled(), form->lblActionEdit->isEnabled(), form->lblActionAdd->isEnabled(),
                form->lblActionDelete->isEnabled()};
    }
    static widgets::TVtToolButton* closeButton(QWidget* panel)
    {
        return panel->findChild<widgets::TVtToolButton*>();
    }
    static widgets::TVtPanel* header(QWidget* panel)
    {
        return panel->findChild<widgets::TVtPanel*>(QString(), Qt::FindDirectChildrenOnly);
    }
    // The frame hears nothing by itself: only what the user does finds out.
    static void stopWatching(TFDFrame& frame)
    {
        frame.ShellTree->SetAutomaticRefresh(false);
        frame.ShellList->SetAutomaticRefresh(false);
    }
    static void pressF5(TFDFrame& frame)
    {
        QTest::keyClick(frame.ShellList->currentView(), Qt::Key_F5);
        settle(frame);
    }
};

}  // namespace

TEST_F(DocumentPanelsTest, StartsWithTheOrderPanelAndABareSideColumn)
{
    TForm3& f = open();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    const int first = TForm3::PanelCounter;
    ASSERT_EQ(f.Panels->size(), 1);
    EXPECT_EQ(f.Panels->first()->objectName(), QStringLiteral("FDPanel%1").arg(first));
    EXPECT_EQ(TForm3::FrameOf(f.Panels->first())->objectName(), QStringLiteral("FDFrame%1").arg(first));
    EXPECT_EQ(f.Panels->first()->geometry(), QRect(0, 0, 788, 600)) << "one panel fills the host";
    EXPECT_FALSE(f.ActiveFrame);
    EXPECT_EQ(info(), (QStringList{"Path: ", "File: ", "Size: "}));
    EXPECT_EQ(actions(), (QList<bool>{false, false, true, false}));
}

TEST_F(DocumentPanelsTest, PanelsShareTheHostAndCloseIntoTheOthersWidth)
{
    TForm3& f = open();
    const int n = TForm3::PanelCounter;
    f.linkOpenCompany->click();
    f.linkOpenStore->click();
    EXPECT_EQ(panelNames(), (QStringList{QStringLiteral("FDPanel%1:Order 1234").arg(n),
                                         QStringLiteral("FDPanel%1:Company Marlo").arg(n + 1),
                                         QStringLiteral("FDPanel%1:Store").arg(n + 2)}));
    EXPECT_EQ(geometries(), (QList<QRect>{{0, 0, 262, 600}, {262, 0, 262, 600}, {524, 0, 264, 600}}));
    auto* sized = qobject_cast<widgets::TVtSizePanel*>(f.Panels->first());
    ASSERT_TRUE(sized);
    EXPECT_EQ(sized->sizeBarEdge(), framework::Align::Right);

    QPointer<QWidget> middle = f.Panels->at(1);
    closeButton(middle)->click();
    EXPECT_EQ(f.Panels->size(), 2);
    EXPECT_FALSE(middle->isVisible()) << "gone from the host at once";
    EXPECT_TRUE(middle) << "freed only after its own click";
    QTest::qWait(1);
    QCoreApplication::sendPostedEvents(form.get());
    EXPECT_FALSE(middle);
    EXPECT_EQ(geometries(), (QList<QRect>{{0, 0, 394, 600}, {394, 0, 394, 600}}));

    // A missing record uses a number but opens nothing and leaves the
    // others as they are; a record already open gets the focus, not a
    // second panel.
    ASSERT_TRUE(QDir(record("Estimate 1843")).removeRecursively());
    f.linkOpenEstimate->click();
    EXPECT_EQ(errors, QStringList{kRootError + record("Estimate 1843") + "."});
    EXPECT_EQ(f.Panels->size(), 2);
    f.linkOpenCompany->click();
    EXPECT_EQ(f.Panels->last()->objectName(), QStringLiteral("FDPanel%1").arg(n + 4));
    EXPECT_EQ(f.Panels->last()->accessibleName(), QStringLiteral("Company Marlo"));
    f.linkOpenOrder->click();
    EXPECT_EQ(f.Panels->size(), 3);
    EXPECT_EQ(f.ActiveFrame, TForm3::FrameOf(f.Panels->first()));

    while (!f.Panels->isEmpty())
        closeButton(f.Panels->last())->click();
    QCoreApplication::sendPostedEvents(form.get());
    EXPECT_TRUE(f.FDHost->findChildren<widgets::TVtSizePanel*>().isEmpty());
}

// A click into another panel selects before the panel becomes the active
// one: the preview, joining that panel's hub late, still shows the item.
TEST_F(DocumentPanelsTest, APanelSelectedBeforeItIsActiveFeedsThePreview)
{
    TForm3& f = open();
    f.linkOpenStore->click();
    ASSERT_EQ(f.Panels->size(), 2);
    TFDFrame* first = TForm3::FrameOf(f.Panels->at(0));
    TFDFrame* second = TForm3::FrameOf(f.Panels->at(1));
    second->ShellList->currentView()->setFocus();
    QTest::qWait(1);
    ASSERT_EQ(f.ActiveFrame, second);

    select(*first->ShellList, {"Notes.txt"});
    EXPECT_NE(f.ThumbnailImage->Path(), record("Order 1234/Notes.txt"));
    first->ShellList->currentView()->setFocus();
    QTest::qWait(1);
    ASSERT_EQ(f.ActiveFrame, first);
    EXPECT_EQ(info()[1], QStringLiteral("File: Notes.txt"));
    EXPECT_EQ(f.ThumbnailImage->Path(), record("Order 1234/Notes.txt"));
}

TEST_F(DocumentPanelsTest, TheFocusedFrameFeedsTheSideColumn)
{
    tree.createFile("program/VantrelFD/Store/Drawings/Plan.txt", "plan");
    TForm3& f = open();
    f.linkOpenStore->click();
    ASSERT_EQ(f.Panels->size(), 2);
    TFDFrame* first = TForm3::FrameOf(f.Panels->at(0));
    TFDFrame* second = TForm3::FrameOf(f.Panels->at(1));

    first->ShellList->currentView()->setFocus();
    QTest::qWait(1);
    EXPECT_EQ(f.ActiveFrame, first);
    select(*first->ShellList, {"Two.bin"});
    EXPECT_EQ(info(), (QStringList{"Path: Order 1234/", "File: Two.bin", "Size: 2 KB"}));
    EXPECT_EQ(actions(), (QList<bool>{true, true, true, true}));
    EXPECT_EQ(f.ThumbnailImage->Path(), record("Order 1234/Two.bin")) << "the preview follows the active frame";

    select(*first->ShellList, {"Two.bin", "Small.txt"});
    EXPECT_EQ(info()[1], QStringLiteral("File: (multiple)"));
    EXPECT_EQ(actions(), (QList<bool>{true, true, true, true})) << "Open takes any selection here";

    // The other panel's frame takes over the column; the first one's later
    // changes do not show.
    second->ShellList->currentView()->setFocus();
    QTest::qWait(1);
    EXPECT_EQ(f.ActiveFrame, second);
    EXPECT_EQ(info(), (QStringList{"Path: ", "File: ", "Size: "})) << "no size of nothing";
    EXPECT_EQ(actions(), (QList<bool>{false, false, true, false}));
    select(*first->ShellList, {"Notes.txt"});
    EXPECT_EQ(info()[1], QStringLiteral("File: "));
    select(*second->ShellList, {"Readme.txt"});
    EXPECT_EQ(f.ThumbnailImage->Path(), record("Store/Readme.txt"));

    // A folder change of the active frame refreshes the column, and the
    // window's Delete label sends the selection to the trash.
    enter(*second, "Drawings");
    select(*second->ShellList, {"Plan.txt"});
    EXPECT_EQ(info()[0], QStringLiteral("Path: Store/Drawings/"));
    f.lblActionDelete->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(record("Store/Drawings/Plan.txt")); }, 5000));
    EXPECT_TRUE(QFile::exists(record("Order 1234/Drawings/Plan.txt")));

    // Closing the active frame's panel blanks the column.
    closeButton(f.Panels->at(1))->click();
    EXPECT_FALSE(f.ActiveFrame);
    EXPECT_EQ(info(), (QStringList{"Path: ", "File: ", "Size: "}));
    EXPECT_EQ(actions(), (QList<bool>{false, false, true, false}));
}

// The column shows the selected objects as they are now: renamed, written
// or deleted from outside, and sizes rounded as the details column rounds.
TEST_F(DocumentPanelsTest, TheSideColumnFollowsTheSelectedItems)
{
    TForm3& f = open();
    TFDFrame* frame = TForm3::FrameOf(f.Panels->at(0));
    frame->ShellList->currentView()->setFocus();
    // Focus reaches the frame through the event loop, later on a busy machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.ActiveFrame == frame; }, 5000));
    auto waitFor = [&](const QStringList& expected) {
        return QTest::qWaitFor([&] { return info() == expected; }, 5000);
    };

    select(*frame->ShellList, {"Small.txt"});
    EXPECT_EQ(info(), (QStringList{"Path: Order 1234/", "File: Small.txt", "Size: 1 KB"}))
        << "1023 bytes are 1 KB in the details column";
    ASSERT_EQ(f.ThumbnailImage->Path(), record("Order 1234/Small.txt"));

    ASSERT_TRUE(QFile::rename(record("Order 1234/Small.txt"), record("Order 1234/Renamed.txt")));
    EXPECT_TRUE(waitFor({"Path: Order 1234/", "File: Renamed.txt", "Size: 1 KB"})) << info().join('|').toStdString();
    EXPECT_EQ(f.ThumbnailImage->Path(), record("Order 1234/Renamed.txt"));

    {
        QFile file(record("Order 1234/Renamed.txt"));
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(QByteArray(3000, 'w'));
    }
    EXPECT_TRUE(waitFor({"Path: Order 1234/", "File: Renamed.txt", "Size: 4 KB"})) << info().join('|').toStdString();

    ASSERT_TRUE(QFile::remove(record("Order 1234/Renamed.txt")));
    EXPECT_TRUE(waitFor({"Path: ", "File: ", "Size: "})) << info().join('|').toStdString();
    // The labels and the preview hear of the deletion by different roads.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.ThumbnailImage->ShownBitmap().isNull(); }, 5000))
        << "no preview of a file that is gone";

    // Deselecting clears the preview as well as the texts.
    select(*frame->ShellList, {"Two.bin"});
    ASSERT_EQ(f.ThumbnailImage->Path(), record("Order 1234/Two.bin"));
    frame->ShellList->clearSelection();
    EXPECT_EQ(info(), (QStringList{"Path: ", "File: ", "Size: "}));
    EXPECT_TRUE(f.ThumbnailImage->ShownBitmap().isNull());
    EXPECT_NE(f.ThumbnailImage->Path(), record("Order 1234/Two.bin"));
}

// Four panels side by side leave each toolbar too narrow for its buttons:
// what does not fit is offered from the toolbar's "more" button, and
// chosen there it does its work.
TEST_F(DocumentPanelsTest, FourPanelsStillReachEveryToolbarButton)
{
    TForm3& f = open();
    f.linkOpenCompany->click();
    f.linkOpenEstimate->click();
    f.linkOpenStore->click();
    ASSERT_EQ(f.Panels->size(), 4);
    QApplication::processEvents();
    TFDFrame* frame = TForm3::FrameOf(f.Panels->at(0));
    widgets::TVtToolBar* bar = frame->ToolBar1;
    ASSERT_FALSE(bar->overflowed().isEmpty()) << "the panel is " << bar->width() << " pixels wide";
    ASSERT_TRUE(bar->moreButton()->isVisible());
    EXPECT_LE(bar->moreButton()->geometry().right(), bar->width());
    for (widgets::TVtToolButton* b : bar->buttons()) {
        if (b->style() == widgets::TVtToolButtonStyle::tbsSeparator)
            continue;
        EXPECT_NE(b->isVisible(), bar->overflowed().contains(b)) << b->objectName().toStdString();
        if (b->isVisible()) {
            EXPECT_LE(b->geometry().right(), bar->moreButton()->x()) << b->objectName().toStdString();
        }
    }
    ASSERT_TRUE(bar->overflowed().contains(frame->tbbReportView));
    QMenu* menu = bar->moreButton()->menu();
    QTimer::singleShot(0, menu, [menu] { menu->close(); });
    bar->moreButton()->showMenu();
    QAction* details = menu->findChild<QAction*>(QStringLiteral("tbbReportView"));
    ASSERT_TRUE(details);
    details->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->ShellList->viewStyle() == framework::ViewStyle::Report; }, 2000));
    EXPECT_TRUE(frame->tbbReportView->down());
}

TEST_F(DocumentPanelsTest, AMissingFirstRecordShowsTheTreeErrorAndAnEmptyHost)
{
    ASSERT_TRUE(QDir(record("Order 1234")).removeRecursively());
    TForm3& f = open();
    EXPECT_EQ(errors, QStringList{kRootError + record("Order 1234") + "."});
    EXPECT_TRUE(f.Panels->isEmpty());
    EXPECT_EQ(info(), (QStringList{"Path: ", "File: ", "Size: "}));
    f.linkOpenStore->click();
    EXPECT_EQ(f.Panels->size(), 1);
}

// A record folder renamed from outside is followed: the list, the path bar
// and the title go with it, whether the rename was heard or is found out on
// F5 (by the folder's identity among its parent's entries). A title that
// names the record otherwise stays.
TEST_F(DocumentPanelsTest, ARecordFolderRenamedFromOutsideIsFollowed)
{
    TForm3& f = open();
    f.linkOpenEstimate->click();
    f.linkOpenCompany->click();
    ASSERT_EQ(f.Panels->size(), 3);
    struct Case {
        int panel;
        const char* from;
        const char* to;
        bool heard;
        const char* title;
        const char* sample;
    };
    const QList<Case> cases = {
        {0, "Order 1234", "Order 1234 (closed)", true, "Order 1234 (closed)", "Notes.txt"},
        {1, "Estimate 1843", "Estimate 1843 (won)", false, "Converted Estimate 1843 (won)", "Estimate.txt"},
        {2, "Marlo (3241)", "Marlo (3242)", true, "Company Marlo", "Contacts.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        QWidget* panel = f.Panels->at(c.panel);
        TFDFrame& frame = *TForm3::FrameOf(panel);
        if (!c.heard)
            stopWatching(frame);
        ASSERT_EQ(std::rename(raw(record(c.from)).constData(), raw(record(c.to)).constData()), 0);
        if (!c.heard)
            pressF5(frame);
        EXPECT_TRUE(QTest::qWaitFor([&] { return frame.RootPath() == record(c.to); }, 5000));
        EXPECT_EQ(frame.CurrentPath(), record(c.to));
        EXPECT_EQ(pathBar(frame), (QStringList{"Documents in  ", "*" + QString(c.to)}));
        EXPECT_EQ(panel->accessibleName(), c.title);
        EXPECT_EQ(header(panel)->caption(), c.title);
        EXPECT_EQ(closeButton(panel)->accessibleDescription(), c.title);
        EXPECT_EQ(frame.Notice(), QString());
        EXPECT_TRUE(QTest::qWaitFor([&] { return itemNamed(*frame.ShellList, c.sample); }, 5000));
        frame.tbbNewFolder->click();
        EXPECT_TRUE(QFileInfo(record(QString(c.to) + "/New Folder")).isDir());
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// A record folder removed, or moved where it cannot be found, is said to be
// gone, also after F5; New Folder and Open say so instead of nothing.
TEST_F(DocumentPanelsTest, ARecordFolderGoneIsSaidToBeGone)
{
    TForm3& f = open();
    f.linkOpenStore->click();
    TFDFrame& order = *TForm3::FrameOf(f.Panels->at(0));
    TFDFrame& store = *TForm3::FrameOf(f.Panels->at(1));

    // Heard: the panel says it at once.
    testenv::removeTree(record("Store"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return store.Notice() == goneText("Store"); }, 5000));
    pressF5(store);
    EXPECT_EQ(store.Notice(), goneText("Store"));
    EXPECT_EQ(f.Panels->at(1)->accessibleName(), QStringLiteral("Store"));

    // Not heard: the first click finds it out.
    stopWatching(order);
    select(*order.ShellList, {"Notes.txt"});
    ASSERT_EQ(std::rename(raw(record("Order 1234")).constData(), raw(tree("Order 1234 moved")).constData()), 0);
    order.tbbOpen->click();
    EXPECT_TRUE(launcher->opened.isEmpty());
    EXPECT_EQ(order.Notice(), goneText("Order 1234"));
    EXPECT_TRUE(order.RecordGone());
    order.tbbNewFolder->click();
    EXPECT_EQ(order.Notice(), goneText("Order 1234"));
    EXPECT_FALSE(QFileInfo::exists(record("Order 1234"))) << "nothing is made in its place";
    EXPECT_FALSE(QFileInfo::exists(tree("Order 1234 moved/New Folder")));
    pressF5(order);
    EXPECT_EQ(order.Notice(), goneText("Order 1234"));

    // Back under its name: the panel shows it again.
    ASSERT_EQ(std::rename(raw(tree("Order 1234 moved")).constData(), raw(record("Order 1234")).constData()), 0);
    pressF5(order);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !order.RecordGone() && order.Notice().isEmpty(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return itemNamed(*order.ShellList, "Notes.txt"); }, 5000));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}
