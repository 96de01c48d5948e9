/*
 * Tests TVtShellTree over a temporary folder tree: filling from a base folder, selection, refresh,
 * the folder verbs and background listing on slow volumes. The fixture makes base with subfolders
 * a/deep, b and hidden/inner/most, plus outside, a folder beyond base. fillAt points BaseFolder at
 * a path and requires that a root node appears. Several tests link the tree with a TVtShellList
 * and a TVtShellCombo. They check that selections pass between them at the right time and that
 * links are dropped when one side goes away. Slow-volume tests hold the volume so reading must
 * happen off the test's thread.
 */
#include "dialog/combo/VtShellCombo.h"
#include "dialog/list/VtShellList.h"
#include "dialog/tree/VtShellTree.h"
#include "dialog/common/VtShellVerbs.h"
#include "framework/ErrorBox.h"
#include "DialogFixture.h"
#include "VolumeDelivery.h"

#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTreeView>
#include <QTest>

#include <memory>

using namespace dialog;

namespace {

class TreeTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // outside is never under base, so tests use it as a folder the tree cannot reach and as a
        // working directory that must stay empty.
        for (const char* dir : {"base/a/deep", "base/b", "base/hidden/inner/most", "outside"})
            tree.createDir(QString::fromLatin1(dir));
        shellTree = std::make_unique<TVtShellTree>();
    }
    void TearDown() override
    {
        // The tree goes first, while the list it may be linked to still exists.
        shellTree.reset();
        list.reset();
        DialogTest::TearDown();
    }
    void fillAt(const QString& base)
    {
        shellTree->BaseFolder().SetPath(base);
        // Filling is synchronous here except on slow volumes, where the root exists but is still
        // loading.
        ASSERT_TRUE(shellTree->RootNode());
    }
    TVtShellTreeNode* childNamed(framework::TreeNode* parent, const QString& text)
    {
        // Linear search by display text; nodes are cast because the tree only holds
        // TVtShellTreeNode children.
        for (int i = 0; i < parent->count(); ++i)
            if (parent->child(i)->text() == text)
                return static_cast<TVtShellTreeNode*>(parent->child(i));
        return nullptr;
    }
    QString selectedPath() { return shellTree->SelectedPath(); }

    std::unique_ptr<TVtShellTree> shellTree;
    std::unique_ptr<TVtShellList> list;
};

}  // namespace

TEST_F(TreeTest, OptionDefaultsAndABaseFolderAsTheOneRoot)
{
    // The default option set is 0x3BB, which the next assertion shows equals these eight flags
    // combined.
    EXPECT_EQ(shellTree->Options(), 0x3BB);
    EXPECT_EQ(shellTree->Options(), stoAutoFill | stoVirtualFolders | stoDefaultKeyHandling | stoContextMenus
                                        | stoDynamicRefresh | stoOleDrag | stoOleDrop | stoShowHidden);
    // A base folder gives a single top-level node, named after the folder and selected.
    fillAt(tree(QStringLiteral("base")));
    EXPECT_EQ(shellTree->topLevel().count(), 1);
    EXPECT_EQ(shellTree->RootNode()->text(), QStringLiteral("base"));
    EXPECT_EQ(selectedPath(), tree(QStringLiteral("base")));
    // Only folders, sorted, each with a button until opened.
    QStringList children;
    for (int i = 0; i < shellTree->RootNode()->count(); ++i)
        children << shellTree->RootNode()->child(i)->text();
    EXPECT_EQ(children, (QStringList{"a", "b", "hidden"}));
    TVtShellTreeNode* b = childNamed(shellTree->RootNode(), QStringLiteral("b"));
    // b is empty: it shows an expand button until expanded, then loses it.
    EXPECT_TRUE(b->hasChildren());
    shellTree->expand(b);
    EXPECT_FALSE(b->hasChildren());

    // A folder outside the base cannot be selected, so the selection stays on the root.
    shellTree->SelectIdList(listOf(tree(QStringLiteral("outside"))).get());
    EXPECT_EQ(shellTree->SelectedNode(), shellTree->RootNode());
}

