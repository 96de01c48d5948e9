// What a worker sees when the application object goes away: it is released
// instead of waiting forever, and later hand-offs are refused. The
// application object can only go away once per process, so the case runs in
// a child process of its own.
#include "framework/Handoff.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <unistd.h>

namespace {

// Runs in the child: ends the application while a worker waits on a hand-off.
[[noreturn]] void destroyApplicationWhileAWorkerWaits()
{
    // A worker that is never released must fail the case, not hang the run.
    ::alarm(30);
    std::atomic<int> waiting{-1};
    std::thread worker([&] { waiting = framework::synchronize([] { std::abort(); }) ? 1 : 0; });
    while (framework::pendingHandoffCount() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    // Ends the test process's application early; the process ends below
    // without returning to the code that owns it.
    static_cast<QApplication*>(QCoreApplication::instance())->~QApplication();
    worker.join();
    std::atomic<int> later{-1};
    std::thread([&] { later = framework::synchronize([] { std::abort(); }) ? 1 : 0; }).join();
    const auto word = [](int v) { return v == 0 ? "refused" : v == 1 ? "ran" : "unknown"; };
    std::fprintf(stderr, "waiting=%s later=%s\n", word(waiting.load()), word(later.load()));
    std::fflush(stderr);
    std::_Exit(0);
}

}  // namespace

TEST(HandoffAppGone, WaitingWorkersAreReleasedWhenTheApplicationGoesAway)
{
    // The child executes the program afresh: this process has threads, and a
    // plain fork would copy none of them.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(destroyApplicationWhileAWorkerWaits(), testing::ExitedWithCode(0),
                "waiting=refused later=refused");
}
