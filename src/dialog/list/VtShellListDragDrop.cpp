// Drag and drop of TVtShellList. A drag carries the folder's data object for
// the selection (every transfer format, whole names) and offers what all the
// selected objects allow. A drop goes into the folder item under the mouse,
// else into the shown folder, through the drop step the workspace controls
// use (controls/DropStep.h), limited to what the dropped objects allow; then
// the list reads its folder again. While a drag hovers, the list scrolls
// near its edges.
#include "dialog/list/VtShellList.h"

#include "controls/views/DragPicture.h"
#include "dialog/viewbase/VtDragDrop_p.h"
#include "framework/ErrorBox.h"
#include "platform/namespace/ShellConstants.h"

#include <QAbstractItemView>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopeGuard>

namespace dialog {

// ---- Drag source ------------------------------------------------------------------------

Qt::DropActions TVtCustomShellList::DragEffects() const
{
    return controls::EffectsOfAttributes(SelectionAttributes(controls::kTransferAttributes));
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
    // Refreshes wait for the drag: the items it carries stay put.
    const Qt::DropAction done = m_dragDrop->drag(*this, button, std::move(data), effects, picture, DragLoop);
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
    const bool taken = takeDragEvent(
        *event, [&](QDragEnterEvent& enter) { dragEnter(view, &enter); },
        [&](QDragMoveEvent& move) { dragMove(view, &move); }, [this] { dragLeave(); },
        [&](QDropEvent& dropped) { drop(view, &dropped); });
    if (taken)
        return true;
    return m_dragDrop->mouseEvent(
        *event, Option(sloOleDrag) && !isEditing(), [view](const QPoint& pos) { return view->indexAt(pos).isValid(); },
        [this](Qt::MouseButton button) { StartDrag(button); });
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
    controls::MoveDropHighlight(m_dropHighlight, target);
}

void TVtCustomShellList::dragEnter(QAbstractItemView* view, QDragEnterEvent* event)
{
    if (m_dragDrop->enter(*event, Option(sloOleDrop) && m_shellFolder))
        dragMove(view, event);
}

void TVtCustomShellList::dragMove(QAbstractItemView* view, QDragMoveEvent* event)
{
    if (!Option(sloOleDrop)) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    m_dragDrop->hover.moved(pos);
    if (m_dragDrop->hover.scroll(view))
        m_dragDrop->hover.restartRest();
    framework::ListItem* target = nullptr;
    const QString destination = dropTargetAt(view, pos, target);
    const Qt::DropAction action = m_dragDrop->action(*event, destination);
    setDropHighlight(action != Qt::IgnoreAction ? target : nullptr);
    controls::AnswerDrag(*event, action);
}

void TVtCustomShellList::dragTick()
{
    QAbstractItemView* view = currentView();
    if (!view || !m_dragDrop->hover.scroll(view))
        return;
    // Another item may lie under the resting mouse now; the next move
    // tells what a drop there would do.
    m_dragDrop->hover.restartRest();
    framework::ListItem* target = nullptr;
    dropTargetAt(view, m_dragDrop->hover.lastPos(), target);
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
    const auto leave = qScopeGuard([this] { dragLeave(); });
    framework::ListItem* target = nullptr;
    const QString destination = dropTargetAt(view, event->position().toPoint(), target);
    setDropHighlight(nullptr);
    // The folder shown may have gained or lost objects; a refresh held by a
    // drag of this list runs when that drag ends.
    if (m_dragDrop->drop(*event, destination, Option(sloOleDrop), ownerWindow()))
        RefreshList();
}

}  // namespace dialog
