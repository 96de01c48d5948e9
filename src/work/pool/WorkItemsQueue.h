#pragma once

#include "work/pool/WorkItem.h"

#include <deque>
#include <mutex>

namespace work {

// The pool's queue of waiting items, in arrival order, with its own lock.
// The pool's lock may be held while this one is taken, never the reverse.
class TWorkItemsQueue {
public:
    void Append(WorkItemPtr item);
    // Removes and returns the oldest / newest item; none when empty.
    WorkItemPtr TakeFirst();
    WorkItemPtr TakeLast();
    int Count() const;
    // Removes every item; returns how many there were.
    int Clear();
    // Removes, from the newest to the oldest, the items that match every set
    // criterion: the tag, the group tag, and the class (subclasses included).
    // Returns the number removed.
    int RemoveMatching(WorkTag tag, WorkTag groupTag, const WorkItemClass& cls);

private:
    mutable std::mutex m_mutex;
    std::deque<WorkItemPtr> m_items;
};

}  // namespace work
