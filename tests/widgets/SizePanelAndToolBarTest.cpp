/*
 * Checks the size panel, the toolbar and clickable labels by what a user and a screen reader meet:
 * geometry after layout, real mouse presses, drags and clicks sent through QTest, and what the
 * accessibility layer reports. Each test builds its widgets, shows them and waits for the window
 * to be exposed before reading geometry, because layout is applied once the widgets are shown. The
 * size-panel test drags the panel's own bar and then re-aligns the panel through the parent's
 * AlignLayout. The toolbar tests narrow the bar so that buttons move into the "more" menu, then
 * widen it so they come back.
 */
#include "framework/AlignLayout.h"
#include "framework/ImageList.h"
#include "widgets/VtLabel.h"
#include "widgets/VtLinkLabel.h"
#include "widgets/VtSizePanel.h"
#include "widgets/VtToolBar.h"

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QAccessibleActionInterface>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace widgets;

using framework::Align;

TEST(TVtSizePanel, TheBarFacesTheRestOfTheParentAndDragsTheWidth)
{
    QWidget host;
    host.resize(600, 300);
    auto* panel = new TVtSizePanel(&host);
    panel->setSizeBarWidth(7);
    panel->setSizeBarStyle(TVtSizeBarStyle::sbsGroove);
    // Aligned left at 200 wide, the panel's bar is on its right edge, facing the client-aligned
    // rest; with a bar 7 wide it covers x 193 to 199, leaving the child 200 - 7 = 193.
    panel->setAlign(Align::Left, 200);
    auto* child = new QWidget(panel);
    alignChild(child, Align::Client);
    auto* rest = new QWidget(&host);
    alignChild(rest, Align::Client);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    EXPECT_EQ(panel->sizeBarEdge(), Align::Right);
    EXPECT_EQ(panel->sizeBar()->geometry(), QRect(193, 0, 7, 300));
    EXPECT_EQ(child->geometry(), QRect(0, 0, 193, 300)) << "the children stay clear of the bar";

    // Pressing at x 3 in the bar and moving to x 43 drags the edge 40 px right, so the panel grows
    // from 200 to 240.
    QTest::mousePress(panel->sizeBar(), Qt::LeftButton, {}, QPoint(3, 150));
    QTest::mouseMove(panel->sizeBar(), QPoint(43, 150));
    // The bar moved with the panel's edge: the same screen point is now
    // where the drag began in the bar.
    QTest::mouseRelease(panel->sizeBar(), Qt::LeftButton, {}, QPoint(3, 150));
    // 200 + (43 - 3) = 240, and the client-aligned rest takes the remaining 600 - 240 = 360 from x
    // 240.
    EXPECT_EQ(panel->width(), 240);
    EXPECT_EQ(rest->geometry(), QRect(240, 0, 360, 300));

    // Never below its minimum, however far the bar goes.
    QTest::mousePress(panel->sizeBar(), Qt::LeftButton, {}, QPoint(3, 150));
    // Releasing at x -500 would ask for a width far below zero; the panel stops at its minimum
    // extent instead.
    QTest::mouseRelease(panel->sizeBar(), Qt::LeftButton, {}, QPoint(-500, 150));
    EXPECT_EQ(panel->width(), panel->minimumExtent());

    // Turned client it has no edge to move: no bar, the children get it all.
    framework::AlignLayout::of(&host)->setAlign(panel, Align::Client);
    framework::AlignLayout::of(&host)->setAlign(rest, Align::None);
    // Activating the layout applies the new alignments at once, so the checks below see them
    // without an event-loop turn.
    host.layout()->activate();
    EXPECT_EQ(panel->sizeBarEdge(), Align::None);
    EXPECT_FALSE(panel->sizeBar()->isVisible());
    EXPECT_EQ(child->geometry(), QRect(0, 0, 600, 300));
}

TEST(TVtToolBar, ButtonsLineUpInOrderWithTheirPicturesHintsAndStates)
{
    // One red 16x16 image at index 0, which each button below uses as its picture.
    framework::ImageList images(16, 16);
    QPixmap red(16, 16);
    red.fill(Qt::red);
    images.add(red);
    TVtToolBar bar;
    bar.setImages(&images);
    bar.setButtonSize(QSize(32, 36));
    bar.resize(400, 38);
    TVtToolButton* back = bar.addButton("tbbBack", "Back", 0, "Back");
    TVtToolButton* spacer = bar.addSeparator();
    TVtToolButton* icons = bar.addButton("tbbIcons", "Show Icons", 0, "Icons", TVtToolButtonStyle::tbsCheck);
    TVtToolButton* list = bar.addButton("tbbList", "Show List", 0, "List", TVtToolButtonStyle::tbsCheck);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));

    // The bar is 38 tall and the buttons 36, and Back is expected at y 2. Icons at x 40 means the
    // separator after Back, starting at 32, is 8 wide; List follows at 40 + 32 = 72.
    EXPECT_EQ(back->geometry(), QRect(0, 2, 32, 36));
    EXPECT_EQ(spacer->geometry().x(), 32);
    EXPECT_EQ(spacer->width(), TVtToolBar::kSeparatorWidth);
    EXPECT_EQ(icons->x(), 40);
    EXPECT_EQ(list->x(), 72);
    EXPECT_FALSE(back->icon().isNull());
    EXPECT_EQ(back->toolTip(), QStringLiteral("Back"));
    EXPECT_EQ(icons->accessibleName(), QStringLiteral("Show Icons"));

    // Check buttons stay down on their own; any number may be up at once.
    QSignalSpy clicked(icons, &QToolButton::clicked);
    QTest::mouseClick(icons, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(icons->down());
    EXPECT_FALSE(list->down());
    // Releasing the check button is done in code here; it does not depend on any other button's
    // state.
    icons->setDown(false);
    EXPECT_FALSE(icons->down());
    // A disabled button swallows the click, so its clicked signal stays silent.
    back->setEnabled(false);
    QSignalSpy backClicked(back, &QToolButton::clicked);
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(backClicked.count(), 0);
}

