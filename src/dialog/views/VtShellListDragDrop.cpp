// Drag and drop of TVtShellList. A drag carries the folder's data object for
// the selection (every transfer format, whole names) and offers what all the
// selected objects allow. A drop goes into the folder item under the mouse,
// else into the shown folder, through the drop step the workspace controls
// use (controls/DropStep.h), limited to what the dropped objects allow; then
// the list reads its folder again. While a drag hovers, the list scrolls
// near its edges.
#include "dialog/views/VtShellList.h"

#include "controls/views/DragPicture.h"
#include "dialog/views/VtDragDrop_p.h"
#include "framework/ErrorBox.h"
#include "platform/namespace/ShellConstants.h"

#include <QAbstractItemView>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>

namespace dialog {

// ---- Drag source ------------------------------------------------------------------------

Qt::DropActions TVtCustomShellList::DragEffects() const
{
    return EffectsOfAttributes(
        SelectionAttributes(platform::SFGAO_CANCOPY | platform::SFGAO_CANMOVE | platform::SFGAO_CANLINK));
}

std::unique_ptr<QMimeData> TVtCustomShellList::DragData()
{
    return DragDataOf(m_shellFolder, selectedRelativeLists(), ownerWindow());
}

bool TVtCustomShellList::Dragging() const
{
    return m_dragDrop->dragging != Qt::NoButton;
}

Qt::DropAction TVtCustomShellList::StartDrag(Qt::MouseButton button)
{
    if (!Option(sloOleDrag) || Dragging())
        return Qt::IgnoreAction;
    const Qt::DropActions effects = DragEffects();
    std::unique_ptr<QMimeData> data = effects ? DragData() : nullptr;
    if (!data)
        return Qt::IgnoreAction;
    framework::ListItem* first = nullptr;
    int count = 0;
    for (const framework::RowRange& range : selectedRanges()) {
        if (!first)
            first = item(range.first);
        count += range.last - range.first + 1;
    }
    const QPixmap icon = first && smallImages() ? smallImages()->pixmap(first->imageIndex()) : QPixmap();
    const controls::DragPicture picture =
        controls::MakeDragPicture(icon, first ? first->caption() : QString(), count, *this);

    QPointer<TVtCustomShellList> self(this);
    Qt::DropAction done = Qt::IgnoreAction;
    {
        // Refreshes wait for the drag: the items it carries stay put.
        struct Dragging {
            VtDragDropState& state;
            Dragging(VtDragDropState& s, Qt::MouseButton button) : state(s) { state.dragging = button; }
            ~Dragging() { state.dragging = Qt::NoButton; }
        } dragging(*m_dragDrop, button);
        if (DragLoop) {
            done = DragLoop(std::move(data), effects);
        } else {
            auto* drag = new QDrag(this);
            drag->setMimeData(data.release());
            if (!picture.pixmap.isNull()) {
                drag->setPixmap(picture.pixmap);
                drag->setHotSpot(picture.hotSpot);
            }
            done = drag->exec(effects, effects & Qt::MoveAction ? Qt::MoveAction : Qt::CopyAction);
        }
    }
    if (!self)
        return done;
    if (done != Qt::IgnoreAction)
        m_refreshPending = true;
    runPendingRefresh();
    return done;
}

// ---- Events of the views -----------------------------------------------------------------

void TVtCustomShellList::hookDragDrop(QAbstractItemView* view)
{
    QWidget* viewport = view->viewport();
    viewport->removeEventFilter(this);
    viewport->installEventFilter(this);
    viewport->setAcceptDrops(Option(sloOleDrop));
}

bool TVtCustomShellList::dragDropEvent(QObject* watched, QEvent* event)
{
    auto* viewport = qobject_cast<QWidget*>(watched);
    auto* view = viewport ? qobject_cast<QAbstractItemView*>(viewport->parentWidget()) : nullptr;
    if (!view || view->viewport() != viewport)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint pos = mouse->position().toPoint();
        m_dragDrop->press(pos, mouse->button(), view->indexAt(pos).isValid());
        return false;
    }
    case QEvent::MouseButtonRelease:
        m_dragDrop->release();
        return false;
    case QEvent::MouseMove: {
        if (!Option(sloOleDrag) || isEditing())
            return false;
        const Qt::MouseButton button = m_dragDrop->dragStarts(*static_cast<QMouseEvent*>(event));
        if (button != Qt::NoButton)
            StartDrag(button);
        return m_dragDrop->holdsMoves();
    }
    case QEvent::DragEnter:
        dragEnter(view, static_cast<QDragEnterEvent*>(event));
        return true;
    case QEvent::DragMove:
        dragMove(view, static_cast<QDragMoveEvent*>(event));
        return true;
    case QEvent::DragLeave:
        dragLeave();
        event->accept();
        return true;
    case QEvent::Drop:
        drop(view, static_cast<QDropEvent*>(event));
        return true;
    default:
        return false;
    }
}

