#pragma once

#include "platform/base/CrossThreadRelay.h"
#include "platform/fileops/FileOperationEngine.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <thread>

namespace platform {

// Runs one file operation on its own thread, so the window stays
// responsive, announces its changes to the views from there, and hands the
// result to `context`'s thread (the UI thread) through its event loop. The questions object is called on the job's
// thread. Destroying the job cancels the operation and waits for it.
class FileOperationJob {
public:
    using Finished = std::function<void(const FileOperationResult&)>;

    FileOperationJob(FileOperationQuestions& questions, QObject* context, Finished finished);
    ~FileOperationJob();
    FileOperationJob(const FileOperationJob&) = delete;
    FileOperationJob& operator=(const FileOperationJob&) = delete;

    // Starts the operation; a job runs once.
    void start(const FileOperationRequest& request);
    void cancel() { m_engine.cancel(); }
    void pause() { m_engine.pause(); }
    void resume() { m_engine.resume(); }
    bool isPaused() const { return m_engine.isPaused(); }
    bool isRunning() const { return m_thread.joinable() && !*m_done; }

private:
    FileOperationEngine m_engine;
    QPointer<QObject> m_context;  // read on the UI thread only
    Finished m_finished;
    // Lives on the creating thread as long as the job (whose destructor
    // joins the thread first): the worker posts its result to it, never to
    // an object that might be gone.
    std::unique_ptr<CrossThreadRelay> m_relay = std::make_unique<CrossThreadRelay>();
    std::shared_ptr<std::atomic<bool>> m_done = std::make_shared<std::atomic<bool>>(false);
    std::thread m_thread;
};

}  // namespace platform