TEST_F(TreeTest, SelectIdListWalksIntoFoldersTheFiltersHid)
{
    // Vetoes any folder displayed as "hidden", so it is never added during filling.
    shellTree->OnAddItem = [](QObject*, const ShellFolderPtr& folder, PCItemIDList, PCItemIDList item,
                              std::uint32_t, bool& allow) {
        allow = GetDisplayName(folder, item, nkInFolder) != QLatin1String("hidden");
    };
    fillAt(tree(QStringLiteral("base")));
    EXPECT_FALSE(childNamed(shellTree->RootNode(), QStringLiteral("hidden")));
    // Selecting a path below the vetoed folder still succeeds, and the locator agrees.
    shellTree->SelectIdList(listOf(tree(QStringLiteral("base/hidden/inner/most"))).get());
    EXPECT_EQ(selectedPath(), tree(QStringLiteral("base/hidden/inner/most")));
    EXPECT_EQ(shellTree->SelectedFolder().Path(), tree(QStringLiteral("base/hidden/inner/most")));
    // The locator from outside selects as well.
    shellTree->SelectedFolder().SetPath(tree(QStringLiteral("base/a/deep")));
    EXPECT_EQ(selectedPath(), tree(QStringLiteral("base/a/deep")));
    // SelectAncestor(2) from base/a/deep climbs two levels to base.
    shellTree->SelectAncestor(2);
    EXPECT_EQ(selectedPath(), tree(QStringLiteral("base")));
}

TEST_F(TreeTest, KeyboardBrowsingHandsOnToTheListOnceAfterAPause)
{
    fillAt(tree(QStringLiteral("base")));
    list = std::make_unique<TVtShellList>();
    // Linking one side sets both, and the list at once shows the tree's selected folder.
    shellTree->SetShellList(list.get());
    EXPECT_EQ(list->ShellTree(), shellTree.get());
    EXPECT_EQ(list->FolderPath(), tree(QStringLiteral("base")));
    int fills = 0;
    list->OnFillStart = [&](TVtCustomShellList*) { ++fills; };
    TVtShellTreeNode* root = shellTree->RootNode();
    // Each select, as a user browsing would, restarts the propagate timer with the selection delay
    // instead of filling the list.
    for (const char* name : {"a", "b", "hidden"}) {
        shellTree->select(childNamed(root, QString::fromLatin1(name)));
        EXPECT_EQ(shellTree->PendingTimer(), TVtCustomShellTree::ttPropagate);
        EXPECT_EQ(shellTree->TimerInterval(), TVtCustomShellTree::kSelectionDelayMs);
    }
    // Only after the pause does the list fill, once, at the last node selected.
    EXPECT_EQ(fills, 0);
    EXPECT_EQ(list->FolderPath(), tree(QStringLiteral("base")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->FolderPath() == tree(QStringLiteral("base/hidden")); }, kTimeoutMs)) << "waiting for list->FolderPath()";
    EXPECT_EQ(fills, 1);

    // A program's selection is handed on at once, and the list's own
    // navigation moves the tree.
    shellTree->SelectIdList(listOf(tree(QStringLiteral("base/a"))).get());
    EXPECT_EQ(list->FolderPath(), tree(QStringLiteral("base/a")));
    // deep is the only entry in base/a, so item 0 is it; opening it moves the tree too.
    list->OpenItem(list->item(0));
    EXPECT_EQ(selectedPath(), tree(QStringLiteral("base/a/deep")));
    EXPECT_EQ(list->FolderPath(), tree(QStringLiteral("base/a/deep")));
    // The list going up one level moves the tree's selection with it.
    list->SelectAncestor(1);
    EXPECT_EQ(selectedPath(), tree(QStringLiteral("base/a")));
    EXPECT_EQ(list->FolderPath(), tree(QStringLiteral("base/a")));
}

