/*
 * Owns the item's two identifier lists and keeps its check state in the framework's state image
 * index. Adopting a list frees the one it replaces. The destructor frees both lists after
 * cancelling any work queued with the item as tag. SetChecked goes through the linked selection
 * list when the view has a shell link, and otherwise sets the state directly.
 */
#include "controls/views/CheckableListItem.h"

#include "controls/views/BaseShellListView.h"
#include "controls/selection/SelectionList.h"
#include "controls/hub/ShellLink.h"
#include "framework/ListModel.h"
#include "work/pool/WorkerPool.h"

namespace controls {

using namespace shell;

TZavCheckableListItem::~TZavCheckableListItem()
{
    // Work is cancelled in the worker pool and in the view alike. Either may be absent, for
    // example while the item belongs to no view.
    if (m_workQueued) {
        if (work::TWorkerThreadPool* pool = work::WorkerPool())
            pool->CancelWorkItems(this, nullptr);
        if (TZavBaseShellListView* view = View())
            view->CancelItemWork(this);
    }
    IDListFree(m_relative);
    IDListFree(m_absolute);
}

PCItemIDList TZavCheckableListItem::RelativeIdList()
{
    EnsureIdLists();
    return m_relative;
}

PCItemIDList TZavCheckableListItem::AbsoluteIdList()
{
    EnsureIdLists();
    return m_absolute;
}

void TZavCheckableListItem::AdoptRelativeIdList(PItemIDList list)
{
    // Adopting the list already held would free it and then keep the freed pointer.
    if (list == m_relative)
        return;
    IDListFree(m_relative);
    m_relative = list;
    // An absolute list made before names the old object (or the folder).
    DropAbsoluteIdList();
}

void TZavCheckableListItem::AdoptAbsoluteIdList(PItemIDList list)
{
    if (list == m_absolute)
        return;
    IDListFree(m_absolute);
    m_absolute = list;
}

void TZavCheckableListItem::DropAbsoluteIdList()
{
    IDListFree(m_absolute);
    m_absolute = nullptr;
}

TZavSelectionState TZavCheckableListItem::CheckState() const
{
    const int index = stateIndex();
    return index < 0 ? work::ssUnused : TZavSelectionState(index);
}

void TZavCheckableListItem::SetCheckState(TZavSelectionState state)
{
    const int previous = stateIndex();
    if (previous == int(state))
        return;
    setStateIndex(int(state));
    TZavBaseShellListView* view = View();
    // A previous index of -1 means the state was never set, so the first assignment raises no
    // OnCheckStateChanged.
    if (previous != -1 && view && view->OnCheckStateChanged)
        view->OnCheckStateChanged(view, index(), ItemPath(), state);
}

bool TZavCheckableListItem::IsChecked() const
{
    const TZavSelectionState state = CheckState();
    return state == work::ssChecked || state == work::ssGrayed;
}

void TZavCheckableListItem::SetChecked(bool on)
{
    TZavBaseShellListView* view = View();
    TZavShellLink* hub = view ? view->ShellLink() : nullptr;
    // Without a shell link there is no selection list to keep, so the state is set directly.
    if (!hub) {
        SetCheckState(on ? work::ssChecked : work::ssUnChecked);
        return;
    }
    if (CheckState() == work::ssDisabled)
        return;
    TZavSelectionList* selection = hub->SelectionList();
    const QString path = PathFromIDList(AbsoluteIdList());
    // The lock brackets the add or remove. The item's own state is then queued with the view, not
    // set here.
    selection->LockChanges();
    if (on)
        selection->AddPath(path);
    else
        selection->RemovePath(path);
    selection->UnlockChanges();
    view->QueueCheckState(*this);
}

TZavBaseShellListView* TZavCheckableListItem::View() const
{
    framework::ListModel* model = owner();
    return model ? qobject_cast<TZavBaseShellListView*>(model->parent()) : nullptr;
}

}  // namespace controls