// ---- Drop target ----------------------------------------------------------------------------

QString TVtCustomShellList::dropTargetAt(QAbstractItemView* view, const QPoint& pos, framework::ListItem*& highlight)
{
    highlight = nullptr;
    const QModelIndex index = view->indexAt(pos);
    if (index.isValid()) {
        // Only folders take drops; over any other object the drop goes to
        // the folder shown.
        TVtShellListData* data = ItemData(index.row());
        if (data && data->IsFolder()) {
            const QString path = DropPathOf(data->AbsIdList());
            if (!path.isEmpty()) {
                highlight = item(index.row());
                return path;
            }
        }
    }
    return DropPathOf(m_folderList.get());
}

void TVtCustomShellList::setDropHighlight(framework::ListItem* target)
{
    framework::ListItem* previous = m_dropHighlight.item();
    if (previous == target)
        return;
    if (previous)
        previous->setDropHighlighted(false);
    if (target)
        target->setDropHighlighted(true);
    m_dropHighlight = target ? itemRef(target) : framework::ListItemRef();
}

void TVtCustomShellList::dragEnter(QAbstractItemView* view, QDragEnterEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (!Option(sloOleDrop) || !m_shellFolder || !event->mimeData() || !m_dragDrop->enter(*event->mimeData(), pos)) {
        event->ignore();
        return;
    }
    m_dragDrop->tick.start(VtDragDropState::kTickMs);
    dragMove(view, event);
}

void TVtCustomShellList::dragMove(QAbstractItemView* view, QDragMoveEvent* event)
{
    if (!Option(sloOleDrop)) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    m_dragDrop->moved(pos);
    if (m_dragDrop->scroll.step(view, pos))
        m_dragDrop->restartRest();
    framework::ListItem* target = nullptr;
    const QString destination = dropTargetAt(view, pos, target);
    const Qt::DropAction action = m_dragDrop->action(*event, destination);
    setDropHighlight(action != Qt::IgnoreAction ? target : nullptr);
    event->setDropAction(action);
    event->setAccepted(action != Qt::IgnoreAction);
}

void TVtCustomShellList::dragTick()
{
    QAbstractItemView* view = currentView();
    if (!view || !m_dragDrop->scroll.step(view, m_dragDrop->lastPos()))
        return;
    // Another item may lie under the resting mouse now; the next move
    // tells what a drop there would do.
    m_dragDrop->restartRest();
    framework::ListItem* target = nullptr;
    dropTargetAt(view, m_dragDrop->lastPos(), target);
    if (target != m_dropHighlight.item())
        setDropHighlight(nullptr);
}

void TVtCustomShellList::dragLeave()
{
    m_dragDrop->leave();
    setDropHighlight(nullptr);
}

void TVtCustomShellList::drop(QAbstractItemView* view, QDropEvent* event)
{
    struct Leave {
        TVtCustomShellList* list;
        ~Leave() { list->dragLeave(); }
    } leave{this};
    framework::ListItem* target = nullptr;
    const QString destination = dropTargetAt(view, event->position().toPoint(), target);
    const Qt::DropAction action =
        Option(sloOleDrop) && event->mimeData() ? m_dragDrop->action(*event, destination) : Qt::IgnoreAction;
    event->setDropAction(action);
    event->accept();
    if (action == Qt::IgnoreAction)
        return;
    setDropHighlight(nullptr);
    const Qt::DropAction done = RunDrop(*event->mimeData(), destination, action, ownerWindow());
    event->setDropAction(done);
    // The folder shown may have gained or lost objects; a refresh held by a
    // drag of this list runs when that drag ends.
    RefreshList();
}

}  // namespace dialog