TEST_F(TreeTest, LinksFollowTheControlsThatComeAndGo)
{
    fillAt(tree(QStringLiteral("base")));
    list = std::make_unique<TVtShellList>();
    TVtShellList other;
    TVtShellCombo combo;
    shellTree->SetShellList(list.get());
    combo.SetShellTree(shellTree.get());
    ASSERT_EQ(list->ShellTree(), shellTree.get());
    ASSERT_EQ(shellTree->ShellCombo(), &combo);

    // Another list takes the link: the first no longer steers the tree nor
    // follows it.
    shellTree->SetShellList(&other);
    EXPECT_EQ(list->ShellTree(), nullptr);
    EXPECT_EQ(other.ShellTree(), shellTree.get());
    EXPECT_EQ(shellTree->ShellList(), &other);
    shellTree->SelectIdList(listOf(tree(QStringLiteral("base/a"))).get());
    EXPECT_EQ(other.FolderPath(), tree(QStringLiteral("base/a")));
    EXPECT_EQ(combo.SelectedFolder().Path(), tree(QStringLiteral("base/a")));
    // The unlinked list moving changes neither the tree nor the linked list.
    list->Folder().SetPath(tree(QStringLiteral("base/b")));
    EXPECT_EQ(selectedPath(), tree(QStringLiteral("base/a")));
    EXPECT_EQ(other.FolderPath(), tree(QStringLiteral("base/a")));
    // A list still follows the tree's selected node when handed it, linked
    // or not; any other node leaves it where it is.
    list->FollowNode(childNamed(shellTree->RootNode(), QStringLiteral("hidden")));
    EXPECT_EQ(list->FolderPath(), tree(QStringLiteral("base/b")));
    list->FollowNode(shellTree->SelectedNode());
    EXPECT_EQ(list->FolderPath(), tree(QStringLiteral("base/a")));

    // The tree going leaves the list and the combo on their own; a new tree
    // is linked to neither.
    shellTree.reset();
    EXPECT_EQ(other.ShellTree(), nullptr);
    EXPECT_EQ(combo.ShellTree(), nullptr);
    // The list still navigates on its own, and the flush calls run with no tree to reach.
    other.SelectAncestor(1);
    EXPECT_EQ(other.FolderPath(), tree(QStringLiteral("base")));
    other.FlushLinkedSelection();
    combo.FlushPendingSelection();
    shellTree = std::make_unique<TVtShellTree>();
    // SetTreeLink sets only the list's side; the tree's ShellList stays null and the combo stays
    // unlinked.
    other.SetTreeLink(shellTree.get());
    EXPECT_EQ(other.ShellTree(), shellTree.get());
    EXPECT_EQ(shellTree->ShellList(), nullptr);
    EXPECT_EQ(combo.ShellTree(), nullptr);
    other.SetTreeLink(nullptr);
}

TEST_F(TreeTest, RefreshKeepsNodesAndMovesALostSelectionUp)
{
    fillAt(tree(QStringLiteral("base")));
    shellTree->SelectIdList(listOf(tree(QStringLiteral("base/a/deep"))).get());
    TVtShellTreeNode* a = childNamed(shellTree->RootNode(), QStringLiteral("a"));
    TVtShellTreeNode* deep = shellTree->SelectedNode();
    // A refresh with nothing changed keeps the node count, the node objects and the selection.
    const int before = shellTree->totalCount();
    shellTree->RefreshTree();
    EXPECT_EQ(shellTree->totalCount(), before);
    EXPECT_EQ(childNamed(shellTree->RootNode(), QStringLiteral("a")), a);
    EXPECT_EQ(shellTree->SelectedNode(), deep);

    // deep is removed under the selection and c appears. The refresh moves the selection up to a
    // and adds c.
    tree.createDir(QStringLiteral("base/c"));
    ASSERT_TRUE(QDir(tree(QStringLiteral("base/a/deep"))).removeRecursively());
    shellTree->RefreshTree();
    EXPECT_EQ(shellTree->SelectedNode(), a);
    EXPECT_TRUE(childNamed(shellTree->RootNode(), QStringLiteral("c")));
    EXPECT_EQ(shellTree->SelectedFolder().Path(), tree(QStringLiteral("base/a")));
}

