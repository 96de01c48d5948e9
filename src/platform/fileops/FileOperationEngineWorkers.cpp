/*
 * Starts a fixed set of helper threads once and lets `run` hand each of them one job at a time,
 * sharing the job pointer, a generation counter and a count of running helpers under one mutex.
 * `run` counts only the helpers, not the calling thread, and the destructor stops and joins the
 * helpers.
 */
#include "platform/fileops/FileOperationEngineWorkers_p.h"

#include <algorithm>

namespace platform {

FileOperationWorkers::FileOperationWorkers(unsigned helpers)
{
    m_threads.reserve(helpers);
    for (unsigned i = 0; i < helpers; ++i)
        m_threads.emplace_back([this] { helperLoop(); });
}

FileOperationWorkers::~FileOperationWorkers()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
    }
    m_start.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

unsigned FileOperationWorkers::defaultHelpers()
{
    // `hardware_concurrency` may return 0, so the clamp keeps 2 to 4 before subtracting one: 8
    // cores gives 4 - 1 = 3 helpers, and 0 gives 2 - 1 = 1.
    return std::clamp(std::thread::hardware_concurrency(), 2u, 4u) - 1;
}

void FileOperationWorkers::run(const std::function<void()>& job, const std::function<void()>& whileWaiting,
                               std::chrono::milliseconds interval)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_job = &job;
        m_running = unsigned(m_threads.size());
        // Each helper compares this counter with the last one it ran, so a spurious wake-up runs
        // nothing and each job runs once per helper.
        ++m_generation;
    }
    m_start.notify_all();
    job();
    std::unique_lock<std::mutex> guard(m_lock);
    const auto allDone = [this] { return m_running == 0; };
    if (whileWaiting) {
        while (!m_finished.wait_for(guard, interval, allDone)) {
            guard.unlock();
            whileWaiting();
            guard.lock();
        }
    }
    // This returns at once when the loop above saw every helper done; without `whileWaiting` it is
    // the only wait.
    m_finished.wait(guard, allDone);
    // The job lives on the caller's stack, so its pointer is cleared only after every helper has
    // returned from it.
    m_job = nullptr;
}

void FileOperationWorkers::helperLoop()
{
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> guard(m_lock);
    for (;;) {
        m_start.wait(guard, [&] { return m_stop || m_generation != seen; });
        if (m_stop)
            return;
        seen = m_generation;
        const std::function<void()>* job = m_job;
        guard.unlock();
        (*job)();
        guard.lock();
        // Only the helper that brings the count to zero wakes `run`.
        if (--m_running == 0)
            m_finished.notify_one();
    }
}

}  // namespace platform
