#include "framework/Accessibility.h"
#include "framework/TreeView.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QTimer>
#include <QVBoxLayout>


using framework::TreeView;

namespace {

// As the program does before anything asks for the application's interface.
const bool installed = (framework::installAccessibility(), true);

struct CellStates {
    int cells = 0;
    int showing = 0;  // not invisible, with a place on the screen
};

CellStates cellStates(QWidget* view)
{
    CellStates states;
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view);
    for (int i = 0; table && i < table->childCount(); ++i) {
        QAccessibleInterface* cell = table->child(i);
        if (!cell || (cell->role() != QAccessible::Cell && cell->role() != QAccessible::TreeItem &&
                      cell->role() != QAccessible::ListItem))
            continue;
        ++states.cells;
        if (!cell->state().invisible || !cell->rect().isEmpty())
            ++states.showing;
    }
    return states;
}

QAccessibleInterface* childNamed(QAccessibleInterface* parent, QAccessible::Role role, const QString& name)
{
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        QAccessibleInterface* child = parent->child(i);
        if (child && child->role() == role && child->text(QAccessible::Name) == name)
            return child;
    }
    return nullptr;
}

}  // namespace

// The cells of a tree hidden in a shown window (the closed folder column)
// tell a reader that they do not show and have no place on the screen;
// once the tree shows, they do.
TEST(Accessibility, CellsOfAHiddenTreeDoNotShow)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* tree = new TreeView;
    tree->addChild(tree->addChild(nullptr, QStringLiteral("Order 1234")), QStringLiteral("Drawings"));
    tree->expand(tree->firstNode());
    layout->addWidget(new QPushButton(QStringLiteral("Toolbar")));
    layout->addWidget(tree);
    window.resize(400, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const CellStates shown = cellStates(tree->view());
    EXPECT_EQ(shown.cells, 2);
    EXPECT_EQ(shown.showing, 2);
    tree->hide();
    QCoreApplication::processEvents();
    const CellStates hidden = cellStates(tree->view());
    EXPECT_EQ(hidden.cells, 2);
    EXPECT_EQ(hidden.showing, 0);
    tree->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(cellStates(tree->view()).showing, 2);
}

// An open popup menu is found from the application as a reader walks the
// tree, with its entries; pressing one closes the menu and is the choice
// its exec() answers.
TEST(Accessibility, OpenPopupMenuIsInTheTreeAndItsEntriesPress)
{
    ASSERT_TRUE(installed);
    QPushButton owner(QStringLiteral("owner"));
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    QMenu menu(&owner);
    menu.addAction(QStringLiteral("&Open"));
    menu.addSeparator();
    QAction* second = menu.addAction(QStringLiteral("Copy && Paste"));
    QAction* off = menu.addAction(QStringLiteral("Disabled"));
    off->setEnabled(false);

    QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
    ASSERT_TRUE(app);
    QStringList entries;
    bool offPressable = true;
    bool pressed = false;
    QTimer::singleShot(0, &menu, [&] {
        QAccessibleInterface* found = nullptr;
        for (int i = 0; i < app->childCount(); ++i)
            if (QAccessibleInterface* child = app->child(i); child && child->object() == &menu)
                found = child;
        // Whatever happens, the menu closes: a failed check must not hang.
        QTimer::singleShot(3000, &menu, [&] { menu.close(); });
        if (!found)
            return;
        EXPECT_EQ(found->role(), QAccessible::PopupMenu);
        EXPECT_EQ(app->indexOfChild(found), app->childCount() - 1);
        EXPECT_EQ(found->parent()->object(), qApp);
        for (int i = 0; i < found->childCount(); ++i) {
            QAccessibleInterface* entry = found->child(i);
            if (entry && entry->role() == QAccessible::MenuItem) {
                entries << entry->text(QAccessible::Name);
                EXPECT_FALSE(entry->rect().isEmpty());
            }
        }
        QAccessibleInterface* disabled = childNamed(found, QAccessible::MenuItem, QStringLiteral("Disabled"));
        offPressable = disabled && disabled->actionInterface() && !disabled->actionInterface()->actionNames().isEmpty();
        QAccessibleInterface* entry = childNamed(found, QAccessible::MenuItem, QStringLiteral("Copy & Paste"));
        if (entry && entry->actionInterface()) {
            entry->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            pressed = true;
        }
    });
    QAction* chosen = menu.exec(owner.mapToGlobal(QPoint(5, 5)));
    EXPECT_EQ(entries, (QStringList{"Open", "Copy & Paste", "Disabled"}));
    EXPECT_FALSE(offPressable);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(chosen, second);
    EXPECT_FALSE(menu.isVisible());
    // Closed, the menu is no child of the application any more.
    for (int i = 0; i < app->childCount(); ++i)
        EXPECT_NE(app->child(i) ? app->child(i)->object() : nullptr, &menu);
}
