// The shell tree on temporary folders: rooting and its errors, lazy
// expansion, locating deep and hidden paths, the history and the hub,
// changes made by other programs below the root, and the record folder
// itself vanishing and coming back.
#include "controls/list/ShellList.h"
#include "controls/tree/ShellTree.h"
#include "framework/ErrorBox.h"
#include "platform/posix/FileNameCodec.h"
#include "PostedDelivery.h"
#include "shell/ShellBrowserError.h"
#include "ShellEngineTest.h"
#include "TestEnvironment.h"
#include "VolumeDelivery.h"

#include <QElapsedTimer>
#include <QTest>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace controls;
using namespace shell;

namespace {

constexpr int kTimeoutMs = 5000;

QByteArray raw(const QString& path) { return platform::encodeFileName(path); }

bool makeDir(const QString& path) { return ::mkdir(raw(path).constData(), 0755) == 0; }

}  // namespace

class ShellTreeTest : public ShellEngineTest {
protected:
    void SetUp() override
    {
        ShellEngineTest::SetUp();
        m_previousPresenter = framework::setErrorPresenter([this](const QString& text) { errors << text; });
        shellTree = std::make_unique<TZavShellTree>();
        shellTree->WorkSink = [](work::WorkItemPtr) {};
        shellTree->OnChange = [this](TZavShellTree*, framework::TreeNode*) { ++changes; };
    }
    void TearDown() override
    {
        shellTree.reset();
        list.reset();
        link.reset();
        framework::setErrorPresenter(m_previousPresenter);
        ShellEngineTest::TearDown();
    }
    // The path of a child node, as the tree names it (no trailing '/').
    static QString pathOf(const TZavShellTree& t, const TZavShellTreeNode* node)
    {
        QString path = t.NodePath(node);
        while (path.size() > 1 && path.endsWith('/'))
            path.chop(1);
        return path;
    }
    TZavShellTreeNode* childNamed(TZavShellTreeNode* parent, const QString& text) const
    {
        for (int i = 0; parent && i < parent->count(); ++i)
            if (parent->Child(i)->text() == text)
                return parent->Child(i);
        return nullptr;
    }
    QStringList childTexts(TZavShellTreeNode* parent) const
    {
        QStringList out;
        for (int i = 0; parent && i < parent->count(); ++i)
            out << parent->Child(i)->text();
        return out;
    }
    bool select(const QString& path)
    {
        const PItemIDList list = IDListFromPath(path);
        const bool found = shellTree->SelectPidl(list);
        IDListFree(list);
        return found;
    }
    void linkWithList()
    {
        link = std::make_unique<TZavShellLink>();
        list = std::make_unique<TZavShellList>();
        list->WorkSink = [](work::WorkItemPtr) {};
        list->SetShellLink(link.get());
        shellTree->SetShellLink(link.get());
    }
    QString listFolder() const
    {
        QString path = list->Path();
        while (path.size() > 1 && path.endsWith('/'))
            path.chop(1);
        return path;
    }

    testenv::TempTree tree;
    std::unique_ptr<TZavShellTree> shellTree;
    std::unique_ptr<TZavShellLink> link;
    std::unique_ptr<TZavShellList> list;
    QStringList errors;
    int changes = 0;

private:
    framework::ErrorPresenter m_previousPresenter;
};

