/*
 * Checks how AlignLayout places child widgets docked to the top, bottom, left, right or client
 * area of a parent, using each child's extent and margins and the layout's own contents margins.
 * Each test builds a parent, adds children through addChild, sizes and shows the parent, then
 * calls activate() so geometries are read after a layout pass. The expected rectangles are worked
 * out by hand. The tests also cover sibling order by position, hidden and auto-sized children,
 * children that leave the parent, and the rule that a parent takes one layout only.
 */
#include "framework/AlignLayout.h"

#include "framework/Exceptions.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using framework::Align;
using framework::AlignLayout;

namespace {

// One row of the table: expected is the rectangle the child must end with, and name labels a
// failing check.
struct Child {
    const char* name;
    Align align;
    int extent;
    QMargins margins;
    QRect expected;
};

// Registers a new child with the layout in one call; extent is the height of a top or bottom child
// and the width of a left or right one, as the expected rectangles show.
QWidget* addChild(AlignLayout* layout, QWidget* parent, Align align, int extent,
                  const QMargins& margins = {})
{
    auto* w = new QWidget(parent);
    layout->addWidget(w, align);
    layout->setExtent(w, extent);
    layout->setMargins(w, margins);
    return w;
}

}  // namespace

// Every alignment with margins and padding, worked out by hand on a 200 x 100
// parent with padding 2, 3, 4, 5: the area is x 2..196, y 3..95.
TEST(AlignLayout, PlacesEachAlignmentInItsTurnWithMarginsAndPadding)
{
    // The client is listed first but gets what is left after the others: tops in list order, then
    // the bottom, then left and right in the 45 rows between them. The right child ends at 196 - 3
    // = 193, so x = 168; the client runs from x 32 to 168 - 2 = 166 (width 134) and from y 35 to
    // 80.
    const Child children[] = {
        {"client first", Align::Client, 0, {}, QRect(32, 35, 134, 45)},
        {"top", Align::Top, 10, {1, 1, 1, 1}, QRect(3, 4, 192, 10)},
        {"right", Align::Right, 25, {2, 0, 3, 0}, QRect(168, 35, 25, 45)},
        {"second top", Align::Top, 20, {}, QRect(2, 15, 194, 20)},
        {"left", Align::Left, 30, {}, QRect(2, 35, 30, 45)},
        {"bottom", Align::Bottom, 15, {}, QRect(2, 80, 194, 15)},
    };
    QWidget parent;
    auto* layout = new AlignLayout(&parent);
    layout->setContentsMargins(2, 3, 4, 5);
    QList<QWidget*> widgets;
    for (const Child& c : children)
        widgets.append(addChild(layout, &parent, c.align, c.extent, c.margins));
    parent.resize(200, 100);
    parent.show();
    layout->activate();

    for (int i = 0; i < widgets.size(); ++i)
        EXPECT_EQ(widgets[i]->geometry(), children[i].expected) << children[i].name;

    // Shrinking below the edge children leaves the client empty, never negative.
    parent.resize(40, 30);
    // At 40 x 30 only 22 rows lie inside the padding, fewer than the 47 the tops and bottom need,
    // so the client's height must clamp at zero.
    layout->activate();
    EXPECT_GE(widgets[0]->width(), 0);
    EXPECT_EQ(widgets[0]->height(), 0);
}

