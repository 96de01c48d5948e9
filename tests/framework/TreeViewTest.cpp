// The framework's tree view: lazy children through the expanding hook,
// bulk fills announced once, selection with its change delay (also while
// hidden), deletion moving the selection, sorting that keeps it, pictures
// asked only for drawn nodes, and in-place editing.
#include "framework/ErrorBox.h"
#include "framework/TreeView.h"
#include "PostedDelivery.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace framework;

namespace {

// A tree whose nodes each open onto `width` children named after their path.
struct LazyTree {
    // The fields are shared with the hooks below. fills counts only the calls that added children.
    // changes and changedTo record every onChange call in order, so a test can check both how many
    // changes came and where the selection ended up.
    TreeView view;
    int fills = 0;
    int changes = 0;
    std::vector<TreeNode*> changedTo;
    explicit LazyTree(int width)
    {
        // Children are added only while the node has none, so reopening adds nothing. Each child
        // is marked as having children, which gives it a button without filling it. Returning true
        // lets the node open.
        view.onExpanding = [this, width](TreeNode& node) {
            if (node.count() == 0) {
                ++fills;
                // The loop is wrapped in beginUpdate and endUpdate so the model should announce
                // all the children as one insertion; the first test checks this with rowsInserted.
                view.beginUpdate();
                for (int i = 0; i < width; ++i)
                    view.addChild(&node, node.text() + "/" + QString::number(i))->setHasChildren(true);
                view.endUpdate();
            }
            return true;
        };
        view.onChange = [this](TreeNode* node) {
            ++changes;
            changedTo.push_back(node);
        };
        // There is one root named "r", so children get paths such as "r/2" and grandchildren
        // "r/2/1".
        TreeNode* root = view.addChild(nullptr, "r");
        root->setHasChildren(true);
    }
};

}  // namespace

TEST(TreeViewTest, ChildrenAreMadeOnlyWhenANodeFirstOpensAndBulkFillsAreAnnouncedOnce)
{
    LazyTree t(10000);
    TreeNode* root = t.view.firstNode();
    EXPECT_EQ(root->count(), 0);
    // The spy is attached before expanding so it counts only the insertion signals from this fill.
    QSignalSpy inserted(t.view.view()->model(), &QAbstractItemModel::rowsInserted);
    ASSERT_TRUE(t.view.expand(root));
    EXPECT_EQ(t.fills, 1);
    EXPECT_EQ(root->count(), 10000);
    EXPECT_EQ(inserted.count(), 1);
    // Row (0,0) in the model is the root, so the model must agree with the node's own count of
    // 10000.
    EXPECT_EQ(t.view.view()->model()->rowCount(t.view.view()->model()->index(0, 0, {})), 10000);
    // Grandchildren are not made by opening their parent.
    EXPECT_EQ(root->child(5)->count(), 0);
    EXPECT_TRUE(root->child(5)->hasChildren());
    // Opening again fills nothing.
    t.view.collapse(root);
    ASSERT_TRUE(t.view.expand(root));
    EXPECT_EQ(t.fills, 1);
}

TEST(TreeViewTest, ANodeFoundEmptyLosesItsButtonAndStaysClosed)
{
    TreeView view;
    view.onExpanding = [](TreeNode&) { return true; };
    TreeNode* node = view.addChild(nullptr, "empty");
    node->setHasChildren(true);
    // The hook allows opening but adds nothing, so expand fails and the node's button is cleared.
    EXPECT_FALSE(view.expand(node));
    EXPECT_FALSE(node->hasChildren());
    EXPECT_FALSE(node->isExpanded());
    // A refusing hook keeps the node closed too.
    TreeNode* refused = view.addChild(nullptr, "no");
    refused->setHasChildren(true);
    view.onExpanding = [](TreeNode&) { return false; };
    EXPECT_FALSE(view.expand(refused));
    // Refusal never checks for children, so the button stays.
    EXPECT_TRUE(refused->hasChildren());
}

TEST(TreeViewTest, SelectionWorksHiddenAndHonoursTheChangeDelay)
{
    LazyTree t(3);
    // The view is never shown: selection and the change delay must work without a window.
    ASSERT_FALSE(t.view.isVisible());
    TreeNode* root = t.view.firstNode();
    t.view.expand(root);
    TreeNode* deep = root->child(2);
    t.view.expand(deep);

    // With delay 0, onChange fires inside select itself, so changes is 1 right after.
    t.view.setChangeDelay(0);
    ASSERT_TRUE(t.view.select(deep->child(1)));
    EXPECT_EQ(t.changes, 1);
    EXPECT_EQ(t.view.selected(), deep->child(1));

    // With a delay the change comes once, for where the selection rests.
    t.view.setChangeDelay(50);
    t.view.select(deep->child(0));
    t.view.select(root->child(0));
    // Both selects fall within the 50 ms delay, so nothing has been reported yet. The timer then
    // reports once, for root->child(0), taking changes from 1 to 2.
    EXPECT_EQ(t.changes, 1);
    EXPECT_TRUE(t.view.changePending());
    EXPECT_TRUE(QTest::qWaitFor([&] { return t.changes == 2; }, 2000));
    EXPECT_EQ(t.changedTo.back(), root->child(0));

    // A refusing changing hook keeps the selection.
    t.view.setChangeDelay(0);
    // An onChanging hook that returns false makes select fail and leaves the current node
    // unchanged.
    t.view.onChanging = [](TreeNode*) { return false; };
    EXPECT_FALSE(t.view.select(root));
    EXPECT_EQ(t.view.selected(), root->child(0));
}

