#pragma once

// What the dialog's shell list and shell tree share for drag and drop: the
// folders' own data object as a drag carries it, the effects dropped
// objects allow, a drop carried out through the workspace controls' drop
// step (controls/DropStep.h), and the state of one control: the press that
// may become a drag, the drag it started, and a drag hovering over it (the
// controls' DragHover, controls/DragDrop.h).
//
// Internal to src/dialog. User-interface thread only. Nothing here raises:
// a folder that cannot be read allows no effect and makes no data.

#include "dialog/common/VtShellUtils.h"
#include "controls/views/DragDrop.h"
#include "framework/DragAutoScroll.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QPoint>
#include <QStringList>
#include <QTimer>
#include <Qt>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QMimeData;
class QMouseEvent;
class QWidget;

namespace dialog {

// What dropped objects allow: the bits the objects named by the data's
// identifier lists have in their parent folder; all three when the data
// names no identifier lists (another program's drag).
Qt::DropActions EffectsDroppedObjectsAllow(const QMimeData& data);

// The data object of some children of one folder as Qt's data (every
// transfer format, whole names); none when the folder makes none.
std::unique_ptr<QMimeData> DragDataOf(const ShellFolderPtr& folder, const std::vector<PCItemIDList>& children,
                                      QWidget* owner);

// Carries a drop into `destination` out under the hourglass: the shared
// drop step reads the names (leaving out those that could escape), tells
// the user of refused folders and runs the copy, move or links. The effect
// done; IgnoreAction when nothing was.
Qt::DropAction RunDrop(const QMimeData& data, const QString& destination, Qt::DropAction action, QWidget* owner);

// The file-system path a drop onto an object goes to; the desktop takes
// drops into the desktop directory. Empty for objects without one.
QString DropPathOf(PCItemIDList absolute);

// Hands a viewport's drag events to a control: `enter`, `move` and `drop`
// get the event, `leave` is called and the event taken. True when the
// event was a drag event.
template <class Enter, class Move, class Leave, class Drop>
bool takeDragEvent(QEvent& event, Enter&& enter, Move&& move, Leave&& leave, Drop&& drop)
{
    switch (event.type()) {
    case QEvent::DragEnter:
        enter(static_cast<QDragEnterEvent&>(event));
        return true;
    case QEvent::DragMove:
        move(static_cast<QDragMoveEvent&>(event));
        return true;
    case QEvent::DragLeave:
        leave();
        event.accept();
        return true;
    case QEvent::Drop:
        drop(static_cast<QDropEvent&>(event));
        return true;
    default:
        return false;
    }
}

class VtDragDropState {
public:
    // The system sends no drag moves while the mouse rests: a tick every
    // half scroll interval scrolls and opens nodes in their stead.
    static constexpr int kTickMs = framework::DragAutoScroll::kIntervalMs / 2;
    // The rest before a node opens, and how far the mouse may wander
    // meanwhile (the desktop's hover defaults; Qt has no such setting).
    static constexpr int kHoverMs = 400;
    static constexpr int kHoverWidth = 2;
    static constexpr int kHoverHeight = 2;

    // ---- Source -----------------------------------------------------------------
    // A press may become a drag when it is on an object, with the left or
    // the right button.
    void press(const QPoint& pos, Qt::MouseButton button, bool onObject);
    void release();
    // The button of a drag that starts with this move, once the mouse has
    // gone the system's drag distance; NoButton otherwise.
    Qt::MouseButton dragStarts(const QMouseEvent& move);
    // From a press on an object until its button goes up, moves belong to
    // the drag: the view would select the objects it passes over (and lose
    // the selection to be dragged) or start a drag of its own.
    bool holdsMoves() const { return m_armed || m_holding; }
    const QPoint& pressPos() const { return m_pressPos; }
    // The mouse events of a view's viewport as the above take them:
    // `onObject` says whether a press point is on an object, `start` runs
    // the drag that starts with the button given (only when `mayDrag`).
    // True when the event is used up.
    bool mouseEvent(QEvent& event, bool mayDrag, const std::function<bool(const QPoint&)>& onObject,
                    const std::function<void(Qt::MouseButton)>& start);
    // The button of a drag this control started and that is still running.
    Qt::MouseButton dragging = Qt::NoButton;

    // Runs a drag of this control with the button that started it; while
    // it runs, `dragging` holds that button.
    Qt::DropAction drag(QWidget& source, Qt::MouseButton button, std::unique_ptr<QMimeData> data,
                        Qt::DropActions effects, const controls::DragPicture& picture,
                        const controls::DragLoopFunction& loop);

    // ---- Target -----------------------------------------------------------------
    // A drag entered: false when it names no file that could be dropped.
    bool enter(const QMimeData& data, const QPoint& pos);
    // A drag entered a control that takes drops when `takesDrops`: the
    // event is refused unless it could drop something, else the tick runs.
    // True when the control should answer it as a move.
    bool enter(QDragEnterEvent& event, bool takesDrops);
    void leave();
    // The action for a drop of the hovering drag into `destination`: none
    // onto one of the dropped objects itself, none for a left-button drag of
    // this control onto the folder it came from (the right button copies
    // there), else the modifiers', the source's or the first effect that the
    // source and the objects both allow.
    Qt::DropAction action(const QDropEvent& event, const QString& destination) const;
    // Drops the hovering drag into `destination` when the control takes
    // drops, and tells the event the effect done. True when a drop went
    // ahead (its work may fail or finish later).
    bool drop(QDropEvent& event, const QString& destination, bool takesDrops, QWidget* owner);
    // The scroll near the edges and the rest on a node; after an expand or
    // a scroll the next one waits a whole rest again.
    controls::DragHover hover{kHoverMs, kHoverWidth, kHoverHeight};
    QTimer tick;

private:
    bool fromFolder(const QString& folder) const;

    QPoint m_pressPos;
    Qt::MouseButton m_pressButton = Qt::NoButton;
    bool m_armed = false;
    bool m_holding = false;
    QStringList m_dropped;
    Qt::DropActions m_allowed;
};

}  // namespace dialog
