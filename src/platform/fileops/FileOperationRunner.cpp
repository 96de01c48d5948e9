#include "platform/fileops/FileOperationRunner.h"

#include "platform/base/ReplaceableService.h"
#include "platform/changes/ChangeService.h"
#include "platform/fileops/FileOperationEngineJob.h"
#include "platform/posix/FileNameCodec.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <sys/stat.h>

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

bool isFolderPath(const QString& path)
{
    struct stat st;
    return ::lstat(encodeFileName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool existsPath(const QString& path)
{
    struct stat st;
    return ::lstat(encodeFileName(path).constData(), &st) == 0;
}

void announce(const FileOperationRequest& request, const FileOperationResult& result, const QStringList& folders)
{
    for (const QString& path : result.created)
        announceChange(isFolderPath(path) ? shcne::MKDIR : shcne::CREATE, path);
    if (request.kind == FileOperationKind::Move || request.kind == FileOperationKind::Delete) {
        for (const QString& source : request.sources)
            if (!existsPath(source))
                announceChange(folders.contains(source) ? shcne::RMDIR : shcne::DELETE, source);
    }
}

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
    QStringList folders;
    for (const QString& source : request.sources)
        if (isFolderPath(source))
            folders.append(source);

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
    announce(request, result, folders);
    return result;
}

}  // namespace platform
