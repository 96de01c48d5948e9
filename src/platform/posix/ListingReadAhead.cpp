#include "platform/posix/ListingReadAhead.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// Entry states: nobody has it, someone is making its stat, its stat is made
// (and is read only after this is seen).
constexpr int kOpen = 0;
constexpr int kMaking = 1;
constexpr int kMade = 2;

}  // namespace

EntryStat statEntry(int dirFd, const char* name)
{
    EntryStat result;
    const unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
    if (::statx(dirFd, name, 0, mask, &result.sx) != 0 && ::statx(dirFd, name, AT_SYMLINK_NOFOLLOW, mask, &result.sx) != 0)
        result.error = errno;
    return result;
}

ListingReadAhead::~ListingReadAhead()
{
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
    }
    m_queued.notify_all();
    // Joined before the listing closes the directory the thread stats in.
    if (m_thread.joinable())
        m_thread.join();
}

void ListingReadAhead::queue(std::shared_ptr<Batch> batch)
{
    {
        std::lock_guard lock(m_lock);
        if (m_stop)
            return;
        m_queue.push_back(std::move(batch));
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_queued.notify_one();
}

void ListingReadAhead::setCurrent(const std::shared_ptr<Batch>& batch, std::size_t index)
{
    std::lock_guard lock(m_lock);
    m_current = batch;
    m_currentIndex = index;
}

void ListingReadAhead::make(Entry& entry)
{
    entry.stat = statEntry(m_dirFd, entry.name.c_str());
    entry.state.store(kMade, std::memory_order_release);
}

bool ListingReadAhead::statOf(const char* name, std::size_t size, EntryStat& result)
{
    if (!m_wanted.load(std::memory_order_relaxed))
        m_wanted.store(true, std::memory_order_relaxed);
    std::shared_ptr<Batch> batch;
    std::size_t index = 0;
    {
        std::lock_guard lock(m_lock);
        batch = m_current;
        index = m_currentIndex;
    }
    if (!batch || index >= batch->count)
        return false;
    Entry& entry = batch->entries[index];
    if (entry.name.size() != size || std::memcmp(entry.name.data(), name, size) != 0)
        return false;
    // Never waits for the thread: an entry it is making right now (the
    // caller has caught up with it, or it was put aside by the scheduler) is
    // simply made once more here.
    int state = entry.state.load(std::memory_order_acquire);
    if (state == kOpen && entry.state.compare_exchange_strong(state, kMaking, std::memory_order_acquire)) {
        make(entry);
        state = kMade;
    }
    if (state != kMade) {
        result = statEntry(m_dirFd, entry.name.c_str());
        return true;
    }
    result = entry.stat;
    return true;
}

void ListingReadAhead::run()
{
    for (;;) {
        std::shared_ptr<Batch> batch;
        {
            std::unique_lock lock(m_lock);
            m_queued.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop)
                return;
            batch = std::move(m_queue.front());
            m_queue.pop_front();
        }
        for (std::size_t i = 0; i < batch->count; ++i) {
            Entry& entry = batch->entries[i];
            if (m_stop.load(std::memory_order_relaxed))
                return;
            int state = kOpen;
            if (entry.state.compare_exchange_strong(state, kMaking, std::memory_order_acquire))
                make(entry);
        }
    }
}

}  // namespace platform
