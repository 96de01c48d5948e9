// The shell list's item tips: the shell's tip text for an object, the path
// for the parent-folder entry, names whole ("?" kept), OnInfoTip last; read by
// a worker in a folder on a slow volume.

#include "ShellListFixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include <thread>

using namespace controls;

namespace {

QPoint itemCentre(TZavShellList& l, TZavShellListItem* item)
{
    QAbstractItemView* view = l.currentView();
    const QRect rect = view->visualRect(l.model()->index(item->index(), 0));
    return view->viewport()->mapToGlobal(rect.center());
}

// The mouse rests on the item: the view is asked for its tip.
void hover(TZavShellList& l, TZavShellListItem* item)
{
    QAbstractItemView* view = l.currentView();
    const QPoint global = itemCentre(l, item);
    QCursor::setPos(global);
    QHelpEvent event(QEvent::ToolTip, view->viewport()->mapFromGlobal(global), global);
    QApplication::sendEvent(view->viewport(), &event);
}

}  // namespace

TEST_F(ShellListTest, ItemTipsComeFromTheShellAndPassThroughOnInfoTip)
{
    tree.createFile("what?.txt", "some text");
    ASSERT_TRUE(QFile::link(tree("what?.txt"), tree("link")));
    TZavShellList& l = show(tree.path());
    l.SetShowParentFolder(true);
    TZavShellListItem* link = itemNamed("link");
    TZavShellListItem* parent = itemNamed(" .. ");
    ASSERT_TRUE(link && parent);

    // Off by default: nothing is asked of the shell.
    EXPECT_TRUE(l.ItemHint(*link).isEmpty());

    l.SetShowHint(true);
    const QString tip = l.ItemHint(*link);
    EXPECT_TRUE(tip.contains(QStringLiteral("Link target: ") + tree("what?.txt"))) << tip.toStdString();
    EXPECT_EQ(l.ItemHint(*parent), l.Path());

    // What the handler makes of the text is what shows under the mouse.
    QStringList offered;
    l.OnInfoTip = [&](TZavShellList* sender, TZavShellListItem& item, QString& text) {
        EXPECT_EQ(sender, &l);
        offered << item.caption();
        text = item.caption() + QStringLiteral(": ") + text;
    };
    hover(l, link);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("link: ") + tip);
    EXPECT_EQ(offered, QStringList{"link"});
    QToolTip::hideText();
}

class ShellListSlowHintsTest : public ShellListTest {
protected:
    void SetUp() override
    {
        ShellListTest::SetUp();
        qputenv("VANTREL_SLOW_VOLUMES", tree.path().toUtf8());
    }
    void TearDown() override
    {
        qunsetenv("VANTREL_SLOW_VOLUMES");
        ShellListTest::TearDown();
    }
};

// On a slow volume the tip is read by a worker, never on this thread, and
// shows when it comes only if the mouse is still on the item.
TEST_F(ShellListSlowHintsTest, TheTipIsReadByAWorkerAndShownIfTheMouseStayed)
{
    tree.createFile("a?.txt", "x");
    tree.createFile("b.txt", "y");
    TZavShellList& l = show(tree.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !l.IsLoading() && l.count() == 2; }, kTimeoutMs));
    l.SetShowHint(true);
    TZavShellListItem* a = itemNamed("a?.txt");
    TZavShellListItem* b = itemNamed("b.txt");
    ASSERT_TRUE(a && b);
    queued.clear();

    auto readTip = [&]() -> std::shared_ptr<work::TBasicWorkItem> {
        // The one item queued for the tip, run on a thread of its own.
        std::shared_ptr<work::TBasicWorkItem> found;
        for (const auto& item : queued)
            if (QByteArray(item->ClassType().name()).contains("InfoTip"))
                found = std::dynamic_pointer_cast<work::TBasicWorkItem>(item);
        queued.clear();
        if (found)
            std::thread([&] { found->Run(); }).join();
        return found;
    };

    hover(l, a);
    EXPECT_TRUE(QToolTip::text().isEmpty()) << "nothing was read on this thread";
    auto work = readTip();
    ASSERT_TRUE(work);
    work->GetDoneHandler()();
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("Date modified: "))) << QToolTip::text().toStdString();
    QToolTip::hideText();
    ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, kTimeoutMs));

    // The mouse went on to another item before the worker was done.
    hover(l, b);
    work = readTip();
    ASSERT_TRUE(work);
    QCursor::setPos(itemCentre(l, a));
    work->GetDoneHandler()();
    EXPECT_FALSE(QToolTip::isVisible());
}
