/*
 * Looks up one object's selection state when the item runs, then hands it to a receiver through
 * the done handler. The item owns a clone of the ID list, which the destructor frees. Cancel drops
 * the receiver, so a cancelled item delivers to nobody.
 */
#include "work/items/ShellWorkItemsCheckBox.h"

#include "work/items/ShellWorkItemsViewers.h"

using namespace shell;

namespace work {

TCheckBoxWorkItem::TCheckBoxWorkItem(PCItemIDList absoluteList, WorkTag groupTag, WorkTag tag,
                                     ICheckBoxViewer* receiver, const ISelectionStateSource* selectionList)
    : m_list(IDListClone(absoluteList))
    , m_state(ssUnused)
    , m_selectionList(selectionList)
    , m_receiver(receiver)
{
    SetGroupTag(groupTag);
    SetTag(tag);
    SetDoneHandler([this] { Deliver(); });
}

TCheckBoxWorkItem::~TCheckBoxWorkItem()
{
    IDListFree(m_list);
}

void TCheckBoxWorkItem::Run()
{
    // On this early return, m_state stays ssUnused and m_covered stays false.
    if (!m_list || !m_selectionList || Cancelled())
        return;
    bool covered = false;
    m_state = m_selectionList->GetIdListState(m_list, covered);
    m_covered = covered;
}

void TCheckBoxWorkItem::Cancel()
{
    TBasicWorkItem::Cancel();
    // A delivery that is already due then finds no receiver in Deliver.
    m_receiver.Drop();
}

void TCheckBoxWorkItem::Deliver()
{
    if (ICheckBoxViewer* receiver = m_receiver.Get())
        receiver->CheckStateReady(*this);
}

}  // namespace work
