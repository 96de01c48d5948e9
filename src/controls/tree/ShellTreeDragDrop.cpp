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
        if (DragLoop) {
            done = DragLoop(std::move(data), effects);
        } else {
            auto* drag = new QDrag(this);
            drag->setMimeData(data.release());
            const DragPicture picture = NodeDragPicture(node);
            if (!picture.pixmap.isNull()) {
                drag->setPixmap(picture.pixmap);
                drag->setHotSpot(picture.hotSpot);
            }
            done = drag->exec(effects, effects & Qt::MoveAction ? Qt::MoveAction : Qt::CopyAction);
        }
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
    if ((event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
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
    if (action == Qt::IgnoreAction)
        return Qt::IgnoreAction;
    const DropStep step(data, destination, action);
    step.ReportRefused();
    if (step.Names().isEmpty())
        return Qt::IgnoreAction;
    bool execute = true;
    if (OnBeforeShellDrop)
        OnBeforeShellDrop(this, target, step.Names(), execute, QGuiApplication::keyboardModifiers());
    if (!execute)
        return Qt::IgnoreAction;
    // The tree is told once the work has finished, which may be long after
    // the drop (the work runs in the background); by then the node may be
    // gone. A drop that did nothing is reported as nothing.
    QPointer<TZavShellTree> self(this);
    const QStringList names = step.Names();
    return step.Run(this, [self, target, names, destination](Qt::DropAction done) {
        if (!self || done == Qt::IgnoreAction)
            return;
        self->OperationDone(DropOperations(done), names, destination);
        if (self->contains(target) && target->count() > 0)
            self->RefreshNode(target, true, true);
    });
}

void TZavShellTree::SetDropNode(TZavShellTreeNode* node)
{
    if (node == m_dropNode)
        return;
    if (m_dropNode && contains(m_dropNode))
        m_dropNode->setDropHighlighted(false);
    m_dropNode = node;
    if (node)
        node->setDropHighlighted(true);
    m_restSince.restart();
}

void TZavShellTree::DragEnter(QDragEnterEvent* event)
{
    if (ReadOnly() || !event->mimeData() || platform::readTransferredFiles(*event->mimeData()).paths.isEmpty()) {
        event->ignore();
        return;
    }
    m_dragScroll.restart();
    event->setDropAction(chooseDropAction(CopyModeEffects(CopyMode) & event->possibleActions(), event->proposedAction(),
                                      event->modifiers()));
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
    m_dragScroll.step(view(), pos);
    if (m_dropNode && !m_dropNode->isExpanded() && m_restSince.elapsed() > kAutoExpandMs) {
        expand(m_dropNode);
        m_restSince.restart();
    }
    const Qt::DropAction action =
        m_dropNode ? chooseDropAction(CopyModeEffects(CopyMode) & event->possibleActions(), event->proposedAction(),
                                  event->modifiers())
                   : Qt::IgnoreAction;
    event->setDropAction(action);
    if (action == Qt::IgnoreAction)
        event->ignore();
    else
        event->accept();
}

void TZavShellTree::DragLeft() { SetDropNode(nullptr); }

void TZavShellTree::Dropped(QDropEvent* event)
{
    TZavShellTreeNode* target = m_dropNode;
    if (!target)
        target = static_cast<TZavShellTreeNode*>(nodeAt(view()->viewport()->mapTo(this, event->position().toPoint())));
    SetDropNode(nullptr);
    const Qt::DropAction wanted = chooseDropAction(CopyModeEffects(CopyMode) & event->possibleActions(),
                                               event->proposedAction(), event->modifiers());
    const Qt::DropAction action = event->mimeData() && target && wanted != Qt::IgnoreAction
                                      ? DropMimeData(*event->mimeData(), target, wanted)
                                      : Qt::IgnoreAction;
    event->setDropAction(action);
    event->accept();
}

}  // namespace controls
