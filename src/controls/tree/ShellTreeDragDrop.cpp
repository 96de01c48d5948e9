// Drag and drop of TZavShellTree. A drag carries one node's data object (the
// platform's transfer formats); the root, the record folder itself, is never
// dragged. A drop goes into the folder of the node under the mouse and runs
// through the drop step the tree shares with the list (DropStep.h). While a
// drag hovers, the tree scrolls near its edges and opens a node the mouse
// rests on.
#include "controls/tree/ShellTree.h"

#include "controls/views/DropStep.h"
#include "controls/tree/ShellTree_p.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/uiobjects/ShellTransferFormats.h"
#include "platform/uiobjects/ShellUIObjects.h"

#include <QPointer>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTreeView>

namespace controls {

using namespace shell;

// ---- Drag source ---------------------------------------------------------------------------

std::unique_ptr<QMimeData> TZavShellTree::DragData(TZavShellTreeNode* node)
{
    if (!IsNodeValid(node) || !node->ParentNode())
        return nullptr;
    m_browser->SetAbsoluteIDList(node->AbsoluteIdList());
    const auto data = platform::queryInterface<platform::DataObject>(m_browser->UIObjectOf(platform::IID_IDataObject));
    return data ? data->mimeData(false) : nullptr;
}

Qt::DropAction TZavShellTree::StartOleDrag(TZavShellTreeNode* node, bool rightButton)
{
    // The record folder itself cannot be dragged out of its panel.
    if (!IsNodeValid(node) || !node->ParentNode())
        return Qt::IgnoreAction;
    TZavShellTreeNode* parent = node->ParentNode();
    const Qt::DropActions effects = CopyModeEffects(CopyMode);
    std::unique_ptr<QMimeData> data = DragData(node);
    QStringList names;
    if (data)
        for (const QByteArray& path : platform::readTransferredFiles(*data).paths)
            names.append(platform::decodeFileName(path));
    Qt::DropAction done = Qt::IgnoreAction;
    if (data) {
        m_pressButton = rightButton ? Qt::RightButton : Qt::LeftButton;
        done = ExecDrag(*this, std::move(data), effects, NodeDragPicture(node), DragLoop);
        m_pressButton = Qt::NoButton;
    }
    QCoreApplication::processEvents();
    if (contains(parent))
        RefreshNode(parent, true, true);
    if (done == Qt::IgnoreAction || names.isEmpty())
        return done;
    TZavShellOperations operations = OperationBit(sopDrag);
    if (done == Qt::MoveAction)
        operations |= OperationBit(sopMove) | OperationBit(sopRemove);
    else if (done == Qt::CopyAction)
        operations |= OperationBit(sopCopy);
    OperationDone(operations, names, QString());
    return done;
}

DragPicture TZavShellTree::NodeDragPicture(TZavShellTreeNode* node) const
{
    if (!IsNodeValid(node))
        return {};
    // A node not drawn yet has no picture of its own: a folder's stands in.
    const int index = node->imageIndex() >= 0 ? node->imageIndex() : TZavSystemImageList::FolderIconIndex();
    return MakeDragPicture(m_nodeImages->pixmap(index), node->text(), 1, *this);
}

bool TZavShellTree::MaybeStartDrag(QMouseEvent* event)
{
    const Qt::MouseButtons dragging = event->buttons() & (Qt::LeftButton | Qt::RightButton);
    if (!m_pressed || !dragging || !m_oleDragDrop || isEditing())
        return false;
    if (!PastDragDistance(m_pressPos, event->position().toPoint()))
        return false;
    m_pressed = false;
    auto* node = static_cast<TZavShellTreeNode*>(nodeAt(view()->viewport()->mapTo(this, m_pressPos)));
    if (!node || !node->ParentNode())
        return true;  // nothing to drag, and no rubber band either
    StartOleDrag(node, !(dragging & Qt::LeftButton));
    return true;
}

void TZavShellTree::SetOleDragDrop(bool on)
{
    m_oleDragDrop = on;
    view()->viewport()->setAcceptDrops(on);
}

// ---- Drop target ---------------------------------------------------------------------------

Qt::DropAction TZavShellTree::DropMimeData(const QMimeData& data, TZavShellTreeNode* target, Qt::DropAction proposed)
{
    const QString destination = NodePath(target);
    if (ReadOnly() || destination.isEmpty() || !target->IsFolderNode() || (m_rootGone && target->level() == 0))
        return Qt::IgnoreAction;
    const Qt::DropAction action = chooseDropAction(CopyModeEffects(CopyMode), proposed, Qt::NoModifier);
    // The tree is told once the work has finished, which may be long after
    // the drop (the work runs in the background); by then the node may be
    // gone. A drop that did nothing is reported as nothing.
    QPointer<TZavShellTree> self(this);
    const auto mayGo = [&](const QStringList& names) { return DropMayGo(OnBeforeShellDrop, this, target, names); };
    return CarryOutDrop(data, destination, action, this, mayGo,
                        [self, target, destination](Qt::DropAction done, const QStringList& names) {
                            if (!self || done == Qt::IgnoreAction)
                                return;
                            self->OperationDone(DropOperations(done), names, destination);
                            if (self->contains(target) && target->count() > 0)
                                self->RefreshNode(target, true, true);
                        });
}

void TZavShellTree::SetDropNode(TZavShellTreeNode* node)
{
    // Resting starts again on each node the drag comes to.
    if (MoveDropHighlight(*this, m_dropNode, node))
        m_dragHover.restartRest();
}

void TZavShellTree::DragEnter(QDragEnterEvent* event)
{
    if (ReadOnly() || !CarriesFiles(event->mimeData())) {
        event->ignore();
        return;
    }
    m_dragHover.enter(event->position().toPoint());
    event->setDropAction(DropActionFor(*event, CopyModeEffects(CopyMode)));
    event->accept();
}

void TZavShellTree::DragMove(QDragMoveEvent* event)
{
    if (ReadOnly()) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    auto* node = static_cast<TZavShellTreeNode*>(nodeAt(view()->viewport()->mapTo(this, pos)));
    if (node && (!node->IsFolderNode() || (m_rootGone && node->level() == 0)))
        node = nullptr;
    SetDropNode(node);
    m_dragHover.moved(pos);
    m_dragHover.scroll(view());
    if (m_dropNode && !m_dropNode->isExpanded() && m_dragHover.rested()) {
        expand(m_dropNode);
        m_dragHover.restartRest();
    }
    AnswerDrag(*event, m_dropNode ? DropActionFor(*event, CopyModeEffects(CopyMode)) : Qt::IgnoreAction);
}

void TZavShellTree::DragLeft() { SetDropNode(nullptr); }

void TZavShellTree::Dropped(QDropEvent* event)
{
    TZavShellTreeNode* target = m_dropNode;
    if (!target)
        target = static_cast<TZavShellTreeNode*>(nodeAt(view()->viewport()->mapTo(this, event->position().toPoint())));
    SetDropNode(nullptr);
    const Qt::DropAction wanted = DropActionFor(*event, CopyModeEffects(CopyMode));
    const Qt::DropAction action = event->mimeData() && target && wanted != Qt::IgnoreAction
                                      ? DropMimeData(*event->mimeData(), target, wanted)
                                      : Qt::IgnoreAction;
    event->setDropAction(action);
    event->accept();
}

}  // namespace controls
