#pragma once

// The picture that follows the mouse while an object is dragged out of a
// shell control: the object's picture and its name on a light panel, as
// file managers show a drag. The list and the tree make it the same way.
// User-interface thread only (pixmaps); never fails: with no picture the
// text alone is shown, with neither the result is null.

#include <QPixmap>
#include <QPoint>
#include <QString>

class QWidget;

namespace controls {

struct DragPicture {
    QPixmap pixmap;
    // Where the mouse holds it: in the middle of the object's picture.
    QPoint hotSpot;
};

// `text` is cut with an ellipsis beyond a width a drag should not exceed;
// `count` above 1 adds "+ n more" for the objects not named. Fonts and
// colours come from `widget`.
DragPicture MakeDragPicture(const QPixmap& picture, const QString& text, int count, const QWidget& widget);

}  // namespace controls
