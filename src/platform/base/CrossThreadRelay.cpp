#include "platform/base/CrossThreadRelay.h"

#include <QCoreApplication>
#include <QEvent>

#include <utility>

namespace platform {

namespace {

const QEvent::Type kRunCalls = QEvent::Type(QEvent::registerEventType());

}  // namespace

CrossThreadRelay::~CrossThreadRelay()
{
    // Under the lock: the last post may have come from another thread.
    std::lock_guard<std::mutex> guard(m_lock);
    m_calls.clear();
}

void CrossThreadRelay::post(std::function<void()> call)
{
    QEvent* wake = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_calls.push_back(std::move(call));
        if (m_wakePosted)
            return;  // the wake-up still on its way takes this call too
        m_wakePosted = true;
        // Made under the lock, which customEvent takes before Qt can read
        // or free it: the event, too, changes threads in visible order.
        wake = new QEvent(kRunCalls);
    }
    QCoreApplication::postEvent(this, wake);
}

void CrossThreadRelay::discard()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_calls.clear();
}

void CrossThreadRelay::customEvent(QEvent*)
{
    // Only the wake-up is a custom event of the relay's; its type is not
    // read here, for that would be a read of memory made on another thread
    // before the lock orders it.
    std::deque<std::function<void()>> calls;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        calls.swap(m_calls);
        m_wakePosted = false;
    }
    for (const std::function<void()>& call : calls)
        call();
}

ClosableRelay::ClosableRelay() : m_relay(new CrossThreadRelay) {}

ClosableRelay::~ClosableRelay()
{
    // Left open by its owner: the relay is left to its thread's clean-up
    // rather than deleted from whichever thread let go last.
    if (m_relay)
        m_relay->deleteLater();
}

void ClosableRelay::post(std::function<void()> call)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_relay)
        m_relay->post(std::move(call));
}

void ClosableRelay::close()
{
    CrossThreadRelay* relay = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        relay = std::exchange(m_relay, nullptr);
    }
    if (relay) {
        relay->discard();
        relay->deleteLater();
    }
}

}  // namespace platform