TEST_F(TreeTest, EveryDeletedNodeIsReported)
{
    fillAt(tree(QStringLiteral("base")));
    shellTree->SelectIdList(listOf(tree(QStringLiteral("base/a/deep"))).get());
    QStringList deleted;
    // Records each node as the tree reports its deletion, in order.
    shellTree->OnDeleteItem = [&](TVtCustomShellTree*, TVtShellTreeNode* node) { deleted << node->text(); };
    // A folder that goes takes its loaded children with it.
    ASSERT_TRUE(QDir(tree(QStringLiteral("base/a"))).removeRecursively());
    shellTree->RefreshTree();
    // A removed folder's loaded child is reported before the folder itself.
    EXPECT_EQ(deleted, (QStringList{"deep", "a"}));
    // A new fill deletes every node.
    deleted.clear();
    // FillTree rebuilds from scratch, reporting every node counted before.
    const int nodes = shellTree->totalCount();
    shellTree->FillTree();
    EXPECT_EQ(deleted.size(), nodes);
}

TEST_F(TreeTest, AChangeDuringARenameIsAppliedAfterIt)
{
    fillAt(tree(QStringLiteral("base")));
    shellTree->resize(300, 300);
    shellTree->show();
    TVtShellTreeNode* b = childNamed(shellTree->RootNode(), QStringLiteral("b"));
    // Starts an in-place rename of b.
    ASSERT_TRUE(shellTree->editText(b));
    tree.createDir(QStringLiteral("base/new while editing"));
    // A refresh during editing is deferred, so the new folder is not yet in the tree.
    shellTree->RefreshTree();
    EXPECT_TRUE(shellTree->RefreshPending());
    EXPECT_FALSE(childNamed(shellTree->RootNode(), QStringLiteral("new while editing")));
    auto* editor = shellTree->view()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    editor->setText(QStringLiteral("renamed b"));
    // Return commits the rename on disk. The node keeps its identity with the new path, and the
    // deferred refresh then adds the new folder.
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shellTree->isEditing(); }, kTimeoutMs));
    EXPECT_EQ(b->text(), QStringLiteral("renamed b"));
    EXPECT_TRUE(QDir(tree(QStringLiteral("base/renamed b"))).exists());
    EXPECT_EQ(b->Path(), tree(QStringLiteral("base/renamed b")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(childNamed(shellTree->RootNode(), QStringLiteral("new while editing"))); }, kTimeoutMs));
    EXPECT_EQ(childNamed(shellTree->RootNode(), QStringLiteral("renamed b")), b);
}

TEST_F(TreeTest, NewFolderTakesTheFirstFreeName)
{
    fillAt(tree(QStringLiteral("base")));
    // "New Folder" is taken, so the first free name is "New Folder (2)".
    tree.createDir(QStringLiteral("base/New Folder"));
    ASSERT_TRUE(shellTree->NewFolder());
    EXPECT_TRUE(QDir(tree(QStringLiteral("base/New Folder (2)"))).exists());
    EXPECT_TRUE(childNamed(shellTree->RootNode(), QStringLiteral("New Folder (2)")));
}

// The new folder is there to be named at once, also in a folder the linked
// list had read before it was made.
TEST_F(TreeTest, NewFolderInTheListsFolderIsReadyToBeNamed)
{
    fillAt(tree(QStringLiteral("base")));
    list = std::make_unique<TVtShellList>();
    shellTree->SetShellList(list.get());
    shellTree->SelectIdList(listOf(tree(QStringLiteral("base/b"))).get());
    ASSERT_EQ(list->FolderPath(), tree(QStringLiteral("base/b")));
    TVtShellTreeNode* b = shellTree->SelectedNode();
    // The list read b, but the tree has not loaded it, so the new node must be added to an
    // unloaded parent.
    ASSERT_FALSE(b->Loaded());
    ASSERT_TRUE(shellTree->NewFolder());
    // The folder appears under b and is put straight into rename mode.
    EXPECT_TRUE(childNamed(b, QStringLiteral("New Folder")));
    EXPECT_TRUE(shellTree->isEditing());
}

