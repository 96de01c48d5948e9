// Check boxes of the shell list view: states live in the link hub's
// selection list and come back from check-box work items.
#include "controls/views/BaseShellListView.h"

#include "controls/selection/SelectionList.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>

namespace controls {

using namespace shell;

namespace {

// The framework's cell padding, where its delegate puts the state picture.
constexpr int kCellPad = 2;

}  // namespace

// Returns true, consuming the press, only when it lands inside the item's state picture. The box
// is measured from the first column's cell, where the state picture is drawn.
bool TZavBaseShellListView::checkBoxClick(QAbstractItemView* view, const QPoint& pos)
{
    const QModelIndex index = view->indexAt(pos);
    framework::ImageList* states = stateImages();
    if (!index.isValid() || !states)
        return false;
    auto* clicked = dynamic_cast<TZavCheckableListItem*>(item(index.row()));
    if (!clicked)
        return false;
    const QRect cell = view->visualRect(index.siblingAtColumn(0));
    QRect box;
    if (presentation() == Presentation::Icons) {
        const int imageWidth = largeImages() ? largeImages()->width() : 32;
        const int imageHeight = largeImages() ? largeImages()->height() : 32;
        // In icon presentation the box sits just left of the centred icon, bottom-aligned with it.
        // For example, a cell at x 100 and 80 wide with 32-pixel icons gives imageLeft 124, so a
        // 16-pixel state picture spans x 108 to 123 and ends at y + 2 + 32.
        const int imageLeft = cell.x() + (cell.width() - imageWidth) / 2;
        const int bottom = cell.y() + kCellPad + imageHeight;
        box = QRect(imageLeft - states->width(), bottom - states->height(), states->width(), states->height());
    } else {
        // In other presentations the box is the state picture's width after the padding, over the
        // full cell height.
        box = QRect(cell.x() + kCellPad, cell.y(), states->width(), cell.height());
    }
    if (!box.contains(pos))
        return false;
    // A click on the box of one of several selected items toggles each selected item separately,
    // so items in mixed states each flip.
    if (selectedCount() > 1 && clicked->isSelected()) {
        for (framework::ListItem* selected : selectedItems())
            if (auto* checkable = dynamic_cast<TZavCheckableListItem*>(selected))
                ToggleCheck(*checkable);
    } else {
        ToggleCheck(*clicked);
    }
    return true;
}

void TZavBaseShellListView::ToggleCheck(TZavCheckableListItem& item)
{
    // States at or below ssDisabled are never toggled.
    if (item.CheckState() <= work::ssDisabled)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        item.SetChecked(!item.IsChecked());
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
}

void TZavBaseShellListView::QueueCheckState(TZavCheckableListItem& item)
{
    TZavShellLink* hub = ShellLink();
    // Nothing is queued without a hub or while check boxes are off.
    if (!hub || !m_checkboxes)
        return;
    auto work = std::make_shared<work::TCheckBoxWorkItem>(item.AbsoluteIdList(), nullptr, &item, this,
                                                          hub->SelectionList());
    // The item is passed as the tag, so cancelling that item's work reaches this request too.
    QueueWork(std::move(work), &item);
}

void TZavBaseShellListView::CheckStateReady(work::TCheckBoxWorkItem& done)
{
    // The tag is an item of this view: items cancel their work when they go.
    auto* target = static_cast<TZavCheckableListItem*>(const_cast<void*>(done.Tag()));
    // The result is applied only while the tagged item still belongs to this view.
    if (target && target->View() == this)
        target->SetCheckState(done.State());
}

}  // namespace controls
