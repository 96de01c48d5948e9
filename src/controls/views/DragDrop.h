#pragma once

// The drag-and-drop steps every shell view takes the same way, the
// workspace's list and tree and the dialog's alike: starting a drag with
// its picture, the action a drag over a target gets from the keys, the
// drop highlight, and the rest and scroll of a drag hovering over a view.
// What a drop then does is the drop step's (DropStep.h).
//
// User-interface thread only. Nothing here raises.

#include "controls/views/DragPicture.h"
#include "framework/DragAutoScroll.h"
#include "framework/ListView.h"
#include "framework/TreeView.h"
#include "platform/namespace/ShellConstants.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPoint>
#include <QStringList>
#include <Qt>

#include <cstdint>
#include <functional>
#include <memory>

class QAbstractScrollArea;
class QDropEvent;
class QMimeData;
class QWidget;

namespace controls {

// Runs a drag in place of Qt's drag loop, which needs a window system
// (tests): gets the data and the effects offered, answers the effect done.
using DragLoopFunction = std::function<Qt::DropAction(std::unique_ptr<QMimeData>, Qt::DropActions)>;

// The attributes that say which effects an object allows.
inline constexpr std::uint32_t kTransferAttributes =
    platform::SFGAO_CANCOPY | platform::SFGAO_CANMOVE | platform::SFGAO_CANLINK;
// SFGAO_CANCOPY, CANMOVE and CANLINK as Qt's actions (the bits have the
// values of the drop effects they allow).
Qt::DropActions EffectsOfAttributes(std::uint32_t attributes);

// Whether the mouse has gone the system's drag distance from the press.
bool PastDragDistance(const QPoint& pressPos, const QPoint& pos);

// Drags `data` out of `source` with `effects` and the picture following
// the mouse; a move is proposed where it is offered, else a copy. The
// effect done, IgnoreAction when the drag was dropped nowhere.
Qt::DropAction ExecDrag(QWidget& source, std::unique_ptr<QMimeData> data, Qt::DropActions effects,
                        const DragPicture& picture, const DragLoopFunction& loop = {});

// Whether a drag carries any file a view could take.
bool CarriesFiles(const QMimeData* data);

// The action of a drag over a target that takes `taken`: what the keys
// ask for (chooseDropAction), among what the source offers too.
Qt::DropAction DropActionFor(const QDropEvent& event, Qt::DropActions taken);

// Tells a drag event the action, accepted unless it is IgnoreAction.
void AnswerDrag(QDropEvent& event, Qt::DropAction action);

// Moves a list's drop highlight from the item it is on to `target` (none
// clears it). The item is held by reference: one that left the list is
// never touched again.
void MoveDropHighlight(framework::ListItemRef& highlighted, framework::ListItem* target);

// The same for a tree's nodes; true when the highlight moved.
template <class Node>
bool MoveDropHighlight(const framework::TreeView& tree, Node*& highlighted, Node* target)
{
    if (target == highlighted)
        return false;
    if (highlighted && tree.contains(highlighted))
        highlighted->setDropHighlighted(false);
    highlighted = target;
    if (target)
        target->setDropHighlighted(true);
    return true;
}

// Whether a view's OnBeforeShellDrop lets a drop of `names` onto `target`
// go ahead (with the keys held now); no handler lets every drop go.
template <class Handler, class View, class Target>
bool DropMayGo(const Handler& onBeforeShellDrop, View* view, Target* target, const QStringList& names)
{
    bool execute = true;
    if (onBeforeShellDrop)
        onBeforeShellDrop(view, target, names, execute, QGuiApplication::keyboardModifiers());
    return execute;
}

// A drag hovering over a view: scrolling near the edges, and the rest that
// opens a tree node the mouse stays on.
class DragHover {
public:
    // `restMs`: how long the mouse rests before a node opens; a move that
    // leaves a `hoverWidth` x `hoverHeight` rectangle around where the rest
    // began starts it again (an empty rectangle: only restartRest does).
    explicit DragHover(int restMs, int hoverWidth = 0, int hoverHeight = 0);

    // A drag entered at `pos`.
    void enter(const QPoint& pos);
    void leave();
    // The point moved; the rest starts again when it left the rectangle.
    void moved(const QPoint& pos);
    // One scroll step at the last point; true when a line was scrolled.
    bool scroll(QAbstractScrollArea* area);
    void restartRest() { m_rest.restart(); }
    bool rested() const { return m_rest.isValid() && m_rest.elapsed() >= m_restMs; }
    const QPoint& lastPos() const { return m_lastPos; }

private:
    int m_restMs;
    int m_hoverWidth;
    int m_hoverHeight;
    framework::DragAutoScroll m_scroll;
    QPoint m_lastPos;
    QPoint m_restPos;
    QElapsedTimer m_rest;
};

}  // namespace controls
