#pragma once

#include "work/pool/PoolEnvironment.h"
#include "work/pool/WorkItem.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace worktest {

// A machine whose tick, load and processor count the test sets. The tick
// follows real time plus an offset until frozen.
class FakeEnvironment : public work::IPoolEnvironment {
public:
    std::uint32_t TickCount() override
    {
        if (frozen.load())
            return frozenTick.load();
        using namespace std::chrono;
        return static_cast<std::uint32_t>(
                   duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count())
            + offset.load();
    }
    int CpuUsagePercent() override { return cpu.load(); }
    int ProcessorCount() override { return processors.load(); }

    void freezeAt(std::uint32_t tick)
    {
        frozenTick.store(tick);
        frozen.store(true);
    }
    void advance(std::uint32_t ms)
    {
        frozenTick.fetch_add(ms);
        offset.fetch_add(ms);
    }

    std::atomic<bool> frozen{false};
    std::atomic<std::uint32_t> frozenTick{0};
    std::atomic<std::uint32_t> offset{0};
    std::atomic<int> cpu{0};
    std::atomic<int> processors{2};
};

// A latch a worker can block on until the test opens it.
class Gate {
public:
    void open()
    {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_cv.notify_all();
    }
    // Waits at most `limit`; true when opened.
    bool wait(std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, limit, [&] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
};

// Runs the event loop (so hand-offs are served) until `done` holds or the
// deadline passes; answers `done()`.
inline bool waitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A work item whose Run does what the test says, and which records where its
// parts ran. Its done handler runs `onDone` on the user-interface thread.
class ProbeItem : public work::TBasicWorkItem {
public:
    explicit ProbeItem(std::function<void(ProbeItem&)> run = {}, work::WorkTag groupTag = nullptr,
                       work::WorkTag tag = nullptr)
        : m_run(std::move(run))
    {
        SetGroupTag(groupTag);
        SetTag(tag);
        SetDoneHandler([this] {
            doneThread = std::this_thread::get_id();
            delivered.fetch_add(1);
            if (onDone)
                onDone(*this);
        });
    }
    void Run() override
    {
        runThread = std::this_thread::get_id();
        ran.fetch_add(1);
        if (m_run)
            m_run(*this);
    }

    std::function<void(ProbeItem&)> onDone;
    std::atomic<int> ran{0};
    std::atomic<int> delivered{0};
    std::thread::id runThread;   // written by Run, read after delivery
    std::thread::id doneThread;  // user-interface thread only

private:
    std::function<void(ProbeItem&)> m_run;
};

class DerivedProbeItem : public ProbeItem {
public:
    using ProbeItem::ProbeItem;
};

}  // namespace worktest
