// Drag and drop of TVtShellTree. A drag carries one node's object (its
// parent folder's data object) and offers what that object allows; the root,
// the dialog's base folder, is never dragged, as the tree's verbs leave it
// alone too. A drop goes into the folder of the node under the mouse through
// the drop step the workspace controls use (controls/DropStep.h), limited to
// what the dropped objects allow; then the tree reads its folders again.
// While a drag hovers, the tree scrolls near its edges and opens a closed
// node the mouse rests on.
#include "dialog/tree/VtShellTree.h"

#include "controls/views/DragPicture.h"
#include "dialog/viewbase/VtDragDrop_p.h"
#include "framework/ErrorBox.h"
#include "platform/namespace/ShellConstants.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTreeView>

#include <exception>

namespace dialog {

// ---- Drag source --------------------------------------------------------------------------

Qt::DropActions TVtCustomShellTree::DragEffects(TVtShellTreeNode* node)
{
    if (!node || !contains(node) || !node->ParentNode())
        return {};
    const ShellFolderPtr parent = node->ParentFolder();
    return parent ? controls::EffectsOfAttributes(parent->attributesOf(node->RelIdList(), controls::kTransferAttributes))
                  : Qt::DropActions();
}

std::unique_ptr<QMimeData> TVtCustomShellTree::DragData(TVtShellTreeNode* node)
{
    if (!node || !contains(node) || !node->ParentNode())
        return nullptr;
    return DragDataOf(node->ParentFolder(), {node->RelIdList()}, window());
}

bool TVtCustomShellTree::Dragging() const
{
    return m_dragDrop->dragging != Qt::NoButton;
}

Qt::DropAction TVtCustomShellTree::StartDrag(TVtShellTreeNode* node, Qt::MouseButton button)
{
    if (!Option(stoOleDrag) || Dragging())
        return Qt::IgnoreAction;
    const Qt::DropActions effects = DragEffects(node);
    std::unique_ptr<QMimeData> data = effects ? DragData(node) : nullptr;
    if (!data)
        return Qt::IgnoreAction;
    const QPixmap icon = images() ? images()->pixmap(node->imageIndex()) : QPixmap();
    const controls::DragPicture picture = controls::MakeDragPicture(icon, node->text(), 1, *this);

    QPointer<TVtCustomShellTree> self(this);
    // Refreshes wait for the drag: the node it carries stays put.
    const Qt::DropAction done = m_dragDrop->drag(*this, button, std::move(data), effects, picture, DragLoop);
    if (!self)
        return done;
    if (std::exchange(m_refreshPending, false) || done != Qt::IgnoreAction)
        RefreshTree();
    return done;
}

// ---- Events of the view -----------------------------------------------------------------

void TVtCustomShellTree::hookDragDrop()
{
    QWidget* viewport = view()->viewport();
    viewport->removeEventFilter(this);
    viewport->installEventFilter(this);
    viewport->setAcceptDrops(Option(stoOleDrop));
}

bool TVtCustomShellTree::dragDropEvent(QObject* watched, QEvent* event)
{
    if (watched != view()->viewport())
        return false;
    const bool taken = takeDragEvent(
        *event,
        [this](QDragEnterEvent& enter) {
            if (m_dragDrop->enter(enter, Option(stoOleDrop)))
                dragMove(&enter);
        },
        [this](QDragMoveEvent& move) { dragMove(&move); }, [this] { dragLeave(); },
        [this](QDropEvent& dropped) { drop(&dropped); });
    if (taken)
        return true;
    const auto nodeAtPoint = [this](const QPoint& pos) {
        return static_cast<TVtShellTreeNode*>(nodeAt(view()->viewport()->mapTo(this, pos)));
    };
    return m_dragDrop->mouseEvent(
        *event, Option(stoOleDrag) && !isEditing(), [&](const QPoint& pos) { return nodeAtPoint(pos) != nullptr; },
        [&](Qt::MouseButton button) { StartDrag(nodeAtPoint(m_dragDrop->pressPos()), button); });
}

// ---- Drop target ----------------------------------------------------------------------------

QString TVtCustomShellTree::dropTargetAt(const QPoint& viewportPos, TVtShellTreeNode*& node)
{
    node = static_cast<TVtShellTreeNode*>(nodeAt(view()->viewport()->mapTo(this, viewportPos)));
    if (!node)
        return {};
    // Only folders take drops (with stoIncludeNonFolders files have nodes).
    if (node->ParentNode()) {
        const ShellFolderPtr parent = node->ParentFolder();
        if (!parent || !(parent->attributesOf(node->RelIdList(), platform::SFGAO_FOLDER) & platform::SFGAO_FOLDER)) {
            node = nullptr;
            return {};
        }
    }
    const QString path = DropPathOf(node->AbsIdList());
    if (path.isEmpty())
        node = nullptr;
    return path;
}

void TVtCustomShellTree::setDropNode(TVtShellTreeNode* node)
{
    controls::MoveDropHighlight(*this, m_dropNode, node);
}

void TVtCustomShellTree::dragMove(QDragMoveEvent* event)
{
    if (!Option(stoOleDrop)) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    m_dragDrop->hover.moved(pos);
    if (m_dragDrop->hover.scroll(view()))
        m_dragDrop->hover.restartRest();
    autoExpand();
    TVtShellTreeNode* target = nullptr;
    const QString destination = dropTargetAt(pos, target);
    const Qt::DropAction action = m_dragDrop->action(*event, destination);
    setDropNode(action != Qt::IgnoreAction ? target : nullptr);
    controls::AnswerDrag(*event, action);
}

void TVtCustomShellTree::dragTick()
{
    if (m_dragDrop->hover.scroll(view())) {
        m_dragDrop->hover.restartRest();
        // Another node may lie under the resting mouse now; the next move
        // tells what a drop there would do.
        TVtShellTreeNode* target = nullptr;
        dropTargetAt(m_dragDrop->hover.lastPos(), target);
        if (target != m_dropNode)
            setDropNode(nullptr);
    }
    autoExpand();
}

void TVtCustomShellTree::autoExpand()
{
    if (!m_dragDrop->hover.rested())
        return;
    auto* node = static_cast<TVtShellTreeNode*>(nodeAt(view()->viewport()->mapTo(this, m_dragDrop->hover.lastPos())));
    if (!node || node->isExpanded() || !node->hasChildren())
        return;
    m_dragDrop->hover.restartRest();
    try {
        expand(node);
    } catch (const std::exception&) {
        // A drag passing over a folder it cannot open is no reason to stop
        // it with an error box; the node just shows it has nothing to open.
        if (contains(node))
            node->setHasChildren(false);
    }
}

void TVtCustomShellTree::dragLeave()
{
    m_dragDrop->leave();
    setDropNode(nullptr);
}

void TVtCustomShellTree::drop(QDropEvent* event)
{
    const auto leave = qScopeGuard([this] { dragLeave(); });
    TVtShellTreeNode* target = nullptr;
    const QString destination = dropTargetAt(event->position().toPoint(), target);
    setDropNode(nullptr);
    // A refresh held by a drag of this tree runs when that drag ends.
    if (m_dragDrop->drop(*event, destination, Option(stoOleDrop), window()))
        RefreshTree();
}

}  // namespace dialog
