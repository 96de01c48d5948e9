/*
 * Implements class matching for cancellation, the wrapping of OnFinished into a done handler, and
 * the pause loop that Run polls.
 */
#include "work/pool/WorkItem.h"

#include <chrono>
#include <thread>

namespace work {

bool WorkItemClass::isBaseOf(const IWorkItem& item) const
{
    return m_isInstance && m_isInstance(item);
}

bool WorkItemClass::isExactly(const IWorkItem& item) const
{
    return m_type && item.ClassType() == *m_type;
}

void TBasicWorkItem::SetOnFinished(FinishedEvent event)
{
    m_onFinished = std::move(event);
    // The handler reads m_onFinished through this item when it runs, so it calls whatever event is
    // assigned at that moment.
    if (m_onFinished)
        m_doneHandler = [this] { m_onFinished(*this); };
    else
        m_doneHandler = nullptr;
}

bool TBasicWorkItem::WaitWhilePaused() const
{
    while (Paused() && !Cancelled())
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return Cancelled();
}

}  // namespace work
