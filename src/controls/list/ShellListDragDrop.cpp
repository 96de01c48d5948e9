// Drag and drop of TZavShellList. A drag carries the folder's data object
// (the platform's transfer formats); a drop goes to the shown folder, a
// folder item or the parent-folder item and runs through the drop step the
// list shares with the tree (DropStep.h): names read only by the platform's
// transfer-format reader, which refuses names that could leave the
// destination (a '/', "..", NUL, a remote URI), and
// carried out by the file-operation runner with literal names.
#include "controls/list/ShellList.h"

#include "controls/views/DropStep.h"

#include "platform/namespace/ShellConstants.h"
#include "platform/uiobjects/ShellTransferFormats.h"
#include "platform/uiobjects/ShellUIObjects.h"

#include <QPointer>
#include <QAbstractItemView>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>

namespace controls {

using namespace shell;

namespace {

QString parentOf(const QString& path)
{
    QString folder = path;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : folder.left(slash);
}

}  // namespace

// ---- Drag source --------------------------------------------------------------------

Qt::DropActions TZavShellList::DragEffects()
{
    std::uint32_t abilities = platform::SFGAO_CANCOPY | platform::SFGAO_CANMOVE | platform::SFGAO_CANLINK;
    bool any = false;
    for (framework::ListItem* selected : selectedItems()) {
        auto* it = static_cast<TZavShellListItem*>(selected);
        if (it->IsParentFolderItem())
            continue;
        PositionBrowser(*it);
        abilities &= Browser()->Attributes(abilities);
        any = true;
    }
    if (!any)
        return Qt::IgnoreAction;
    Qt::DropActions effects;
    if (abilities & platform::SFGAO_CANCOPY)
        effects |= Qt::CopyAction;
    if (abilities & platform::SFGAO_CANMOVE)
        effects |= Qt::MoveAction;
    if (abilities & platform::SFGAO_CANLINK)
        effects |= Qt::LinkAction;
    return effects & CopyModeEffects(m_copyMode);
}

std::unique_ptr<QMimeData> TZavShellList::DragData()
{
    if (selectedCount() == 0)
        return nullptr;
    TZavShellListItem* first = SelectedItem();
    if (selectedCount() == 1 && first && first->IsParentFolderItem())
        return nullptr;
    BindShownFolder();
    if (selectedCount() == 1 && first)
        PositionBrowser(*first);
    else
        Browser()->MultiObjects() = SelectedFiles();
    const auto data = platform::queryInterface<platform::DataObject>(Browser()->UIObjectOf(platform::IID_IDataObject));
    Browser()->MultiObjects().clear();
    return data ? data->mimeData(false) : nullptr;
}

DragPicture TZavShellList::SelectionDragPicture()
{
    TZavShellListItem* first = nullptr;
    int count = 0;
    for (framework::ListItem* selected : selectedItems()) {
        auto* it = static_cast<TZavShellListItem*>(selected);
        if (it->IsParentFolderItem())
            continue;
        if (!first)
            first = it;
        ++count;
    }
    if (!first)
        return {};
    // In the thumbnail presentation an image index names a cell, not an icon.
    const QPixmap icon = !Thumbnails() && smallImages() ? smallImages()->pixmap(first->imageIndex()) : QPixmap();
    return MakeDragPicture(icon, first->caption(), count, *this);
}

bool TZavShellList::MaybeStartDrag(QMouseEvent* event)
{
    const Qt::MouseButtons dragging = event->buttons() & (Qt::LeftButton | Qt::RightButton);
    if (!m_pressed || !dragging || !OleDragDrop() || isEditing())
        return false;
    if ((event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return false;
    m_pressed = false;
    const Qt::DropActions effects = DragEffects();
    std::unique_ptr<QMimeData> data = effects ? DragData() : nullptr;
    if (!data)
        return false;
    SetDragButton(dragging & Qt::LeftButton ? Qt::LeftButton : Qt::RightButton);
    auto* drag = new QDrag(this);
    drag->setMimeData(data.release());
    const DragPicture picture = SelectionDragPicture();
    if (!picture.pixmap.isNull()) {
        drag->setPixmap(picture.pixmap);
        drag->setHotSpot(picture.hotSpot);
    }
    drag->exec(effects, effects & Qt::MoveAction ? Qt::MoveAction : Qt::CopyAction);
    SetDragButton(Qt::NoButton);
    return true;
}

// ---- Drop target ---------------------------------------------------------------------

TZavShellListItem* TZavShellList::DropTargetAt(QAbstractItemView* view, const QPoint& viewportPos)
{
    const QModelIndex index = view ? view->indexAt(viewportPos) : QModelIndex();
    TZavShellListItem* it = index.isValid() ? ShellItem(index.row()) : nullptr;
    // Only folders take drops; a drop on a document goes to the folder shown.
    return it && (it->IsParentFolderItem() || it->IsFolder()) ? it : nullptr;
}

QString TZavShellList::DropDestination(TZavShellListItem* target)
{
    if (!target)
        return Path();
    if (target->IsParentFolderItem())
        return Path().isEmpty() ? QString() : parentOf(Path());
    return target->ItemPath();
}

Qt::DropAction TZavShellList::DropMimeData(const QMimeData& data, TZavShellListItem* target, Qt::DropAction proposed)
{
    const QString destination = DropDestination(target);
    if (ReadOnly() || destination.isEmpty())
        return Qt::IgnoreAction;
    const Qt::DropAction action = chooseDropAction(CopyModeEffects(m_copyMode), proposed, Qt::NoModifier);
    if (action == Qt::IgnoreAction)
        return Qt::IgnoreAction;
    const DropStep step(data, destination, action);
    step.ReportRefused();
    if (step.Names().isEmpty())
        return Qt::IgnoreAction;

    bool execute = true;
    if (OnBeforeShellDrop)
        OnBeforeShellDrop(this, target, step.Names(), execute, QGuiApplication::keyboardModifiers());
    DroppedFiles = step.Names();
    if (!execute)
        return Qt::IgnoreAction;
    // The list is told once the work has finished, which may be long
    // after the drop (the work runs in the background).
    QPointer<TZavShellList> self(this);
    const QStringList names = step.Names();
    return step.Run(this, [self, names, destination](Qt::DropAction done) {
        if (self && done != Qt::IgnoreAction)
            self->OperationDone(DropOperations(done), names, destination);
    });
}

void TZavShellList::DragEnter(QDragEnterEvent* event)
{
    if (ReadOnly() || !event->mimeData() || platform::readTransferredFiles(*event->mimeData()).paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(chooseDropAction(CopyModeEffects(m_copyMode) & event->possibleActions(),
                                      event->proposedAction(), event->modifiers()));
    event->accept();
    m_dragScroll.restart();
}

void TZavShellList::DragOver(QDragMoveEvent* event)
{
    if (ReadOnly()) {
        event->ignore();
        return;
    }
    auto* view = currentView();
    TZavShellListItem* target = DropTargetAt(view, event->position().toPoint());
    SetDropHighlight(target);
    m_dragScroll.step(view, event->position().toPoint());
    const Qt::DropAction action = chooseDropAction(CopyModeEffects(m_copyMode) & event->possibleActions(),
                                               event->proposedAction(), event->modifiers());
    event->setDropAction(action);
    if (action == Qt::IgnoreAction)
        event->ignore();
    else
        event->accept();
}

void TZavShellList::DragLeave(QDragLeaveEvent* event) { TZavBaseShellListView::DragLeave(event); }

void TZavShellList::Drop(QDropEvent* event)
{
    TZavShellListItem* target = DropTargetAt(currentView(), event->position().toPoint());
    SetDropHighlight(nullptr);
    const Qt::DropAction wanted = chooseDropAction(CopyModeEffects(m_copyMode) & event->possibleActions(),
                                               event->proposedAction(), event->modifiers());
    const Qt::DropAction action =
        event->mimeData() && wanted != Qt::IgnoreAction ? DropMimeData(*event->mimeData(), target, wanted)
                                                        : Qt::IgnoreAction;
    event->setDropAction(action);
    event->accept();
}

// ---- After a drop -------------------------------------------------------------------

void TZavShellList::SelectDroppedFiles()
{
    QSet<QString> names;
    for (const QString& path : std::as_const(DroppedFiles))
        names.insert(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).toCaseFolded());
    DroppedFiles.clear();
    std::vector<framework::RowRange> rows;
    for (int row = 0; row < count(); ++row) {
        TZavShellListItem* it = ShellItem(row);
        if (it->IsParentFolderItem() || !names.contains(it->caption().toCaseFolded()))
            continue;
        if (!rows.empty() && rows.back().last + 1 == row)
            rows.back().last = row;
        else
            rows.push_back({row, row});
    }
    if (!rows.empty())
        selectRanges(rows);
}

}  // namespace controls