TEST_F(ShellTreeTest, RootingAtAFolderListsItsSubfoldersAndRefusesFilesAndMissingFolders)
{
    tree.createDir("Order 1234/Pictures/2024");
    tree.createDir("Order 1234/Letters");
    tree.createDir("Order 1234/.cache");
    tree.createFile("Order 1234/invoice.pdf", "x");
    const QString root = tree("Order 1234");
    shellTree->SetRootedAtFileSystemFolder(root);
    TZavShellTreeNode* rootNode = shellTree->RootNode();
    ASSERT_TRUE(rootNode);
    EXPECT_EQ(rootNode->text(), "Order 1234");
    EXPECT_EQ(shellTree->SelectedNode(), rootNode);
    EXPECT_TRUE(rootNode->isExpanded());
    // Folders only (files are off by default), hidden ones left out.
    EXPECT_EQ(childTexts(rootNode), (QStringList{"Letters", "Pictures"}));
    // Lazy: the subfolders are not listed until they open.
    TZavShellTreeNode* pictures = childNamed(rootNode, "Pictures");
    EXPECT_EQ(pictures->count(), 0);
    EXPECT_TRUE(pictures->hasChildren());
    EXPECT_FALSE(shellTree->CanMoveInHistory(-1));
    EXPECT_FALSE(shellTree->CanMoveInHistory(1));
    EXPECT_EQ(changes, 1);

    for (const QString& bad : {tree("Order 1234/invoice.pdf"), tree("nothing here")}) {
        try {
            shellTree->SetRootedAtFileSystemFolder(bad);
            ADD_FAILURE() << "rooted at " << bad.toStdString();
        } catch (const EShellBrowserError& error) {
            EXPECT_EQ(error.message(),
                      "TZavShellTree cannot be rooted at a file or non existing folder. Path: " + bad);
        }
        EXPECT_EQ(shellTree->RootedAtFileSystemFolder(), root);
        EXPECT_EQ(shellTree->RootNode()->text(), "Order 1234");
    }
    // A volume root is always a place to root at, and is watched flat
    // (a recursive watch of a whole volume would take a watch per folder).
    QElapsedTimer clock;
    clock.start();
    shellTree->SetRootedAtFileSystemFolder("/");
    EXPECT_EQ(pathOf(*shellTree, shellTree->RootNode()), "/");
    EXPECT_FALSE(shellTree->ChangeNotifier()->Recursive());
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST_F(ShellTreeTest, EachRerootingRaisesOneChangeAndRecordsTheRootOnce)
{
    tree.createDir("a/sub");
    tree.createDir("b");
    shellTree->SetRootedAtFileSystemFolder(tree("a"));
    EXPECT_EQ(changes, 1);
    shellTree->setChangeDelay(0);
    shellTree->SetRootedAtFileSystemFolder(tree("b"));
    EXPECT_EQ(changes, 2);
    // A change left over from the first rooting would come from a timer of
    // the default delay.
    ASSERT_TRUE(testenv::deliverTimers(shellTree->kDefaultChangeDelayMs));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(shellTree->History().Count(), 1);
}

TEST_F(ShellTreeTest, LocatingADeepPathOpensTheWayAndSelectsIt)
{
    const QString odd = platform::decodeFileName(QByteArray("r\xE9sum\xE9 *?"));
    tree.createDir("root/a/b/c");
    ASSERT_TRUE(makeDir(tree("root/a/b/c/" + odd)));
    tree.createDir("root/.hidden/inner");
    shellTree->SetRootedAtFileSystemFolder(tree("root"));

    // Five levels below, with a name that is no UTF-8 and holds mask characters.
    EXPECT_TRUE(select(tree("root/a/b/c/" + odd)));
    ASSERT_TRUE(shellTree->SelectedNode());
    EXPECT_EQ(pathOf(*shellTree, shellTree->SelectedNode()), tree("root/a/b/c/" + odd));
    EXPECT_EQ(shellTree->SelectedNode()->text(), odd);
    EXPECT_EQ(shellTree->SelectedNode()->level(), 4);

    // A hidden folder asked for by path gets a node on demand, which a
    // refresh keeps although the listing leaves it out.
    EXPECT_TRUE(select(tree("root/.hidden/inner")));
    EXPECT_EQ(pathOf(*shellTree, shellTree->SelectedNode()), tree("root/.hidden/inner"));
    shellTree->FullRefresh();
    EXPECT_TRUE(childNamed(shellTree->RootNode(), ".hidden"));

    // Nothing outside the root, nothing that does not exist.
    const int before = shellTree->totalCount();
    EXPECT_FALSE(select(tree("elsewhere")));
    EXPECT_FALSE(select(tree("root/a/missing")));
    EXPECT_FALSE(shellTree->EnsurePathNode("My Hidden Item"));
    EXPECT_LE(shellTree->totalCount(), before);
}

TEST_F(ShellTreeTest, HistoryMovesBackAndForwardAndGoUpStopsAtTheRoot)
{
    tree.createDir("r/one/two");
    tree.createDir("r/three");
    shellTree->SetRootedAtFileSystemFolder(tree("r"));
    linkWithList();
    ASSERT_TRUE(select(tree("r/one")));
    ASSERT_TRUE(select(tree("r/one/two")));
    ASSERT_TRUE(select(tree("r/three")));
    EXPECT_EQ(shellTree->History().Count(), 4);
    EXPECT_EQ(listFolder(), tree("r/three"));

    EXPECT_TRUE(shellTree->CanMoveInHistory(-3));
    EXPECT_FALSE(shellTree->CanMoveInHistory(-4));
    shellTree->MoveInHistory(-5);
    EXPECT_EQ(pathOf(*shellTree, shellTree->SelectedNode()), tree("r"));
    EXPECT_EQ(listFolder(), tree("r"));
    EXPECT_EQ(shellTree->History().Count(), 4);
    EXPECT_FALSE(link->ParentFolderAllowed());
    shellTree->MoveInHistory(2);
    EXPECT_EQ(pathOf(*shellTree, shellTree->SelectedNode()), tree("r/one/two"));
    EXPECT_EQ(listFolder(), tree("r/one/two"));
    EXPECT_TRUE(link->ParentFolderAllowed());

    EXPECT_TRUE(shellTree->GoUp());
    EXPECT_EQ(pathOf(*shellTree, shellTree->SelectedNode()), tree("r/one"));
    EXPECT_EQ(listFolder(), tree("r/one"));
    // Going somewhere new drops the forward part.
    EXPECT_FALSE(shellTree->CanMoveInHistory(1));
    EXPECT_TRUE(shellTree->GoUp());
    const int count = shellTree->History().Count();
    EXPECT_FALSE(shellTree->GoUp());
    EXPECT_EQ(shellTree->History().Count(), count);

    // The list entering a folder moves the tree along.
    list->SetPath(tree("r/one/two"));
    EXPECT_EQ(pathOf(*shellTree, shellTree->SelectedNode()), tree("r/one/two"));
}

TEST_F(ShellTreeTest, ChangesBelowTheRootMadeByOthersReachTheTree)
{
    tree.createDir("r/keep");
    tree.createDir("r/old");
    shellTree->SetRootedAtFileSystemFolder(tree("r"));
    TZavShellTreeNode* root = shellTree->RootNode();
    ASSERT_TRUE(childNamed(root, "old"));

    ASSERT_TRUE(makeDir(tree("r/made")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return childNamed(root, "made"); }, kTimeoutMs));
    ASSERT_EQ(std::rename(raw(tree("r/old")).constData(), raw(tree("r/renamed")).constData()), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return childNamed(root, "renamed") && !childNamed(root, "old"); }, kTimeoutMs));
    ASSERT_EQ(::rmdir(raw(tree("r/made")).constData()), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !childNamed(root, "made"); }, kTimeoutMs));
    EXPECT_EQ(childTexts(root), (QStringList{"keep", "renamed"}));

    // Deeper down: an empty folder that was opened gets its button back
    // when something appears in it, and lists it when opened again.
    TZavShellTreeNode* keep = childNamed(root, "keep");
    EXPECT_FALSE(shellTree->expand(keep));
    EXPECT_FALSE(keep->hasChildren());
    ASSERT_TRUE(makeDir(tree("r/keep/inner")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return keep->hasChildren(); }, kTimeoutMs));
    EXPECT_TRUE(shellTree->expand(keep));
    EXPECT_TRUE(childNamed(keep, "inner"));
    // Inside an open folder a new one appears by itself.
    ASSERT_TRUE(makeDir(tree("r/keep/second")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return childNamed(keep, "second"); }, kTimeoutMs));
}