// The first of several bottom (right) children sits nearest the edge; the
// order then follows the children's positions.
TEST(AlignLayout, StacksSiblingsByPositionAndKeepsThatOrder)
{
    QWidget parent;
    auto* layout = new AlignLayout(&parent);
    QWidget* b1 = addChild(layout, &parent, Align::Bottom, 10);
    QWidget* b2 = addChild(layout, &parent, Align::Bottom, 20);
    QWidget* l1 = addChild(layout, &parent, Align::Left, 30);
    QWidget* l2 = addChild(layout, &parent, Align::Left, 40);
    // Bottoms stack upward from the edge: b1 takes y 90..100 and b2 y 70..90, leaving the client
    // 70 high; the lefts take x 0..70, leaving a width of 230.
    QWidget* last = addChild(layout, &parent, Align::Client, 0);
    parent.resize(300, 100);
    parent.show();
    layout->activate();
    EXPECT_EQ(b1->geometry(), QRect(0, 90, 300, 10));
    EXPECT_EQ(b2->geometry(), QRect(0, 70, 300, 20));
    EXPECT_EQ(l1->x(), 0);
    EXPECT_EQ(l2->x(), 30);
    EXPECT_EQ(last->geometry(), QRect(70, 0, 230, 70));

    // Moving l1 to the right of l2 swaps them; the order holds on later passes.
    layout->setPosition(l1, 35);
    // Position 35 lies right of l2 at x 30, so l1 now follows it: l2 at 0, l1 at 40 (l2's width).
    layout->activate();
    EXPECT_EQ(l2->x(), 0);
    EXPECT_EQ(l1->x(), 40);
    parent.resize(301, 100);
    layout->activate();
    EXPECT_EQ(l2->x(), 0);
    EXPECT_EQ(l1->x(), 40);

    // The client child turned left stays after the left ones (it is to their
    // right), and a new left child at position 999 goes after it.
    layout->setAlign(last, Align::Left);
    layout->setExtent(last, 50);
    QWidget* added = addChild(layout, &parent, Align::Left, 60);
    layout->setPosition(added, 999);
    layout->activate();
    // last keeps x 70 from its client days, so it sorts after l1, which ends at 70; added, at 999,
    // follows at 70 + 50 = 120.
    EXPECT_EQ(last->geometry(), QRect(70, 0, 50, 70));
    EXPECT_EQ(added->geometry(), QRect(120, 0, 60, 70));
}

TEST(AlignLayout, HiddenChildrenTakeNoSpaceAndAutoSizedOnesFollowTheirText)
{
    QWidget parent;
    auto* layout = new AlignLayout(&parent);
    QWidget* hidden = addChild(layout, &parent, Align::Top, 50);
    auto* label = new QLabel(QStringLiteral("several words that wrap onto more lines"), &parent);
    label->setWordWrap(true);
    layout->addWidget(label, Align::Top);
    layout->setAutoSize(label, true);
    layout->setMargins(label, QMargins(0, 2, 0, 1));
    QWidget* below = addChild(layout, &parent, Align::Top, 5);
    hidden->hide();
    parent.resize(600, 200);
    parent.show();
    layout->activate();

    EXPECT_EQ(label->y(), 2);
    // The hidden top child takes no rows, so the label starts at its top margin of 2, and its
    // height is what heightForWidth gives at the full width of 600.
    EXPECT_EQ(label->height(), label->heightForWidth(600));
    EXPECT_EQ(below->y(), 2 + label->height() + 1);

    const int wide = label->height();
    parent.resize(60, 200);
    layout->activate();
    EXPECT_GT(label->height(), wide);
    EXPECT_EQ(below->y(), 2 + label->height() + 1);

    hidden->show();
    layout->activate();
    EXPECT_EQ(hidden->geometry(), QRect(0, 0, 60, 50));
    // Shown again, the top child fills y 0..50, which pushes the label to 50 plus its top margin
    // of 2.
    EXPECT_EQ(label->y(), 52);
}

TEST(AlignLayout, ForgetsAChildThatIsReparentedOrDeleted)
{
    QWidget parent, other;
    auto* layout = new AlignLayout(&parent);
    QWidget* moved = addChild(layout, &parent, Align::Top, 10);
    QWidget* deleted = addChild(layout, &parent, Align::Top, 10);
    QWidget* kept = addChild(layout, &parent, Align::Top, 10);
    parent.resize(100, 100);
    parent.show();
    moved->setParent(&other);
    delete deleted;
    layout->activate();
    // Both the reparented and the deleted child are dropped, so kept is the only item left and
    // moves up to y 0.
    EXPECT_EQ(layout->count(), 1);
    EXPECT_EQ(kept->y(), 0);
    EXPECT_EQ(layout->align(moved), Align::None);
}

TEST(AlignLayout, RefusesAParentThatHasAnotherLayout)
{
    QWidget parent;
    new QVBoxLayout(&parent);
    // of() does not replace a different layout that is already installed. On a plain parent it
    // installs one, then returns that same one on later calls.
    EXPECT_THROW(AlignLayout::of(&parent), framework::EInvalidOperation);
    QWidget plain;
    AlignLayout* installed = AlignLayout::of(&plain);
    EXPECT_EQ(AlignLayout::of(&plain), installed);
}
