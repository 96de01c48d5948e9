#pragma once

// The item of the shell list views: a framework list item that knows the
// object it shows (its identifier list relative to the folder and, made on
// demand, from the desktop) and carries a check state in its state image
// index. Destroying the item cancels the work still queued for it, so no
// icon or thumbnail result ever reaches a deleted item.
//
// User-interface thread only. Nothing here raises.

#include "framework/ListItem.h"
#include "shell/IdList.h"
#include "work/items/ShellWorkItems.h"

#include <QString>

namespace controls {

using TZavSelectionState = work::TZavSelectionState;

class TZavBaseShellListView;

class TZavCheckableListItem : public framework::ListItem {
public:
    TZavCheckableListItem() = default;
    ~TZavCheckableListItem() override;

    // Reading a list first makes sure both exist (EnsureIdLists).
    shell::PCItemIDList RelativeIdList();
    shell::PCItemIDList AbsoluteIdList();
    // Takes ownership of `list` (the object relative to its folder).
    void AdoptRelativeIdList(shell::PItemIDList list);
    // Takes ownership of `list` (the object from the desktop).
    void AdoptAbsoluteIdList(shell::PItemIDList list);
    // Frees the absolute list, so that the next reading makes it again.
    void DropAbsoluteIdList();

    virtual void EnsureIdLists() = 0;
    // The state image index read as a state: -1 (never set) is ssUnused.
    virtual TZavSelectionState CheckState() const;
    virtual void SetCheckState(TZavSelectionState state);
    virtual bool IsChecked() const;
    virtual void SetChecked(bool on);
    // The full path of the object; empty when it has none.
    virtual QString ItemPath() = 0;

    // The view that holds the item, or none while it belongs to no view.
    TZavBaseShellListView* View() const;
    // Set once work has been queued with this item as tag: only such items
    // look for work to cancel when they go.
    void NoteWorkQueued() { m_workQueued = true; }

protected:
    shell::PItemIDList m_relative = nullptr;
    shell::PItemIDList m_absolute = nullptr;

private:
    bool m_workQueued = false;
};

}  // namespace controls
