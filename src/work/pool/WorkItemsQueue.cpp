#include "work/pool/WorkItemsQueue.h"

#include <vector>

namespace work {

void TWorkItemsQueue::Append(WorkItemPtr item)
{
    if (!item)
        return;
    std::lock_guard lock(m_mutex);
    m_items.push_back(std::move(item));
}

WorkItemPtr TWorkItemsQueue::TakeFirst()
{
    std::lock_guard lock(m_mutex);
    if (m_items.empty())
        return nullptr;
    WorkItemPtr item = std::move(m_items.front());
    m_items.pop_front();
    return item;
}

WorkItemPtr TWorkItemsQueue::TakeLast()
{
    std::lock_guard lock(m_mutex);
    if (m_items.empty())
        return nullptr;
    WorkItemPtr item = std::move(m_items.back());
    m_items.pop_back();
    return item;
}

int TWorkItemsQueue::Count() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_items.size());
}

int TWorkItemsQueue::Clear()
{
    std::deque<WorkItemPtr> removed;
    {
        std::lock_guard lock(m_mutex);
        removed.swap(m_items);
    }
    // Released outside the lock: an item's destructor may be arbitrary code.
    return static_cast<int>(removed.size());
}

int TWorkItemsQueue::RemoveMatching(WorkTag tag, WorkTag groupTag, const WorkItemClass& cls)
{
    std::vector<WorkItemPtr> removed;
    {
        std::lock_guard lock(m_mutex);
        // One pass that keeps the order of the rest: erasing one by one would
        // make cancelling a large view's items quadratic.
        std::deque<WorkItemPtr> kept;
        for (auto i = m_items.size(); i-- > 0;) {
            const IWorkItem& item = *m_items[i];
            if ((tag == nullptr || item.Tag() == tag) && (groupTag == nullptr || item.GroupTag() == groupTag)
                && (cls.isNone() || cls.isBaseOf(item)))
                removed.push_back(std::move(m_items[i]));
            else
                kept.push_front(std::move(m_items[i]));
        }
        m_items.swap(kept);
    }
    return static_cast<int>(removed.size());
}

}  // namespace work
