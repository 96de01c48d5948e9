#pragma once

#include <QElapsedTimer>
#include <QPoint>

class QAbstractScrollArea;

// Scrolling while a drag hovers near the edge of a list or tree: at most
// one line per interval, towards the edge the point is near, and only along
// a scroll bar that can still move. Qt's own auto-scroll lives in the item
// views' drag handlers, which the shell controls replace with their own.
// User-interface thread only; no failure path.
namespace framework {

class DragAutoScroll {
public:
    static constexpr int kIntervalMs = 100;
    static constexpr int kSideMargin = 25;
    static constexpr int kTopBottomMargin = 20;

    // A drag entered: the first line scrolls an interval later.
    void restart() { m_last.restart(); }
    // One step for the point, in the viewport's coordinates. True when a
    // line was scrolled.
    bool step(QAbstractScrollArea* area, const QPoint& viewportPos);

private:
    QElapsedTimer m_last;
};

}  // namespace framework
