// The shell tree's check boxes as a user meets them: they need a link hub,
// a checked folder lands in the hub's selection list, its parents show
// "partly" and its open subfolders "checked", Space and a click on the box
// toggle (a click without selecting the node), and a later state change is
// reported. The check work the tree hands out is run here as the pool
// would run it.
#include "CheckWork.h"
#include "controls/selection/SelectionList.h"
#include "controls/hub/ShellLink.h"
#include "controls/tree/ShellTree.h"
#include "framework/ErrorBox.h"
#include "ShellEngineTest.h"
#include "TestEnvironment.h"

#include <QTest>
#include <QTreeView>

using namespace controls;
using namespace shell;

class ShellTreeChecksTest : public ShellEngineTest {
protected:
    void SetUp() override
    {
        ShellEngineTest::SetUp();
        m_previousPresenter = framework::setErrorPresenter([this](const QString& text) { errors << text; });
        tree.createDir("r/a/a1");
        tree.createDir("r/a/a2");
        tree.createDir("r/b");
        tree.createDir("r/c");
        // Beside the root, so that a fully checked root stops there.
        tree.createDir("beside");
        shellTree = std::make_unique<TZavShellTree>();
        shellTree->WorkSink = [this](work::WorkItemPtr item) { queued.push_back(std::move(item)); };
        shellTree->resize(300, 400);
    }
    void TearDown() override
    {
        shellTree.reset();
        queued.clear();
        hub.reset();
        framework::setErrorPresenter(m_previousPresenter);
        ShellEngineTest::TearDown();
    }
    // A tree on "r" linked to a hub, check boxes on, "a" open, states known.
    void showChecked()
    {
        hub = std::make_unique<TZavShellLink>();
        shellTree->SetShellLink(hub.get());
        shellTree->SetRootedAtFileSystemFolder(tree("r"));
        shellTree->SetCheckboxes(true);
        shellTree->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shellTree.get()));
        shellTree->ExpandNode(node("a"), false);
        runQueued();
    }
    // Lets the tree draw (a node asks for its state when first drawn), then
    // runs the check-state work handed out so far and delivers it.
    void runQueued()
    {
        for (int round = 0; round < 5; ++round) {
            QTest::qWait(20);
            if (queued.empty())
                break;
            runQueuedCheckWork(queued);
        }
    }
    // A node by its path below the root ("a/a1"); the root for "".
    TZavShellTreeNode* node(const QString& path) const
    {
        TZavShellTreeNode* at = shellTree->RootNode();
        for (const QString& part : path.split('/', Qt::SkipEmptyParts)) {
            TZavShellTreeNode* child = nullptr;
            for (int i = 0; at && i < at->count(); ++i)
                if (at->Child(i)->text() == part)
                    child = at->Child(i);
            at = child;
        }
        return at;
    }
    int state(const QString& path) const { return node(path) ? node(path)->stateIndex() : -100; }
    QStringList entries() const { return hub->SelectionList()->Paths(); }
    // A click in the middle of the node's check box, drawn first in its row.
    void clickBox(const QString& path)
    {
        const QRect row = shellTree->nodeRect(node(path));
        ASSERT_FALSE(row.isEmpty());
        const QPoint inTree(row.left() + 2 + shellTree->stateImages()->width() / 2, row.center().y());
        QWidget* viewport = shellTree->view()->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, viewport->mapFrom(shellTree.get(), inTree));
    }

    testenv::TempTree tree;
    std::unique_ptr<TZavShellLink> hub;
    std::unique_ptr<TZavShellTree> shellTree;
    std::vector<work::WorkItemPtr> queued;
    QStringList errors;

private:
    framework::ErrorPresenter m_previousPresenter;
};

TEST_F(ShellTreeChecksTest, WithoutAHubCheckBoxesStayOffQuietly)
{
    shellTree->SetRootedAtFileSystemFolder(tree("r"));
    shellTree->SetCheckboxes(true);
    EXPECT_FALSE(shellTree->Checkboxes());
    EXPECT_FALSE(shellTree->stateImages());
    EXPECT_TRUE(errors.isEmpty());
    // Space on a node then does nothing either.
    shellTree->select(node("b"));
    QTest::keyClick(shellTree->view(), Qt::Key_Space);
    EXPECT_EQ(state("b"), -1);
}