TEST_F(TreeTest, FillsItselfWhenShownAndFollowsChanges)
{
    // A tree given no base fills itself when first shown, rooted at Desktop.
    TVtShellTree desktopTree;
    EXPECT_FALSE(desktopTree.RootNode());
    desktopTree.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(desktopTree.RootNode()); }, kTimeoutMs));
    EXPECT_EQ(desktopTree.RootNode()->text(), QStringLiteral("Desktop"));

    fillAt(tree(QStringLiteral("base")));
    // The base folder is watched. An outside change schedules the refresh timer with its own
    // delay, and the refresh then adds the folder.
    EXPECT_TRUE(shellTree->WatchedFolders().contains(tree(QStringLiteral("base"))));
    tree.createDir(QStringLiteral("base/made outside"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shellTree->PendingTimer() == TVtCustomShellTree::ttRefresh; }, kTimeoutMs)) << "waiting for shellTree->PendingTimer()";
    EXPECT_EQ(shellTree->TimerInterval(), TVtCustomShellTree::kRefreshDelayMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(childNamed(shellTree->RootNode(), QStringLiteral("made outside"))); }, kTimeoutMs));
    // Turning off dynamic refresh stops all watching.
    shellTree->SetOptions(shellTree->Options() & ~stoDynamicRefresh);
    EXPECT_TRUE(shellTree->WatchedFolders().isEmpty());
}

TEST_F(TreeTest, KeysRunVerbsOnTheSelectedNode)
{
    fillAt(tree(QStringLiteral("base")));
    shellTree->resize(300, 300);
    shellTree->show();
    // Sends one key press to HandleKey and returns whether the tree handled it.
    auto press = [&](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        return shellTree->HandleKey(event);
    };
    // Verbs never touch the root.
    EXPECT_TRUE(press(Qt::Key_Delete));
    EXPECT_TRUE(QDir(tree(QStringLiteral("base"))).exists());

    shellTree->SelectIdList(listOf(tree(QStringLiteral("base/b"))).get());
    // Delete removes b on disk and in the tree, and the selection falls back to the root.
    EXPECT_TRUE(press(Qt::Key_Delete));
    EXPECT_FALSE(QDir(tree(QStringLiteral("base/b"))).exists());
    EXPECT_FALSE(childNamed(shellTree->RootNode(), QStringLiteral("b")));
    EXPECT_EQ(shellTree->SelectedNode(), shellTree->RootNode());

    shellTree->SelectIdList(listOf(tree(QStringLiteral("base/a"))).get());
    // F2 starts editing; while the editor is open, HandleKey declines keys.
    EXPECT_TRUE(press(Qt::Key_F2));
    EXPECT_TRUE(shellTree->isEditing());
    EXPECT_FALSE(press(Qt::Key_F5)) << "keys go to the editor while editing";
    EXPECT_FALSE(press(Qt::Key_X));
}

