#pragma once

// Runs the check-state work items a control handed out, as the pool would,
// and delivers their results; other work items are dropped.
#include "work/items/ShellWorkItems.h"

#include <vector>

inline void runQueuedCheckWork(std::vector<work::WorkItemPtr>& queued)
{
    std::vector<work::WorkItemPtr> items;
    items.swap(queued);
    for (const work::WorkItemPtr& item : items) {
        if (!dynamic_cast<work::TCheckBoxWorkItem*>(item.get()))
            continue;
        item->Run();
        if (work::DoneHandler done = item->GetDoneHandler())
            done();
    }
}
