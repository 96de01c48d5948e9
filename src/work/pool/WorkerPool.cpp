#include "work/pool/WorkerPool.h"

#include "framework/Handoff.h"
#include "work/pool/CpuUsage.h"

#include <atomic>

namespace work {
namespace {

// Written only by CreateWorkerPool and DestroyWorkerPool on the
// user-interface thread; atomic because workers and controls read it.
std::atomic<TWorkerThreadPool*> g_workerPool{nullptr};

}  // namespace

TWorkerThreadPool* WorkerPool()
{
    return g_workerPool.load();
}

void CreateWorkerPool()
{
    if (g_workerPool.load())
        return;
    framework::initHandoff();
    auto* pool = new TWorkerThreadPool(true);
    pool->SetMinimumWorkers(ProcessorCount() * 4);
    g_workerPool.store(pool);
}

void DestroyWorkerPool()
{
    delete g_workerPool.exchange(nullptr);
}

}  // namespace work