TEST_F(ShellTreeTest, TheRecordFolderGoneKeepsThePanelAndComesBackWithIt)
{
    tree.createDir("r/sub");
    shellTree->SetRootedAtFileSystemFolder(tree("r"));
    linkWithList();
    ASSERT_TRUE(select(tree("r/sub")));

    testenv::removeTree(tree("r"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shellTree->RootGone(); }, kTimeoutMs));
    ASSERT_TRUE(shellTree->RootNode());
    EXPECT_EQ(shellTree->RootNode()->count(), 0);
    EXPECT_TRUE(shellTree->RootNode()->isCut());
    EXPECT_EQ(shellTree->SelectedNode(), shellTree->RootNode());
    // Refreshing a gone root raises nothing and keeps it.
    shellTree->FullRefresh();
    shellTree->IncrementalRefresh();
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(shellTree->RootNode());

    tree.createDir("r/back");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shellTree->RootGone(); }, kTimeoutMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return childNamed(shellTree->RootNode(), "back"); }, kTimeoutMs));
    EXPECT_FALSE(shellTree->RootNode()->isCut());
    EXPECT_EQ(listFolder(), tree("r"));

    // Renamed: the tree follows it to its new name.
    ASSERT_EQ(std::rename(raw(tree("r")).constData(), raw(tree("r2")).constData()), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shellTree->RootedAtFileSystemFolder() == tree("r2"); }, kTimeoutMs));
    EXPECT_FALSE(shellTree->RootGone());
    EXPECT_EQ(shellTree->RootNode()->text(), "r2");
    EXPECT_TRUE(childNamed(shellTree->RootNode(), "back"));
    EXPECT_EQ(listFolder(), tree("r2"));
}

