#pragma once

// What the dialog's shell list and shell tree share for drag and drop: the
// folders' own data object as a drag carries it, the effects objects allow,
// a drop carried out through the workspace controls' drop step
// (controls/DropStep.h), and the state of one control: the press that may
// become a drag, the drag it started, and a drag hovering over it.
//
// Internal to src/dialog. User-interface thread only. Nothing here raises:
// a folder that cannot be read allows no effect and makes no data.

#include "dialog/common/VtShellUtils.h"
#include "framework/DragAutoScroll.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QStringList>
#include <QTimer>
#include <Qt>

#include <cstdint>
#include <memory>
#include <vector>

class QDropEvent;
class QMimeData;
class QMouseEvent;
class QWidget;

namespace dialog {

// SFGAO_CANCOPY, CANMOVE and CANLINK as Qt's actions (the bits have the
// values of the drop effects they allow).
Qt::DropActions EffectsOfAttributes(std::uint32_t attributes);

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
    // The button of a drag this control started and that is still running.
    Qt::MouseButton dragging = Qt::NoButton;

    // ---- Target -----------------------------------------------------------------
    // A drag entered: false when it names no file that could be dropped.
    bool enter(const QMimeData& data, const QPoint& pos);
    void leave();
    // The action for a drop of the hovering drag into `destination`: none
    // onto one of the dropped objects itself, none for a left-button drag of
    // this control onto the folder it came from (the right button copies
    // there), else the modifiers', the source's or the first effect that the
    // source and the objects both allow.
    Qt::DropAction action(const QDropEvent& event, const QString& destination) const;
    // The point moved: the rest starts again when it left the hover
    // rectangle.
    void moved(const QPoint& pos);
    // An expand or a scroll: the next one waits a whole rest again.
    void restartRest() { m_rest.restart(); }
    bool rested() const { return m_rest.isValid() && m_rest.elapsed() >= kHoverMs; }
    const QPoint& lastPos() const { return m_lastPos; }

    framework::DragAutoScroll scroll;
    QTimer tick;

private:
    bool fromFolder(const QString& folder) const;

    QPoint m_pressPos;
    Qt::MouseButton m_pressButton = Qt::NoButton;
    bool m_armed = false;
    bool m_holding = false;
    QStringList m_dropped;
    Qt::DropActions m_allowed;
    QPoint m_lastPos;
    QPoint m_restPos;
    QElapsedTimer m_rest;
};

}  // namespace dialog