TEST(TreeViewTest, DeletingTheSelectedBranchSelectsItsParentAndSortingKeepsTheSelection)
{
    LazyTree t(4);
    t.view.setChangeDelay(0);
    t.view.show();
    TreeNode* root = t.view.firstNode();
    t.view.expand(root);
    TreeNode* two = root->child(2);
    t.view.expand(two);
    // The selection is the grandchild "r/2/3". Deleting "r/2" removes it with its branch, moves
    // the selection up to root and reports exactly one change.
    t.view.select(two->child(3));
    const int before = t.changes;
    t.view.deleteNode(two);
    EXPECT_FALSE(t.view.contains(two));
    EXPECT_EQ(t.view.selected(), root);
    EXPECT_EQ(t.changes, before + 1);
    EXPECT_EQ(root->count(), 3);
    // The remaining "r/0", "r/1" and "r/3" are reindexed to 0..2.
    for (int i = 0; i < root->count(); ++i)
        EXPECT_EQ(root->child(i)->index(), i);

    TreeNode* first = root->child(0);
    t.view.select(first);
    // Negating compare sorts descending: "r/3", "r/1", "r/0". So "r/0" moves from row 0 to row 2,
    // and the Qt current index must follow it.
    t.view.sortChildren(root, [](const TreeNode& a, const TreeNode& b) { return -a.text().compare(b.text()); });
    EXPECT_EQ(root->child(2), first);
    EXPECT_EQ(t.view.selected(), first);
    EXPECT_EQ(t.view.view()->currentIndex().row(), 2);
    EXPECT_EQ(t.view.view()->currentIndex().data().toString(), first->text());
}

TEST(TreeViewTest, PicturesAreAskedOnlyForDrawnNodesAndHandlerErrorsStayInside)
{
    // A silent presenter swallows the error from the throwing handler. The inner scope destroys
    // the view before the previous presenter is restored.
    const ErrorPresenter previous = setErrorPresenter([](const QString&) {});
    {
        LazyTree t(2000);
        int asked = 0;
        t.view.onImageRequest = [&](TreeNode& node) {
            ++asked;
            node.setImageIndex(0);
            // Nodes whose text ends in "/7", such as "r/7", throw after their image is set; the
            // view must keep drawing.
            if (node.text().endsWith("/7"))
                throw std::runtime_error("no picture");
        };
        // At 200x300 only a few of the 2000 rows can be drawn, so the request count stays far
        // below 100.
        t.view.resize(200, 300);
        t.view.expand(t.view.firstNode());
        t.view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&t.view));
        ASSERT_TRUE(QTest::qWaitFor([&] { return asked > 0; }, 5000));
        // Drawing again after a layout comes through zero timers and posted
        // update requests.
        ASSERT_TRUE(testenv::deliverTimers(0));
        EXPECT_LT(asked, 100);
    }
    setErrorPresenter(previous);
}

TEST(TreeViewTest, EditingCommitsThroughTheHandlerOrReportsTheCancel)
{
    TreeView view;
    TreeNode* node = view.addChild(nullptr, "old");
    int cancelled = 0;
    // The handler may rewrite the committed text through the reference; returning false refuses
    // the edit.
    view.onEdited = [](TreeNode&, QString& text) {
        if (text == "refused")
            return false;
        text = text.trimmed();
        return true;
    };
    view.onEditCanceled = [&](TreeNode&) { ++cancelled; };
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    // Opens the editor, finds its QLineEdit inside the tree view, types the text, presses the key
    // and waits until editing ends.
    auto edit = [&](const QString& text, Qt::Key key) {
        ASSERT_TRUE(view.editText(node));
        auto* editor = view.view()->findChild<QLineEdit*>();
        ASSERT_TRUE(editor);
        editor->setText(text);
        QTest::keyClick(editor, key);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !view.isEditing(); }, 2000));
    };
    edit(" new ", Qt::Key_Return);
    EXPECT_EQ(node->text(), "new");
    edit("refused", Qt::Key_Return);
    EXPECT_EQ(node->text(), "new");
    // A refused commit does not count as a cancel; only this Escape raises cancelled to 1.
    edit("dropped", Qt::Key_Escape);
    EXPECT_EQ(node->text(), "new");
    EXPECT_EQ(cancelled, 1);

    // A click elsewhere in the window is no confirmation: the text typed
    // is dropped, as with Escape.
    QLineEdit elsewhere(&view);
    elsewhere.setGeometry(0, view.height() - 30, 100, 30);
    elsewhere.show();
    ASSERT_TRUE(view.editText(node));
    auto* editor = view.view()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    editor->setText("clicked away");
    QTest::mouseClick(&elsewhere, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view.isEditing(); }, 2000));
    EXPECT_EQ(node->text(), "new");
    EXPECT_EQ(cancelled, 2);

    // In read-only mode, editText refuses to open an editor.
    view.setReadOnly(true);
    EXPECT_FALSE(view.editText(node));
}