TEST_F(TreeTest, AFolderOnASlowVolumeIsListedInTheBackground)
{
    const QString base = tree(QStringLiteral("base"));
    // Marks base as a slow volume so its folders are read on the volume's threads.
    qputenv("VANTREL_SLOW_VOLUMES", base.toUtf8());
    auto childTexts = [](framework::TreeNode* node) {
        QStringList texts;
        for (int i = 0; i < node->count(); ++i)
            texts << node->child(i)->text();
        return texts;
    };
    TVtShellTreeNode* root = nullptr;
    {
        // With the volume held, filling only marks the root as loading, with a loading caption and
        // no children.
        VolumeHold server(base);
        fillAt(base);
        root = shellTree->RootNode();
        EXPECT_TRUE(root->IsLoading());
        EXPECT_EQ(root->count(), 0) << "nothing is read on this thread";
        EXPECT_EQ(root->text(), TVtCustomShellTree::LoadingCaption(QStringLiteral("base")));
    }
    // Once the reading arrives the children are added and the caption is restored.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !root->IsLoading(); }, kTimeoutMs));
    EXPECT_EQ(childTexts(root), (QStringList{"a", "b", "hidden"}));
    EXPECT_EQ(root->text(), QStringLiteral("base"));
    EXPECT_TRUE(root->Loaded());

    // Closing a node while it is listed drops the listing; reopened, it is
    // listed again.
    TVtShellTreeNode* a = childNamed(root, QStringLiteral("a"));
    {
        VolumeHold server(base);
        EXPECT_TRUE(shellTree->expand(a));
        EXPECT_TRUE(a->IsLoading());
        shellTree->collapse(a);
        EXPECT_FALSE(a->IsLoading());
        EXPECT_EQ(a->text(), QStringLiteral("a"));
    }
    // Waiting for every delivery from base proves the dropped reading did arrive and was
    // discarded, not merely delayed.
    ASSERT_TRUE(allDeliveredFrom(base));
    EXPECT_EQ(a->count(), 0) << "nothing arrives after closing";
    EXPECT_FALSE(a->Loaded());
    shellTree->expand(a);
    ASSERT_TRUE(QTest::qWaitFor([&] { return a->Loaded(); }, kTimeoutMs));
    EXPECT_EQ(childTexts(a), QStringList{"deep"});
    // An empty folder loses its button once listed.
    TVtShellTreeNode* b = childNamed(root, QStringLiteral("b"));
    shellTree->expand(b);
    ASSERT_TRUE(QTest::qWaitFor([&] { return b->Loaded(); }, kTimeoutMs));
    EXPECT_FALSE(b->hasChildren());

    // A refresh reads the loaded folders again in the background and merges.
    tree.createDir(QStringLiteral("base/c"));
    ASSERT_TRUE(QDir(tree(QStringLiteral("base/a/deep"))).removeRecursively());
    {
        // While held, the refresh leaves the old children and caption in place.
        VolumeHold server(base);
        shellTree->RefreshTree();
        EXPECT_EQ(childTexts(root), (QStringList{"a", "b", "hidden"})) << "nothing is read on this thread";
        EXPECT_EQ(childTexts(a), QStringList{"deep"});
        EXPECT_EQ(root->text(), QStringLiteral("base")) << "a refresh in the background says nothing";
    }
    // After release both loaded folders are read again and merged: c is added and deep is removed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return childTexts(root).size() == 4 && a->count() == 0; }, kTimeoutMs));
    EXPECT_EQ(childTexts(root), (QStringList{"a", "b", "c", "hidden"}));

    // The dialog closing (StopLoading) and a refill drop what is being read.
    TVtShellTreeNode* hidden = childNamed(root, QStringLiteral("hidden"));
    {
        VolumeHold server(base);
        // StopLoading cancels the pending read of hidden, and FillTree starts a fresh load of the
        // root.
        shellTree->expand(hidden);
        EXPECT_TRUE(hidden->IsLoading());
        shellTree->StopLoading();
        EXPECT_FALSE(hidden->IsLoading());
        EXPECT_EQ(hidden->text(), QStringLiteral("hidden"));
        shellTree->FillTree();
        EXPECT_TRUE(shellTree->RootNode()->IsLoading());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return shellTree->RootNode()->Loaded(); }, kTimeoutMs));
    ASSERT_TRUE(allDeliveredFrom(base));  // the dropped readings had their turn
    EXPECT_EQ(childTexts(shellTree->RootNode()), (QStringList{"a", "b", "c", "hidden"}));

    // A folder that cannot be read keeps its button, closed, to be read
    // again when next opened.
    shellTree->SetOptions(shellTree->Options() & ~stoDynamicRefresh);
    TVtShellTreeNode* c = childNamed(shellTree->RootNode(), QStringLiteral("c"));
    ASSERT_TRUE(QDir(tree(QStringLiteral("base/c"))).removeRecursively());
    shellTree->expand(c);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c->IsLoading(); }, kTimeoutMs));
    // The failed read leaves c unloaded, collapsed and with its button, so it is read again next
    // time.
    EXPECT_FALSE(c->Loaded());
    EXPECT_TRUE(c->hasChildren());
    EXPECT_FALSE(c->isExpanded());
    EXPECT_EQ(c->text(), QStringLiteral("c"));
    qunsetenv("VANTREL_SLOW_VOLUMES");
}

