#include "framework/DragAutoScroll.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>

namespace {

// A list with more rows and wider rows than it can show, scrolled to the
// middle both ways.
struct ScrollingList {
    QListWidget list;
    ScrollingList()
    {
        for (int i = 0; i < 200; ++i)
            list.addItem(QString(60, QLatin1Char('w')) + QString::number(i));
        list.resize(200, 200);
        list.show();
        list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum() / 2);
        list.horizontalScrollBar()->setValue(list.horizontalScrollBar()->maximum() / 2);
    }
    QPoint value() const { return {list.horizontalScrollBar()->value(), list.verticalScrollBar()->value()}; }
};

int sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

TEST(DragAutoScroll, ScrollsOneLineTowardsTheNearEdgeAtMostOncePerInterval)
{
    const struct {
        const char* where;
        QPoint pos;  // in the viewport, 200 x 200 less the frame and bars
        int dx, dy;  // direction expected
    } cases[] = {
        {"middle", {80, 80}, 0, 0},
        {"top", {80, 5}, 0, -1},
        {"bottom", {80, 0}, 0, +1},  // y filled in from the viewport's height
        {"left", {5, 80}, -1, 0},
        {"top-right corner", {0, 5}, +1, -1},
    };
    for (const auto& c : cases) {
        ScrollingList s;
        QPoint pos = c.pos;
        const QRect client = s.list.viewport()->rect();
        if (std::string(c.where) == "bottom")
            pos.setY(client.bottom() - 5);
        if (std::string(c.where) == "top-right corner")
            pos.setX(client.right() - 5);
        framework::DragAutoScroll scroll;
        // Started before the scroll's own clock, so it reads at least as much:
        // a step this clock sees within the interval was within it. A loaded
        // machine may stall longer than that between two lines.
        QElapsedTimer since;
        since.start();
        scroll.restart();
        const bool early = scroll.step(&s.list, pos);
        if (since.elapsed() < framework::DragAutoScroll::kIntervalMs)
            EXPECT_FALSE(early) << c.where << ": too soon after the enter";
        QTest::qWait(framework::DragAutoScroll::kIntervalMs + 20);
        const QPoint before = s.value();
        since.start();
        EXPECT_EQ(scroll.step(&s.list, pos), c.dx != 0 || c.dy != 0) << c.where;
        const QPoint moved = s.value() - before;
        EXPECT_EQ(sign(moved.x()), c.dx) << c.where;
        EXPECT_EQ(sign(moved.y()), c.dy) << c.where;
        const bool again = scroll.step(&s.list, pos);
        if (since.elapsed() < framework::DragAutoScroll::kIntervalMs)
            EXPECT_FALSE(again) << c.where << ": a second line within the interval";
    }
}

TEST(DragAutoScroll, StopsAtTheEndOfTheScrollBar)
{
    ScrollingList s;
    s.list.verticalScrollBar()->setValue(0);
    s.list.horizontalScrollBar()->setValue(0);
    framework::DragAutoScroll scroll;
    EXPECT_FALSE(scroll.step(&s.list, {5, 5}));
    EXPECT_EQ(s.value(), QPoint(0, 0));
}
