// Overhead of one work item through the worker pool: queueing, taking, an
// empty Run and the synchronous hand-off of its done handler to the
// user-interface thread. Built, never run by the tests:
//   build/bin/bench_work_item_overhead
#include "framework/Handoff.h"
#include "work/pool/WorkerThreadPool.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

class EmptyItem : public work::TBasicWorkItem {
public:
    EmptyItem(std::atomic<int>& done, bool handOff) : m_done(done)
    {
        if (handOff)
            SetDoneHandler([this] { m_done.fetch_add(1, std::memory_order_relaxed); });
    }
    void Run() override
    {
        if (!GetDoneHandler())
            m_done.fetch_add(1, std::memory_order_relaxed);
    }

private:
    std::atomic<int>& m_done;
};

// A batch of empty items per iteration; the UI thread serves hand-offs from
// its event loop while it waits for the batch.
void runBatches(benchmark::State& state, bool handOff)
{
    const int batch = static_cast<int>(state.range(0));
    const int workers = static_cast<int>(state.range(1));
    work::TWorkerThreadPool pool(false);
    pool.SetThreadLimit(workers);
    pool.SetMinimumWorkers(workers);
    std::atomic<int> done{0};
    for (auto _ : state) {
        done.store(0);
        for (int i = 0; i < batch; ++i)
            pool.AddWorkItem(std::make_shared<EmptyItem>(done, handOff));
        while (done.load() < batch)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    state.SetItemsProcessed(state.iterations() * batch);
    state.counters["per_item"] = benchmark::Counter(
        static_cast<double>(state.iterations() * batch), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
        benchmark::Counter::kIs1000);
}

void BM_ItemWithHandoff(benchmark::State& state) { runBatches(state, true); }
void BM_ItemWithoutHandoff(benchmark::State& state) { runBatches(state, false); }

// One bare hand-off round trip from a worker thread, the UI thread serving it
// from its event loop.
void BM_HandoffRoundTrip(benchmark::State& state)
{
    constexpr int kCalls = 1000;
    for (auto _ : state) {
        std::atomic<bool> finished{false};
        std::thread worker([&] {
            for (int i = 0; i < kCalls; ++i)
                framework::synchronize([] {});
            finished = true;
        });
        while (!finished.load())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        worker.join();
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

}  // namespace

BENCHMARK(BM_ItemWithHandoff)->Args({1000, 1})->Args({1000, 4})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ItemWithoutHandoff)->Args({1000, 1})->Args({1000, 4})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HandoffRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
