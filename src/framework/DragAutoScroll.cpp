/*
 * Scrolls one line along each axis whose edge band holds the drag point, throttled by a timer
 * restarted only after a real scroll.
 */
#include "framework/DragAutoScroll.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace framework {

namespace {

bool stepTowards(QScrollBar* bar, bool backwards)
{
    if (!bar || (backwards ? bar->value() <= bar->minimum() : bar->value() >= bar->maximum()))
        return false;
    bar->triggerAction(backwards ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
    return true;
}

}  // namespace

bool DragAutoScroll::step(QAbstractScrollArea* area, const QPoint& pos)
{
    // An invalid timer does not throttle; otherwise a step within 100 ms of the last is skipped.
    if (!area || (m_last.isValid() && m_last.elapsed() <= kIntervalMs))
        return false;
    const QRect client = area->viewport()->rect();
    bool scrolled = false;
    // Example: in a 200-high viewport, y 10 falls in the 20-pixel top band and steps up; y 185
    // exceeds 179 and steps down.
    if (pos.y() < client.top() + kTopBottomMargin)
        scrolled |= stepTowards(area->verticalScrollBar(), true);
    else if (pos.y() > client.bottom() - kTopBottomMargin)
        scrolled |= stepTowards(area->verticalScrollBar(), false);
    if (pos.x() < client.left() + kSideMargin)
        scrolled |= stepTowards(area->horizontalScrollBar(), true);
    else if (pos.x() > client.right() - kSideMargin)
        scrolled |= stepTowards(area->horizontalScrollBar(), false);
    if (scrolled)
        m_last.restart();
    return scrolled;
}

}  // namespace framework
