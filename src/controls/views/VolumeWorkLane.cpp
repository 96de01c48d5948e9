#include "controls/views/VolumeWorkLane.h"

#include "platform/base/CrossThreadRelay.h"
#include "platform/posix/VolumeWorkers.h"

#include <algorithm>

namespace controls {

VolumeWorkLane::VolumeWorkLane(QString volume)
    : m_volume(std::move(volume)), m_relay(std::make_shared<platform::ClosableRelay>())
{
}

VolumeWorkLane::~VolumeWorkLane()
{
    Cancel(nullptr, nullptr);
    m_relay->close();
}

void VolumeWorkLane::Add(work::WorkItemPtr item)
{
    if (!item)
        return;
    m_items.push_back(item);
    // The task holds the item and the relay by value: the volume's thread
    // may outlive this lane (stuck on a dead server).
    platform::VolumeWorkers::post(m_volume, [item, relay = m_relay, self = this] {
        try {
            item->Run();
        } catch (...) {
            // As in the pool: a failed item delivers what it has.
        }
        // The relay is closed when the lane goes: `self` is alive when this runs.
        relay->post([self, item] { self->Finished(item); });
    });
}

void VolumeWorkLane::Finished(const work::WorkItemPtr& item)
{
    auto it = std::find(m_items.begin(), m_items.end(), item);
    if (it == m_items.end())
        return;  // cancelled while it ran
    m_items.erase(it);
    if (work::DoneHandler done = item->GetDoneHandler())
        done();
}

void VolumeWorkLane::Cancel(work::WorkTag tag, work::WorkTag groupTag)
{
    auto matches = [&](const work::WorkItemPtr& item) {
        return (!tag || item->Tag() == tag) && (!groupTag || item->GroupTag() == groupTag);
    };
    for (const work::WorkItemPtr& item : m_items)
        if (matches(item))
            item->Cancel();
    m_items.erase(std::remove_if(m_items.begin(), m_items.end(), matches), m_items.end());
}

}  // namespace controls
