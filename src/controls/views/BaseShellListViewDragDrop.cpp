// Default drag-and-drop hooks of the shell list view and the bookkeeping
// after shell operations.
#include "controls/views/BaseShellListView.h"

#include "controls/views/DragDrop.h"
#include "controls/selection/SelectionList.h"
#include "shell/PathShape.h"

#include <QDragEnterEvent>
#include <QSet>

namespace controls {

using namespace shell;

namespace {

using shell::WithoutTrailingSlash;

}  // namespace

void TZavBaseShellListView::DragEnter(QDragEnterEvent* event)
{
    // The default accepts the drag so that DragOver is heard; what a drop
    // does is the subclass's.
    event->acceptProposedAction();
}

void TZavBaseShellListView::DragOver(QDragMoveEvent* event) { event->acceptProposedAction(); }

void TZavBaseShellListView::DragLeave(QDragLeaveEvent* event)
{
    SetDropHighlight(nullptr);
    event->accept();
}

void TZavBaseShellListView::Drop(QDropEvent* event)
{
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    SetDropHighlight(nullptr);
}

void TZavBaseShellListView::SetDropHighlight(framework::ListItem* target)
{
    MoveDropHighlight(m_dropHighlighted, target);
}

void TZavBaseShellListView::SetDragButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: m_dragButtonMask = kDragLeftButton; break;
    case Qt::RightButton: m_dragButtonMask = kDragRightButton; break;
    case Qt::MiddleButton: m_dragButtonMask = kDragMiddleButton; break;
    default: m_dragButtonMask = 0; break;
    }
}

TZavBaseShellListView::DragVerdict TZavBaseShellListView::QueryContinueDrag(bool escapePressed,
                                                                          Qt::MouseButtons buttons) const
{
    const Qt::MouseButtons dragging = m_dragButtonMask == kDragLeftButton    ? Qt::LeftButton
                                      : m_dragButtonMask == kDragRightButton ? Qt::RightButton
                                      : m_dragButtonMask == kDragMiddleButton ? Qt::MiddleButton
                                                                              : Qt::NoButton;
    const Qt::MouseButtons all = Qt::LeftButton | Qt::RightButton | Qt::MiddleButton;
    if (escapePressed || (buttons & all & ~dragging))
        return DragVerdict::Cancel;
    return (buttons & dragging) ? DragVerdict::Continue : DragVerdict::Drop;
}

void TZavBaseShellListView::OperationDone(TZavShellOperations operations, const QStringList& files,
                                          const QString& destination)
{
    if (operations & OperationBit(sopDelete)) {
        // Only the items whose objects are named leave the view: a delete
        // that skipped some of the selection (refused, cancelled half way)
        // keeps those listed. The deleted objects were selected, so only the
        // selection is looked at.
        QSet<QString> gone;
        for (const QString& path : files)
            gone.insert(WithoutTrailingSlash(path));
        beginUpdate();
        for (framework::ListItem* selected : selectedItems())
            if (gone.contains(WithoutTrailingSlash(static_cast<TZavCheckableListItem*>(selected)->ItemPath())))
                deleteItem(selected);
        endUpdate();
    }
    if (operations & OperationBit(sopDrag))
        m_dragButtonMask = 0;
    TZavShellLink* hub = ShellLink();
    if ((operations & OperationBit(sopRename)) && hub && !files.isEmpty())
        hub->SelectionList()->RenamePath(files.first(), destination);
    if (!files.isEmpty() && OnOperation)
        OnOperation(this, operations, files, destination);
    const TZavShellOperations refreshing =
        OperationBit(sopMove) | OperationBit(sopDelete) | OperationBit(sopRemove) | OperationBit(sopRename);
    if ((operations & refreshing) && hub)
        hub->NotifyIncrementalRefresh(this);
}

}  // namespace controls
