#include "platform/fileops/FileOperationEngineJob.h"

#include "platform/fileops/FileOperationAnnouncement.h"

namespace platform {

FileOperationJob::FileOperationJob(FileOperationQuestions& questions, QObject* context, Finished finished)
    : m_engine(questions), m_context(context), m_finished(std::move(finished))
{
}

FileOperationJob::~FileOperationJob()
{
    if (m_thread.joinable()) {
        m_engine.cancel();
        m_thread.join();
    }
}

void FileOperationJob::start(const FileOperationRequest& request)
{
    if (m_thread.joinable())
        return;
    // The job's thread takes what it needs by value; the result goes back
    // through a queued call that does nothing once the context is gone.
    CrossThreadRelay* relay = m_relay.get();
    m_thread = std::thread([this, request, relay] {
        // The announcement reads its facts here too: a source on a slow
        // volume is never stated on the user-interface thread.
        const FileOperationAnnouncement announcement(request);
        const FileOperationResult result = m_engine.run(request);
        announcement.announce(result);
        m_done->store(true);
        relay->post([this, result] {
            if (m_context && m_finished)
                m_finished(result);
        });
    });
}

}  // namespace platform