TEST_F(ShellTreeChecksTest, CheckingAFolderMarksItsParentsPartlyAndItsOpenSubfoldersChecked)
{
    showChecked();
    ASSERT_TRUE(shellTree->Checkboxes());
    ASSERT_TRUE(shellTree->stateImages());
    for (const char* path : {"", "a", "a/a1", "a/a2", "b"})
        EXPECT_EQ(state(path), work::ssUnChecked) << path;

    shellTree->ToggleCheck(node("a"));
    runQueued();
    EXPECT_EQ(entries(), QStringList{tree("r/a") + "/*"});
    EXPECT_EQ(state("a"), work::ssChecked);
    EXPECT_EQ(state(""), work::ssGrayed);
    EXPECT_EQ(state("a/a1"), work::ssChecked);
    EXPECT_EQ(state("a/a2"), work::ssChecked);
    EXPECT_EQ(state("b"), work::ssUnChecked);

    // Unchecking one subfolder of a checked folder leaves its sibling
    // checked and the folder partly checked.
    shellTree->ToggleCheck(node("a/a1"));
    runQueued();
    EXPECT_EQ(entries(), QStringList{tree("r/a/a2") + "/*"});
    EXPECT_EQ(state("a/a1"), work::ssUnChecked);
    EXPECT_EQ(state("a/a2"), work::ssChecked);
    EXPECT_EQ(state("a"), work::ssGrayed);
    EXPECT_EQ(state(""), work::ssGrayed);

    // The last checked folder unchecked: everything is unchecked again.
    shellTree->ToggleCheck(node("a/a2"));
    runQueued();
    EXPECT_TRUE(entries().isEmpty());
    for (const char* path : {"", "a", "a/a1", "a/a2", "b"})
        EXPECT_EQ(state(path), work::ssUnChecked) << path;

    // Every subfolder checked one by one: the whole folder is one entry and
    // shows checked.
    for (const char* path : {"a", "b", "c"})
        shellTree->ToggleCheck(node(path));
    runQueued();
    EXPECT_EQ(entries(), QStringList{tree("r") + "/*"}) << entries().join(" | ").toStdString();
    EXPECT_EQ(state(""), work::ssChecked);
}

TEST_F(ShellTreeChecksTest, SpaceAndAClickOnTheBoxToggleAndTheClickDoesNotSelect)
{
    showChecked();
    std::vector<std::pair<QString, int>> reported;
    shellTree->OnCheckStateChanged = [&](TZavShellTree*, int, const QString& path, work::TZavSelectionState s) {
        reported.emplace_back(path, s);
    };
    shellTree->select(node("b"));
    QTest::keyClick(shellTree->view(), Qt::Key_Space);
    runQueued();
    EXPECT_EQ(state("b"), work::ssChecked);
    EXPECT_EQ(entries(), QStringList{tree("r/b") + "/*"});
    // The root's change from unchecked to partly checked was reported.
    EXPECT_NE(std::find_if(reported.begin(), reported.end(),
                           [](const auto& r) { return r.second == work::ssGrayed; }),
              reported.end());

    clickBox("a");
    runQueued();
    EXPECT_EQ(state("a"), work::ssChecked);
    EXPECT_EQ(shellTree->SelectedNode(), node("b"));
    EXPECT_EQ(entries().size(), 2);

    // A click on the node's text selects it and checks nothing.
    const QRect text = shellTree->textRect(node("a/a1"));
    QWidget* viewport = shellTree->view()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, viewport->mapFrom(shellTree.get(), text.center()));
    runQueued();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shellTree->SelectedNode() == node("a/a1"); }, 2000));
    EXPECT_EQ(state("a/a1"), work::ssChecked);  // covered by "a", not toggled
    EXPECT_EQ(entries().size(), 2);

    // A node the selection list cannot check is left alone.
    node("b")->setStateIndex(work::ssDisabled);
    shellTree->ToggleCheck(node("b"));
    EXPECT_EQ(state("b"), work::ssDisabled);
    EXPECT_EQ(entries().size(), 2);
}
