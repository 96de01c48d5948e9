// Drag and drop of TVtShellTree. A drag carries one node's object (its
// parent folder's data object) and offers what that object allows; the root,
// the dialog's base folder, is never dragged, as the tree's verbs leave it
// alone too. A drop goes into the folder of the node under the mouse through
// the drop step the workspace controls use (controls/DropStep.h), limited to
// what the dropped objects allow; then the tree reads its folders again.
// While a drag hovers, the tree scrolls near its edges and opens a closed
// node the mouse rests on.
#include "dialog/views/VtShellTree.h"

#include "controls/views/DragPicture.h"
#include "dialog/views/VtDragDrop_p.h"
#include "framework/ErrorBox.h"
#include "platform/namespace/ShellConstants.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTreeView>

#include <exception>

namespace dialog {

namespace {

constexpr std::uint32_t kTransferAttributes =
    platform::SFGAO_CANCOPY | platform::SFGAO_CANMOVE | platform::SFGAO_CANLINK;

}  // namespace

// ---- Drag source --------------------------------------------------------------------------

Qt::DropActions TVtCustomShellTree::DragEffects(TVtShellTreeNode* node)
{
    if (!node || !contains(node) || !node->ParentNode())
        return {};
    const ShellFolderPtr parent = node->ParentFolder();
    return parent ? EffectsOfAttributes(parent->attributesOf(node->RelIdList(), kTransferAttributes))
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
    Qt::DropAction done = Qt::IgnoreAction;
    {
        // Refreshes wait for the drag: the node it carries stays put.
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
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint pos = mouse->position().toPoint();
        m_dragDrop->press(pos, mouse->button(), nodeAt(view()->viewport()->mapTo(this, pos)) != nullptr);
        return false;
    }
    case QEvent::MouseButtonRelease:
        m_dragDrop->release();
        return false;
    case QEvent::MouseMove: {
        if (!Option(stoOleDrag) || isEditing())
            return false;
        const Qt::MouseButton button = m_dragDrop->dragStarts(*static_cast<QMouseEvent*>(event));
        if (button != Qt::NoButton) {
            auto* node =
                static_cast<TVtShellTreeNode*>(nodeAt(view()->viewport()->mapTo(this, m_dragDrop->pressPos())));
            StartDrag(node, button);
        }
        return m_dragDrop->holdsMoves();
    }
    case QEvent::DragEnter: {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        if (!Option(stoOleDrop) || !enter->mimeData()
            || !m_dragDrop->enter(*enter->mimeData(), enter->position().toPoint())) {
            enter->ignore();
            return true;
        }
        m_dragDrop->tick.start(VtDragDropState::kTickMs);
        dragMove(enter);
        return true;
    }
    case QEvent::DragMove:
        dragMove(static_cast<QDragMoveEvent*>(event));
        return true;
    case QEvent::DragLeave:
        dragLeave();
        event->accept();
        return true;
    case QEvent::Drop:
        drop(static_cast<QDropEvent*>(event));
        return true;
    default:
        return false;
    }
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
    if (node == m_dropNode)
        return;
    if (m_dropNode && contains(m_dropNode))
        m_dropNode->setDropHighlighted(false);
    m_dropNode = node;
    if (node)
        node->setDropHighlighted(true);
}

void TVtCustomShellTree::dragMove(QDragMoveEvent* event)
{
    if (!Option(stoOleDrop)) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    m_dragDrop->moved(pos);
    if (m_dragDrop->scroll.step(view(), pos))
        m_dragDrop->restartRest();
    autoExpand();
    TVtShellTreeNode* target = nullptr;
    const QString destination = dropTargetAt(pos, target);
    const Qt::DropAction action = m_dragDrop->action(*event, destination);
    setDropNode(action != Qt::IgnoreAction ? target : nullptr);
    event->setDropAction(action);
    event->setAccepted(action != Qt::IgnoreAction);
}

void TVtCustomShellTree::dragTick()
{
    if (m_dragDrop->scroll.step(view(), m_dragDrop->lastPos())) {
        m_dragDrop->restartRest();
        // Another node may lie under the resting mouse now; the next move
        // tells what a drop there would do.
        TVtShellTreeNode* target = nullptr;
        dropTargetAt(m_dragDrop->lastPos(), target);
        if (target != m_dropNode)
            setDropNode(nullptr);
    }
    autoExpand();
}

void TVtCustomShellTree::autoExpand()
{
    if (!m_dragDrop->rested())
        return;
    auto* node = static_cast<TVtShellTreeNode*>(nodeAt(view()->viewport()->mapTo(this, m_dragDrop->lastPos())));
    if (!node || node->isExpanded() || !node->hasChildren())
        return;
    m_dragDrop->restartRest();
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
    struct Leave {
        TVtCustomShellTree* tree;
        ~Leave() { tree->dragLeave(); }
    } leave{this};
    TVtShellTreeNode* target = nullptr;
    const QString destination = dropTargetAt(event->position().toPoint(), target);
    const Qt::DropAction action =
        Option(stoOleDrop) && event->mimeData() ? m_dragDrop->action(*event, destination) : Qt::IgnoreAction;
    event->setDropAction(action);
    event->accept();
    if (action == Qt::IgnoreAction)
        return;
    setDropNode(nullptr);
    const Qt::DropAction done = RunDrop(*event->mimeData(), destination, action, window());
    event->setDropAction(done);
    // A refresh held by a drag of this tree runs when that drag ends.
    RefreshTree();
}

}  // namespace dialog
