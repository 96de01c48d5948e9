#pragma once

#include <QWidget>

namespace framework {

// Whether a view's items have a place on the screen to report. A view that
// is hidden in a shown window (a closed side column, a page of a stack
// behind another) has none: Qt's accessible cells ask the view where they
// are to tell whether they show, and would otherwise claim to show over
// whatever is now at the view's old spot. Before the window first shows,
// the places stand, so that scrolling to an item then still works.
inline bool hasScreenPlace(const QWidget* view)
{
    return view->isVisible() || !view->window()->isVisible();
}

}  // namespace framework
