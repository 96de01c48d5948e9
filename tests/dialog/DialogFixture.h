#pragma once

// What the dialog control tests share: the engine started around each
// test, a fresh temporary tree, and lists of paths made from it.

#include "dialog/common/VtShellUtils.h"
#include "platform/posix/VolumeWorkers.h"
#include "ShellEngineTest.h"
#include "TestEnvironment.h"

#include <QStringList>

#include <condition_variable>
#include <memory>
#include <mutex>

class DialogTest : public ShellEngineTest {
protected:
    static constexpr int kTimeoutMs = 5000;

    platform::IdListPtr listOf(const QString& path) const
    {
        dialog::PItemIDList list = nullptr;
        EXPECT_EQ(dialog::PathToIdList(path, list), 0) << path.toStdString();
        return platform::IdListPtr(list);
    }

    testenv::TempTree tree;
};

// Holds every thread of a slow volume (a folder named in
// VANTREL_SLOW_VOLUMES stands for a share), so what is posted to it after
// waits, as on a server that does not answer, until released.
class VolumeHold {
public:
    explicit VolumeHold(const QString& volume) : m_gate(std::make_shared<Gate>())
    {
        for (int i = 0; i < platform::VolumeWorkers::kThreadsPerVolume; ++i)
            platform::VolumeWorkers::post(volume, [gate = m_gate] {
                std::unique_lock lock(gate->lock);
                gate->opened.wait(lock, [&] { return gate->open; });
            });
    }
    ~VolumeHold() { Release(); }
    VolumeHold(const VolumeHold&) = delete;
    VolumeHold& operator=(const VolumeHold&) = delete;
    void Release()
    {
        {
            std::lock_guard lock(m_gate->lock);
            m_gate->open = true;
        }
        m_gate->opened.notify_all();
    }

private:
    struct Gate {
        std::mutex lock;
        std::condition_variable opened;
        bool open = false;
    };
    std::shared_ptr<Gate> m_gate;
};