// The tree opening the folder its list is reading from a share joins that
// reading: the server is asked once, and both show what it brought.
TEST_F(TreeTest, ANodeOpenedOnTheListsSlowFolderSharesItsReading)
{
    const QString base = tree(QStringLiteral("base"));
    qputenv("VANTREL_SLOW_VOLUMES", base.toUtf8());
    fillAt(base);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shellTree->RootNode()->Loaded(); }, kTimeoutMs));
    list = std::make_unique<TVtShellList>();
    shellTree->SetShellList(list.get());
    TVtShellTreeNode* a = childNamed(shellTree->RootNode(), QStringLiteral("a"));
    ASSERT_TRUE(a);
    {
        VolumeHold server(base);
        list->Folder().SetPath(tree(QStringLiteral("base/a")));
        ASSERT_TRUE(list->IsLoading());
        // Snapshot of queued work on the volume; the expand must join the list's reading rather
        // than add its own.
        const int queued = platform::VolumeWorkers::busy(base);
        shellTree->expand(a);
        EXPECT_TRUE(a->IsLoading());
        EXPECT_EQ(platform::VolumeWorkers::busy(base), queued) << "the tree read the folder a second time";
    }
    // Both the tree node and the list show the single folder the shared reading brought.
    ASSERT_TRUE(QTest::qWaitFor([&] { return a->Loaded() && !list->IsLoading(); }, kTimeoutMs));
    EXPECT_TRUE(childNamed(a, QStringLiteral("deep")));
    EXPECT_EQ(a->count(), 1);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->caption(), QStringLiteral("deep"));
    ASSERT_TRUE(allDeliveredFrom(base));
    qunsetenv("VANTREL_SLOW_VOLUMES");
}

TEST_F(TreeTest, OpenInTheContextMenuSelectsAndOpensTheFolder)
{
    fillAt(tree(QStringLiteral("base")));
    TVtShellTreeNode* a = childNamed(shellTree->RootNode(), QStringLiteral("a"));
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->isExpanded());
    // The chooser picks the action labelled Open and returns its data as the choice, or 0 when
    // none matches.
    const auto previous = SetMenuChooser([](QMenu& menu, const QPoint&) {
        for (QAction* action : menu.actions())
            if (action->text() == QLatin1String("Open"))
                return action->data().toInt();
        return 0;
    });
    shellTree->ShowContextMenuFor(a, QPoint(5, 5));
    // Restored at once so later menus are not chosen automatically.
    SetMenuChooser(previous);
    EXPECT_EQ(selectedPath(), tree(QStringLiteral("base/a")));
    EXPECT_TRUE(a->isExpanded());
}

// Computer, Network and the Trash are no folders on a disk: New Folder is
// refused with a message there and nothing is made anywhere else, least of
// all in the working directory.
TEST_F(TreeTest, NewFolderIsRefusedOutsideTheFileSystem)
{
    const QString cwd = QDir::currentPath();
    // The working directory is moved to outside, so any folder made relative to it would show up
    // there.
    ASSERT_TRUE(QDir::setCurrent(tree(QStringLiteral("outside"))));
    QStringList told;
    // Errors are captured instead of shown, one string per report.
    const auto previous = framework::setErrorPresenter([&](const QString& text) { told << text; });
    shellTree->BaseFolder().SetSpecialFolder(0);
    ASSERT_TRUE(shellTree->RootNode());
    const struct {
        int folder;
        const char* what;
    } places[] = {{17, "Computer"}, {18, "Network"}, {10, "Trash"}};
    for (const auto& place : places) {
        SCOPED_TRACE(place.what);
        told.clear();
        // Each place selected by its number must refuse folder creation with exactly one message
        // naming the selected node.
        shellTree->SelectedFolder().SetSpecialFolder(place.folder);
        ASSERT_TRUE(shellTree->SelectedNode());
        EXPECT_FALSE(shellTree->CanCreateFolder());
        EXPECT_FALSE(shellTree->NewFolder());
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].contains(shellTree->SelectedNode()->text())) << told[0].toStdString();
        // outside must stay empty after each refusal.
        EXPECT_EQ(QDir(tree(QStringLiteral("outside"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList());
    }
    // A folder on a disk still takes one.
    shellTree->SelectedFolder().SetPath(tree(QStringLiteral("base/b")));
    EXPECT_TRUE(shellTree->CanCreateFolder());
    // The presenter and working directory are restored only at the end, so a failed ASSERT above
    // leaves them as set.
    framework::setErrorPresenter(previous);
    QDir::setCurrent(cwd);
}
