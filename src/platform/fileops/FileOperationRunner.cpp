/*
 * Routes each user file operation through a replaceable runner and reports its end to observers.
 * startFileOperation takes the installed runner and wraps the caller's completion. The wrapper
 * first writes the journal and calls every observer, then calls the caller's completion.
 * runFileOperation and the base run() turn a completion into a blocking call through waitFor's
 * local event loop. The base start() and run() are each written in terms of the other, so a runner
 * must override at least one of them. runFileOperationAndWait runs the engine itself off the
 * user-interface thread; on that thread it drives a FileOperationJob from a local event loop.
 */
#include "platform/fileops/FileOperationRunner.h"

#include "platform/base/ReplaceableService.h"
#include "platform/base/UiThread.h"
#include "platform/fileops/FileOperationAnnouncement.h"
#include "platform/fileops/FileOperationEngineJob.h"
#include "platform/fileops/FileOperationJournal.h"

#include <QEventLoop>

#include <map>
#include <optional>

namespace platform {

namespace {

ReplaceableService<FileOperationRunner> g_runner;

// User-interface thread only.
std::map<int, FileOperationObserver>& observers()
{
    // Keyed by the increasing ids addFileOperationObserver hands out, so iteration calls observers
    // in the order they were added.
    static std::map<int, FileOperationObserver> list;
    return list;
}

// The one place a finished operation of the door is reported.
void reportFinished(QWidget* owner, const FileOperationRequest& request, const FileOperationResult& result)
{
    // The journal hears of the operation before any observer does.
    fileOperationJournal().operationFinished(owner, request, result);
    // A copy: an observer may remove itself.
    const std::map<int, FileOperationObserver> current = observers();
    for (const auto& [id, observer] : current)
        observer(owner, request, result);
}

// Waits in a local event loop until `started` has called its completion.
FileOperationResult waitFor(const std::function<void(FileOperationDone)>& started)
{
    // Both are shared with the completion, so a completion that runs late writes to live memory
    // and finds the loop pointer null instead of a gone stack object.
    auto result = std::make_shared<std::optional<FileOperationResult>>();
    auto loop = std::make_shared<QEventLoop*>(nullptr);
    started([result, loop](const FileOperationResult& r) {
        *result = r;
        if (*loop)
            (*loop)->quit();
    });
    // A synchronous start has already filled the result, so no loop is entered; e.g.
    // BackgroundFileOperationRunner's inherited start() calls run() and then the completion before
    // returning.
    if (!result->has_value()) {
        QEventLoop local;
        *loop = &local;
        // Only a set result ends the wait, so an exec() that returns for another reason loops
        // again.
        while (!result->has_value())
            local.exec();
        *loop = nullptr;
    }
    return **result;
}

// Answers without asking: confirmations pass, a name clash keeps both, an error skips the item and
// progress is dropped; the bool* arguments are left untouched.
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
    // Built once on the first call and held by this static, so the default runner outlives any
    // caller holding it.
    static const std::shared_ptr<FileOperationRunner> background = std::make_shared<BackgroundFileOperationRunner>();
    return g_runner.get(background);
}

std::shared_ptr<FileOperationRunner> setFileOperationRunner(std::shared_ptr<FileOperationRunner> runner)
{
    return g_runner.replace(std::move(runner));
}

void FileOperationRunner::start(QWidget* owner, const FileOperationRequest& request, FileOperationDone done)
{
    // done runs on the calling thread before start() returns.
    const FileOperationResult result = run(owner, request);
    if (done)
        done(result);
}

FileOperationResult FileOperationRunner::run(QWidget* owner, const FileOperationRequest& request)
{
    // Capturing by reference is enough: the lambda is called inside waitFor, before owner and
    // request can go.
    return waitFor([&](FileOperationDone done) { start(owner, request, std::move(done)); });
}

void startFileOperation(QWidget* owner, const FileOperationRequest& request, FileOperationDone done)
{
    // The runner stays alive until the operation ends, even if another is
    // installed meanwhile.
    std::shared_ptr<FileOperationRunner> runner = fileOperationRunner();
    // The request is copied into the completion, since the caller's reference may be gone when an
    // asynchronous runner finishes.
    runner->start(owner, request, [runner, owner, request, done](const FileOperationResult& result) {
        reportFinished(owner, request, result);
        if (done)
            done(result);
    });
}

FileOperationResult runFileOperation(QWidget* owner, const FileOperationRequest& request)
{
    return waitFor([&](FileOperationDone done) { startFileOperation(owner, request, std::move(done)); });
}

int addFileOperationObserver(FileOperationObserver observer)
{
    // Ids start at 1 and count up, so a removed id is not handed out again and removing it twice
    // erases nothing.
    static int lastId = 0;
    observers().emplace(++lastId, std::move(observer));
    return lastId;
}

void removeFileOperationObserver(int id)
{
    observers().erase(id);
}

FileOperationResult runFileOperationAndWait(FileOperationQuestions& questions, const FileOperationRequest& request,
                                            std::function<void()>* cancelHook)
{
    if (!onUserInterfaceThread()) {
        // No event loop to keep alive: the caller's thread does the work.
        const FileOperationAnnouncement announcement(request);
        FileOperationEngine engine(questions);
        if (cancelHook)
            *cancelHook = [&engine] { engine.cancel(); };
        const FileOperationResult result = engine.run(request);
        if (cancelHook)
            *cancelHook = nullptr;
        // The announcement was built from the request before the run and is given the result after
        // it.
        announcement.announce(result);
        return result;
    }
    // The job states the sources for its announcement on its own thread: a
    // source on a slow volume is never stated on the user-interface thread.
    QEventLoop loop;
    bool finished = false;
    FileOperationResult result;
    // The job calls this completion, which stores the result and ends the wait.
    FileOperationJob job(questions, &loop, [&](const FileOperationResult& r) {
        result = r;
        finished = true;
        loop.quit();
    });
    if (cancelHook)
        *cancelHook = [&job] { job.cancel(); };
    job.start(request);
    // finished, not exec() returning, ends the wait.
    while (!finished)
        loop.exec();
    if (cancelHook)
        *cancelHook = nullptr;
    return result;
}

FileOperationResult BackgroundFileOperationRunner::run(QWidget*, const FileOperationRequest& request)
{
    // These answers live on this frame; runFileOperationAndWait returns only with the result, so
    // they outlive the operation.
    AutomaticAnswers answers;
    return runFileOperationAndWait(answers, request);
}

}  // namespace platform
