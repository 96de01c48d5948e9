#include "platform/fileops/FileOperationRunner.h"

#include "platform/base/CrossThreadRelay.h"
#include "platform/base/ReplaceableService.h"
#include "platform/fileops/FileOperationAnnouncement.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <thread>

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
    AutomaticAnswers answers;
    // The announcement reads its facts where the work runs: a source on a
    // slow volume is never stated on the user-interface thread.
    const auto work = [&answers, &request] {
        const FileOperationAnnouncement announcement(request);
        FileOperationEngine engine(answers);
        const FileOperationResult result = engine.run(request);
        announcement.announce(result);
        return result;
    };
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return work();  // no event loop to keep alive: the caller's thread does the work
    QEventLoop loop;
    CrossThreadRelay relay;
    bool finished = false;
    FileOperationResult result;
    std::thread worker([&] {
        const FileOperationResult done = work();
        relay.post([&, done] {
            result = done;
            finished = true;
            loop.quit();
        });
    });
    while (!finished)
        loop.exec();
    worker.join();
    return result;
}

}  // namespace platform
