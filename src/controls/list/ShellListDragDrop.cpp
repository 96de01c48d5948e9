// Drag and drop of TZavShellList. A drag carries the folder's data object
// (the platform's transfer formats); a drop goes to the shown folder, a
// folder item or the parent-folder item and runs through the drop step the
// list shares with the tree (DropStep.h): names read only by the platform's
// transfer-format reader, which refuses names that could leave the
// destination (a '/', "..", NUL, a remote URI), and
// carried out by the file-operation runner with literal names.
#include "controls/list/ShellList.h"

#include "controls/views/DragDrop.h"
#include "controls/views/DropStep.h"

#include "platform/namespace/ShellConstants.h"
#include "shell/PathShape.h"
#include "platform/uiobjects/ShellUIObjects.h"

#include <QPointer>
#include <QAbstractItemView>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>

namespace controls {

using namespace shell;

// ---- Drag source --------------------------------------------------------------------

Qt::DropActions TZavShellList::DragEffects()
{
    std::uint32_t abilities = kTransferAttributes;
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
    return EffectsOfAttributes(abilities) & CopyModeEffects(m_copyMode);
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
    if (!PastDragDistance(m_pressPos, event->position().toPoint()))
        return false;
    m_pressed = false;
    const Qt::DropActions effects = DragEffects();
    std::unique_ptr<QMimeData> data = effects ? DragData() : nullptr;
    if (!data)
        return false;
    SetDragButton(dragging & Qt::LeftButton ? Qt::LeftButton : Qt::RightButton);
    ExecDrag(*this, std::move(data), effects, SelectionDragPicture());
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
        return Path().isEmpty() ? QString() : ParentFolderOf(Path());
    return target->ItemPath();
}

Qt::DropAction TZavShellList::DropMimeData(const QMimeData& data, TZavShellListItem* target, Qt::DropAction proposed)
{
    const QString destination = DropDestination(target);
    if (ReadOnly() || destination.isEmpty())
        return Qt::IgnoreAction;
    const Qt::DropAction action = chooseDropAction(CopyModeEffects(m_copyMode), proposed, Qt::NoModifier);
    const auto mayGo = [&](const QStringList& names) {
        const bool go = DropMayGo(OnBeforeShellDrop, this, target, names);
        DroppedFiles = names;
        return go;
    };
    // The list is told once the work has finished, which may be long
    // after the drop (the work runs in the background).
    QPointer<TZavShellList> self(this);
    return CarryOutDrop(data, destination, action, this, mayGo,
                        [self, destination](Qt::DropAction done, const QStringList& names) {
                            if (self && done != Qt::IgnoreAction)
                                self->OperationDone(DropOperations(done), names, destination);
                        });
}

void TZavShellList::DragEnter(QDragEnterEvent* event)
{
    if (ReadOnly() || !CarriesFiles(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(DropActionFor(*event, CopyModeEffects(m_copyMode)));
    event->accept();
    m_dragHover.enter(event->position().toPoint());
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
    m_dragHover.moved(event->position().toPoint());
    m_dragHover.scroll(view);
    AnswerDrag(*event, DropActionFor(*event, CopyModeEffects(m_copyMode)));
}

void TZavShellList::DragLeave(QDragLeaveEvent* event) { TZavBaseShellListView::DragLeave(event); }

void TZavShellList::Drop(QDropEvent* event)
{
    TZavShellListItem* target = DropTargetAt(currentView(), event->position().toPoint());
    SetDropHighlight(nullptr);
    const Qt::DropAction wanted = DropActionFor(*event, CopyModeEffects(m_copyMode));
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
