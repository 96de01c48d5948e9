#include "platform/fileops/FileOperationRunner.h"

#include "platform/base/ReplaceableService.h"
#include "platform/fileops/FileOperationAnnouncement.h"
#include "platform/fileops/FileOperationEngineJob.h"
#include "platform/fileops/FileOperationJournal.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

namespace platform {

namespace {

ReplaceableService<FileOperationRunner> g_runner;

class AutomaticAnswers final : public FileOperationQuestions {
public:
    bool confirm(const ConfirmQuestion&) override { return true; }
    ConflictAnswer askConflict(const ConflictQuestion&, bool*) override { return ConflictAnswer::KeepBoth; }
    ErrorAnswer askError(const ErrorQuestion&, bool*) override { return ErrorAnswer::Skip; }
    void progress(const FileOperationProgress&) override {}
};

}  // namespace

std::shared_ptr<FileOperationRunner> fileOperationRunner()
{
    static const std::shared_ptr<FileOperationRunner> background = std::make_shared<BackgroundFileOperationRunner>();
    return g_runner.get(background);
}

std::shared_ptr<FileOperationRunner> setFileOperationRunner(std::shared_ptr<FileOperationRunner> runner)
{
    return g_runner.replace(std::move(runner));
}

FileOperationResult runFileOperationAndWait(FileOperationQuestions& questions, const FileOperationRequest& request,
                                            std::function<void()>* cancelHook)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        // No event loop to keep alive: the caller's thread does the work.
        const FileOperationAnnouncement announcement(request);
        FileOperationEngine engine(questions);
        if (cancelHook)
            *cancelHook = [&engine] { engine.cancel(); };
        const FileOperationResult result = engine.run(request);
        if (cancelHook)
            *cancelHook = nullptr;
        announcement.announce(result);
        return result;
    }
    // The job states the sources for its announcement on its own thread: a
    // source on a slow volume is never stated on the user-interface thread.
    QEventLoop loop;
    bool finished = false;
    FileOperationResult result;
    FileOperationJob job(questions, &loop, [&](const FileOperationResult& r) {
        result = r;
        finished = true;
        loop.quit();
    });
    if (cancelHook)
        *cancelHook = [&job] { job.cancel(); };
    job.start(request);
    while (!finished)
        loop.exec();
    if (cancelHook)
        *cancelHook = nullptr;
    return result;
}

FileOperationResult BackgroundFileOperationRunner::run(QWidget* owner, const FileOperationRequest& request)
{
    AutomaticAnswers answers;
    const FileOperationResult result = runFileOperationAndWait(answers, request);
    fileOperationJournal().operationFinished(owner, request, result);
    return result;
}

}  // namespace platform
