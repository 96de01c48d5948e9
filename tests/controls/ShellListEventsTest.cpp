// The shell list's component events: each is raised at its moment with the
// items concerned, and what a handler changes takes effect.

#include "ShellListFixture.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

using namespace controls;

namespace {

int columnTitled(const TZavShellList& l, const QString& title)
{
    for (int i = 0; i < l.columnCount(); ++i)
        if (l.column(i).caption == title)
            return i;
    return -1;
}

void clickHeader(TZavShellList& l, int column)
{
    auto* details = qobject_cast<QTreeView*>(l.currentView());
    ASSERT_TRUE(details);
    QHeaderView* header = details->header();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
}

}  // namespace

// The handler sees every pair the list compared and its verdict stands, on
// the name order's fast path and on a details column alike; a header click
// is reported once the list is sorted by that column.
TEST_F(ShellListTest, CompareAndColumnClickEventsFollowTheListsOwnSort)
{
    tree.createFile("a.txt", QByteArray(1, 'x'));
    tree.createFile("b.txt", QByteArray(300, 'x'));
    tree.createFile("c.txt", QByteArray(20, 'x'));
    TZavShellList& l = show(tree.path());
    const int size = columnTitled(l, "Size");
    ASSERT_GT(size, 0);

    // Reversing each verdict reverses the order the list would give.
    int compared = 0;
    l.OnCompare = [&](TZavBaseShellListView* sender, framework::ListItem& a, framework::ListItem& b, int& compare) {
        EXPECT_EQ(sender, &l);
        EXPECT_NE(&a, &b);
        ++compared;
        compare = -compare;
    };
    std::vector<std::pair<int, int>> clicks;  // column, the sort column then
    l.OnColumnClick = [&](TZavBaseShellListView* sender, int column) {
        EXPECT_EQ(sender, &l);
        clicks.emplace_back(column, sender->SortColumn());
    };

    l.SortByColumn(0);  // by name, descending: reversed, it reads ascending
    EXPECT_GT(compared, 0);
    EXPECT_EQ(captions(), (QStringList{"a.txt", "b.txt", "c.txt"}));
    EXPECT_TRUE(clicks.empty()) << "a sort by the program is no click";

    clickHeader(l, size);  // by size, a new column starts ascending: reversed, largest first
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], std::make_pair(size, size));
    EXPECT_EQ(captions(), (QStringList{"b.txt", "c.txt", "a.txt"}));

    // Without a handler the list's own order is back: the same column again
    // sorts descending.
    l.OnCompare = nullptr;
    clickHeader(l, size);
    EXPECT_EQ(captions(), (QStringList{"b.txt", "c.txt", "a.txt"}));
    clickHeader(l, 0);
    EXPECT_EQ(captions(), (QStringList{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(clicks.size(), 3u);
}

// Removing from the view reports each item while it is still listed; the
// files stay.
TEST_F(ShellListTest, DeletionIsRaisedForEachItemRemovedFromTheView)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        tree.createFile(name);
    TZavShellList& l = show(tree.path());
    QStringList reported;
    l.OnDeletion = [&](TZavShellList* sender, TZavShellListItem& item) {
        EXPECT_EQ(sender, &l);
        EXPECT_GE(item.index(), 0) << "the item is still listed";
        reported << item.caption();
    };
    l.selectRanges({{itemNamed("a.txt")->index(), itemNamed("a.txt")->index()},
                    {itemNamed("c.txt")->index(), itemNamed("c.txt")->index()}});
    l.RemoveSelectedItems();
    reported.sort();
    EXPECT_EQ(reported, (QStringList{"a.txt", "c.txt"}));
    EXPECT_EQ(captions(), QStringList{"b.txt"});
    EXPECT_TRUE(QFileInfo::exists(tree("a.txt")));
}

// The editing hooks: one may keep the editor closed, the other may change
// the name the object gets.
TEST_F(ShellListTest, EditingHooksMayForbidAnEditAndChangeTheNewName)
{
    tree.createFile("keep.txt");
    tree.createFile("old.txt");
    TZavShellList& l = show(tree.path());
    l.OnEditing = [&](TZavShellList* sender, TZavShellListItem& item, bool& allowEdit) {
        EXPECT_EQ(sender, &l);
        EXPECT_TRUE(allowEdit) << "the list itself allows it";
        allowEdit = item.caption() != "keep.txt";
    };
    EXPECT_FALSE(l.editCaption(itemNamed("keep.txt")));
    EXPECT_FALSE(l.isEditing());

    QString offered;
    l.OnEdited = [&](TZavShellList* sender, TZavShellListItem& item, QString& text) {
        EXPECT_EQ(sender, &l);
        EXPECT_EQ(item.caption(), "old.txt");
        offered = text;
        text = "changed.txt";
    };
    ASSERT_TRUE(l.editCaption(itemNamed("old.txt")));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    editor->setText("typed.txt");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !l.isEditing(); }, kTimeoutMs));
    EXPECT_EQ(offered, "typed.txt");
    EXPECT_TRUE(QFileInfo::exists(tree("changed.txt")));
    EXPECT_FALSE(QFileInfo::exists(tree("typed.txt")));
    EXPECT_FALSE(QFileInfo::exists(tree("old.txt")));
}
