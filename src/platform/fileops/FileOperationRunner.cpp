#include "platform/fileops/FileOperationRunner.h"

#include "platform/base/ReplaceableService.h"
#include "platform/fileops/FileOperationAnnouncement.h"
#include "platform/fileops/FileOperationEngineJob.h"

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

FileOperationResult BackgroundFileOperationRunner::run(QWidget*, const FileOperationRequest& request)
{
    const FileOperationAnnouncement announcement(request);
    AutomaticAnswers answers;
    FileOperationResult result;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        // No event loop to keep alive: the caller's thread does the work.
        FileOperationEngine engine(answers);
        result = engine.run(request);
    } else {
        QEventLoop loop;
        bool finished = false;
        FileOperationJob job(answers, &loop, [&](const FileOperationResult& r) {
            result = r;
            finished = true;
            loop.quit();
        });
        job.start(request);
        while (!finished)
            loop.exec();
    }
    announcement.announce(result);
    return result;
}

}  // namespace platform
