#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

// Runs one job on the calling thread and on a few helper threads at once,
// and returns when every one of them has returned. The helpers start once
// and wait between jobs, so an operation with many small folders does not
// pay for a thread's start and end per folder. The job shares out its own
// work (typically through an atomic index).
class FileOperationWorkers {
public:
    explicit FileOperationWorkers(unsigned helpers);
    ~FileOperationWorkers();
    FileOperationWorkers(const FileOperationWorkers&) = delete;
    FileOperationWorkers& operator=(const FileOperationWorkers&) = delete;

    // `whileWaiting`, when given, is called on the calling thread about
    // every `interval` once its own share of the job is done and others
    // still work (the engine reports progress from it).
    void run(const std::function<void()>& job, const std::function<void()>& whileWaiting = {},
             std::chrono::milliseconds interval = std::chrono::milliseconds(100));

    // Helpers worth having here: the other cores, at least one, at most
    // three (beyond that, threads only queue on the same folders' locks).
    static unsigned defaultHelpers();

private:
    void helperLoop();

    std::mutex m_lock;
    std::condition_variable m_start, m_finished;
    const std::function<void()>* m_job = nullptr;
    std::uint64_t m_generation = 0;
    unsigned m_running = 0;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

}  // namespace platform
