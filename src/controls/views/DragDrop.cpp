/*
 * Small helpers shared by the shell views' drag code. The only state is DragHover's: the last drag
 * point, where the current rest began, a rest timer and an edge-scroll helper. A view calls enter
 * when a drag arrives, moved on each move, scroll while it wants edge scrolling, and leave when
 * the drag goes. After leave, rested stays false until enter or restartRest.
 */
#include "controls/views/DragDrop.h"

#include "controls/views/DropStep.h"
#include "platform/namespace/ShellConstants.h"
#include "platform/uiobjects/ShellTransferFormats.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>

#include <cstdlib>

namespace controls {

Qt::DropActions EffectsOfAttributes(std::uint32_t attributes)
{
    Qt::DropActions effects;
    if (attributes & platform::SFGAO_CANCOPY)
        effects |= Qt::CopyAction;
    if (attributes & platform::SFGAO_CANMOVE)
        effects |= Qt::MoveAction;
    if (attributes & platform::SFGAO_CANLINK)
        effects |= Qt::LinkAction;
    return effects;
}

bool PastDragDistance(const QPoint& pressPos, const QPoint& pos)
{
    // The distance is the Manhattan length: a press at (10,10) and a point at (13,12) are 5 apart.
    return (pos - pressPos).manhattanLength() >= QApplication::startDragDistance();
}

Qt::DropAction ExecDrag(QWidget& source, std::unique_ptr<QMimeData> data, Qt::DropActions effects,
                        const DragPicture& picture, const DragLoopFunction& loop)
{
    // With a loop set, the drag never reaches Qt, so the picture goes unused.
    if (loop)
        return loop(std::move(data), effects);
    // The QDrag is parented to the source and takes over the mime data released to it.
    auto* drag = new QDrag(&source);
    drag->setMimeData(data.release());
    if (!picture.pixmap.isNull()) {
        drag->setPixmap(picture.pixmap);
        drag->setHotSpot(picture.hotSpot);
    }
    return drag->exec(effects, effects & Qt::MoveAction ? Qt::MoveAction : Qt::CopyAction);
}

bool CarriesFiles(const QMimeData* data)
{
    return data && !platform::readTransferredFiles(*data).paths.isEmpty();
}

Qt::DropAction DropActionFor(const QDropEvent& event, Qt::DropActions taken)
{
    return chooseDropAction(taken & event.possibleActions(), event.proposedAction(), event.modifiers());
}

void AnswerDrag(QDropEvent& event, Qt::DropAction action)
{
    event.setDropAction(action);
    event.setAccepted(action != Qt::IgnoreAction);
}

void MoveDropHighlight(framework::ListItemRef& highlighted, framework::ListItem* target)
{
    framework::ListItem* previous = highlighted.item();
    if (previous == target)
        return;
    if (previous)
        previous->setDropHighlighted(false);
    if (target)
        target->setDropHighlighted(true);
    highlighted = target ? framework::ListItemRef(target) : framework::ListItemRef();
}

DragHover::DragHover(int restMs, int hoverWidth, int hoverHeight)
    : m_restMs(restMs), m_hoverWidth(hoverWidth), m_hoverHeight(hoverHeight)
{
}

void DragHover::enter(const QPoint& pos)
{
    m_scroll.restart();
    m_lastPos = m_restPos = pos;
    m_rest.restart();
}

void DragHover::leave() { m_rest.invalidate(); }

void DragHover::moved(const QPoint& pos)
{
    m_lastPos = pos;
    if (m_hoverWidth <= 0 || m_hoverHeight <= 0)
        return;
    // The rectangle is centred on the rest point. With hoverWidth 8 and a rest at x=100, a move to
    // x=105 gives 10 > 8 and restarts the rest; a move to x=104 does not.
    if (std::abs(pos.x() - m_restPos.x()) * 2 > m_hoverWidth || std::abs(pos.y() - m_restPos.y()) * 2 > m_hoverHeight) {
        m_restPos = pos;
        m_rest.restart();
    }
}

bool DragHover::scroll(QAbstractScrollArea* area)
{
    return area && m_scroll.step(area, m_lastPos);
}

}  // namespace controls