// A toolbar narrower than its buttons keeps the first ones in the row and
// offers the rest from its "more" button, by mouse, keyboard and screen
// reader alike; widened again, every button is back in the row.
TEST(TVtToolBar, ButtonsThatDoNotFitAreOfferedFromTheMoreButton)
{
    QWidget window;
    auto* bar = new TVtToolBar(&window);
    bar->setButtonSize(QSize(32, 36));
    TVtToolButton* back = bar->addButton("tbbBack", "Back", -1, "Back");
    bar->addSeparator();
    TVtToolButton* open = bar->addButton("tbbOpen", "Open", -1);
    TVtToolButton* del = bar->addButton("tbbDelete", "Delete", -1);
    bar->addSeparator();
    TVtToolButton* icons = bar->addButton("tbbIcons", "Show Icons", -1, "Icons", TVtToolButtonStyle::tbsCheck);
    TVtToolButton* list = bar->addButton("tbbList", "Show List", -1, "List", TVtToolButtonStyle::tbsCheck);
    QSignalSpy listClicked(list, &QToolButton::clicked);
    del->setEnabled(false);
    icons->setDown(true);
    // 400 px holds all five 32-wide buttons and both separators, so nothing overflows and the
    // "more" button stays hidden.
    bar->setGeometry(0, 0, 400, 38);
    window.resize(400, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(bar->overflowed().isEmpty());
    EXPECT_FALSE(bar->moreButton()->isVisible());

    // Room for Back, the groove and Open beside the "more" button.
    bar->setGeometry(0, 0, 32 + TVtToolBar::kSeparatorWidth + 32 + TVtToolBar::kMoreWidth + 10, 38);
    QApplication::processEvents();
    EXPECT_TRUE(back->isVisible());
    EXPECT_TRUE(open->isVisible());
    for (TVtToolButton* b : {del, icons, list})
        EXPECT_FALSE(b->isVisible()) << b->objectName().toStdString();
    QToolButton* more = bar->moreButton();
    ASSERT_TRUE(more->isVisible());
    EXPECT_GE(more->x(), open->geometry().right());
    EXPECT_LE(more->geometry().right(), bar->width());
    // Tab focus lets a keyboard user reach the hidden buttons through the "more" button.
    EXPECT_EQ(more->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(more);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->text(QAccessible::Name), QStringLiteral("More buttons"));

    // The menu holds the rest with their states, a groove between groups.
    QMenu* menu = more->menu();
    ASSERT_TRUE(menu);
    // showMenu runs the menu in its own loop and returns only once the menu is closed; this
    // zero-delay timer fires inside that loop and closes it, so the test goes on.
    QTimer::singleShot(0, menu, [menu] { menu->close(); });
    more->showMenu();
    QStringList entries;
    for (QAction* a : menu->actions())
        entries << (a->isSeparator() ? QStringLiteral("|")
                                     : a->text() + (a->isEnabled() ? "" : " (off)") + (a->isChecked() ? " (on)" : ""));
    EXPECT_EQ(entries, (QStringList{"Delete (off)", "|", "Show Icons (on)", "Show List"}));
    // The last entry, Show List, stands in for the hidden button; its click may arrive through the
    // event loop, so the test waits for it.
    menu->actions().last()->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return listClicked.count() == 1; }, 2000)) << "the hidden button does its work";
    EXPECT_TRUE(list->down());

    // At full width again, every button returns to the row and the "more" button hides.
    bar->setGeometry(0, 0, 400, 38);
    QApplication::processEvents();
    for (TVtToolButton* b : {back, open, del, icons, list})
        EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
    EXPECT_FALSE(more->isVisible());
}

// A screen reader meets clickable labels as links it can press; a plain
// label stays text.
TEST(TVtLabel, ClickableLabelsAreAnnouncedAsLinksWithAPressAction)
{
    QWidget window;
    auto* link = new TVtLinkLabel("Order 1234", &window);
    auto* action = new TVtLabel("Open (Read-Only)", &window);
    // Making a plain label clickable gives it the link role too.
    action->setClickable(true);
    auto* plain = new TVtLabel("Path: ", &window);
    window.show();

    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(link);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->role(), QAccessible::Link);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Order 1234"));
    QSignalSpy clicked(link, &TVtLabel::clicked);
    ASSERT_TRUE(a->actionInterface());
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicked.count(), 1);

    EXPECT_EQ(QAccessible::queryAccessibleInterface(action)->role(), QAccessible::Link);
    // Once disabled, the label offers no actions, and a press sent through the interface is
    // ignored.
    action->setEnabled(false);
    QSignalSpy actionClicked(action, &TVtLabel::clicked);
    QAccessibleInterface* b = QAccessible::queryAccessibleInterface(action);
    EXPECT_TRUE(b->actionInterface()->actionNames().isEmpty());
    b->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(actionClicked.count(), 0) << "a disabled action is not pressed";

    QAccessibleInterface* text = QAccessible::queryAccessibleInterface(plain);
    EXPECT_EQ(text->role(), QAccessible::StaticText);
    EXPECT_EQ(text->text(QAccessible::Name), QStringLiteral("Path: "));
}