TEST_F(ShellTreeTest, OpeningAFolderOfTenThousandSubfoldersListsOnlyThatFolder)
{
    tree.createDir("big");
    for (int i = 0; i < 10000; ++i)
        ASSERT_TRUE(makeDir(tree("big/d" + QString::number(i))));
    ASSERT_TRUE(makeDir(tree("big/d5/inner")));
    QElapsedTimer clock;
    clock.start();
    shellTree->SetRootedAtFileSystemFolder(tree("big"));
    const qint64 ms = clock.elapsed();
    TZavShellTreeNode* root = shellTree->RootNode();
    ASSERT_EQ(root->count(), 10000);
    // No child was listed to learn whether it has subfolders: each keeps
    // its button until it is opened.
    int listed = 0;
    for (int i = 0; i < root->count(); ++i)
        listed += root->Child(i)->count();
    EXPECT_EQ(listed, 0);
    EXPECT_TRUE(root->Child(0)->hasChildren());
    std::printf("[ figure ] rooting at 10,000 subfolders: %lld ms\n", static_cast<long long>(ms));
    // An empty one loses its button when opened.
    TZavShellTreeNode* empty = childNamed(root, "d0");
    EXPECT_FALSE(shellTree->expand(empty));
    EXPECT_FALSE(empty->hasChildren());
}

TEST_F(ShellTreeTest, FoldersOnASlowVolumeAreListedInTheBackground)
{
    tree.createDir("Share/Pictures/2024");
    tree.createDir("Share/Letters");
    tree.createFile("Share/invoice.pdf", "x");
    qputenv("VANTREL_SLOW_VOLUMES", tree("Share").toUtf8());
    const QString root = tree("Share");
    shellTree->SetRootedAtFileSystemFolder(root);
    TZavShellTreeNode* rootNode = shellTree->RootNode();
    ASSERT_TRUE(rootNode);
    EXPECT_EQ(rootNode->text(), "Share");
    // Nothing was read on this thread: the subfolders arrive from the listing.
    EXPECT_EQ(rootNode->count(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return rootNode->count() == 2; }, 5000));
    EXPECT_EQ(childTexts(rootNode), (QStringList{"Letters", "Pictures"}));

    // A subfolder opened is listed the same way; the nodes already there
    // stay, once.
    TZavShellTreeNode* pictures = childNamed(rootNode, "Pictures");
    shellTree->expand(pictures);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pictures->count() == 1; }, 5000));
    EXPECT_EQ(childTexts(pictures), QStringList{"2024"});
    ASSERT_TRUE(allDeliveredFrom(root));
    EXPECT_EQ(childTexts(rootNode), (QStringList{"Letters", "Pictures"}));

    // A refresh reads the folder again in the background and merges: new
    // folders come, gone ones go, and a folder that went takes its node.
    tree.createDir("Share/Minutes");
    ASSERT_TRUE(QDir(tree("Share/Letters")).removeRecursively());
    shellTree->RefreshNode(rootNode, false, false);
    EXPECT_EQ(childTexts(rootNode), (QStringList{"Letters", "Pictures"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return childTexts(rootNode) == QStringList{"Minutes", "Pictures"}; }, 5000))
        << childTexts(rootNode).join(',').toStdString();
    ASSERT_TRUE(QDir(tree("Share/Pictures")).removeRecursively());
    shellTree->RefreshNode(childNamed(rootNode, "Pictures"), false, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return childTexts(rootNode) == QStringList{"Minutes"}; }, 5000))
        << childTexts(rootNode).join(',').toStdString();
    qunsetenv("VANTREL_SLOW_VOLUMES");
}

TEST_F(ShellTreeTest, TheShownFolderIsReadOnceForTheViewsOnItAndAfreshAfterAChange)
{
    tree.createDir("r/x/a");
    shellTree->SetRootedAtFileSystemFolder(tree("r"));
    ASSERT_TRUE(select(tree("r/x")));
    TZavShellTreeNode* x = shellTree->SelectedNode();
    shellTree->expand(x);
    ASSERT_EQ(childTexts(x), QStringList{"a"});
    ASSERT_TRUE(testenv::deliverTimers(0));  // readings the tree let go are gone now

    // Made before any watch could report it: a second tree on the shown
    // folder takes the first one's reading, and reads its parent anew.
    ASSERT_TRUE(makeDir(tree("r/x/b")));
    ASSERT_TRUE(makeDir(tree("r/y")));
    TZavShellTree second;
    second.WorkSink = [](work::WorkItemPtr) {};
    second.SetRootedAtFileSystemFolder(tree("r"));
    EXPECT_EQ(childTexts(second.RootNode()), (QStringList{"x", "y"})) << "a folder not shown kept its reading";
    TZavShellTreeNode* secondX = childNamed(second.RootNode(), "x");
    second.expand(secondX);
    EXPECT_EQ(childTexts(secondX), QStringList{"a"}) << "the shown folder was read a second time";

    // A refresh after a change merges a reading of the folder as it is now.
    second.RefreshNode(secondX, false, false);
    EXPECT_EQ(childTexts(secondX), (QStringList{"a", "b"}));
}
