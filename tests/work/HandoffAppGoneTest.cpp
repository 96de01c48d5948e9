// What a worker sees when the application object goes away: it is released
// instead of waiting forever, and later hand-offs are refused. The
// application object can only go away once per process, so the parent test
// runs the child test in a process of its own.
#include "framework/Handoff.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <csignal>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

TEST(HandoffAppGone, WaitingWorkersAreReleasedWhenTheApplicationGoesAway)
{
    // posix_spawn, not QProcess: QProcess's spawning runs the sanitizers'
    // hooks in a child that shares the parent's memory, which confuses
    // ThreadSanitizer's view of the parent.
    QTemporaryDir dir;
    const QByteArray outputPath = QFile::encodeName(dir.filePath("child.txt"));
    const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
    char arg1[] = "--gtest_also_run_disabled_tests";
    char arg2[] = "--gtest_filter=HandoffAppGoneChild.*";
    char* argv[] = {const_cast<char*>(program.constData()), arg1, arg2, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);

    int status = 0;
    pid_t ended = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (ended == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the child hangs: a worker was never released";
    }
    QFile out(dir.filePath("child.txt"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray output = out.readAll();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output.constData();
    EXPECT_TRUE(output.contains("waiting=refused later=refused")) << output.constData();
}

TEST(HandoffAppGoneChild, DISABLED_DestroyApplicationWhileAWorkerWaits)
{
    std::atomic<int> waiting{-1};
    std::thread worker([&] { waiting = framework::synchronize([] { std::abort(); }) ? 1 : 0; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (framework::pendingHandoffCount() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(framework::pendingHandoffCount(), 1);

    // Ends the test process's application early; the process ends below
    // without returning to the code that owns it.
    static_cast<QApplication*>(QCoreApplication::instance())->~QApplication();
    worker.join();
    std::atomic<int> later{-1};
    std::thread([&] { later = framework::synchronize([] { std::abort(); }) ? 1 : 0; }).join();
    const auto word = [](int v) { return v == 0 ? "refused" : v == 1 ? "ran" : "unknown"; };
    std::printf("waiting=%s later=%s\n", word(waiting.load()), word(later.load()));
    std::fflush(stdout);
    std::_Exit(waiting == 0 && later == 0 ? 0 : 3);
}
