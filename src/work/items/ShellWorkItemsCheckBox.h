#pragma once

#include "shell/IdList.h"
#include "work/items/ShellWorkItemsReceiver.h"
#include "work/pool/WorkItem.h"

namespace work {

class ICheckBoxViewer;
class ISelectionStateSource;
enum TZavSelectionState : int;

// The check state of one object in a selection list.
class TCheckBoxWorkItem : public TBasicWorkItem {
public:
    // Keeps a copy of `absoluteList`, so the owner may free its own while
    // the item runs. The selection list must outlive the item's Run: its
    // owner cancels the item before it goes away.
    TCheckBoxWorkItem(shell::PCItemIDList absoluteList, WorkTag groupTag, WorkTag tag, ICheckBoxViewer* receiver,
                      const ISelectionStateSource* selectionList);
    ~TCheckBoxWorkItem() override;

    void Run() override;
    void Cancel() override;

    // Valid on delivery.
    TZavSelectionState State() const { return m_state; }
    // The object lies below a selected path (a folder entry covers it).
    bool Covered() const { return m_covered; }
    shell::PCItemIDList IDList() const { return m_list; }

private:
    void Deliver();

    shell::PItemIDList m_list;
    bool m_covered = false;
    TZavSelectionState m_state;
    const ISelectionStateSource* m_selectionList;
    TWorkItemReceiver<ICheckBoxViewer> m_receiver;
};

}  // namespace work
