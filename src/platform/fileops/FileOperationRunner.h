#pragma once

#include "platform/fileops/FileOperationEngine.h"

#include <functional>
#include <memory>

class QWidget;

// How the context menus run their file work (delete, paste): replaceable,
// so that a program with dialogs runs it with its progress, confirmation
// and conflict dialogs, and tests can watch. The default runs the engine on
// its own thread (FileOperationJob) and waits in a local event loop, so the
// window keeps painting and nothing on the caller's thread touches the
// sources; it asks nothing: deletions go ahead (the user chose the verb), a
// clash keeps both objects ("name (2)") and errors are skipped.
// It announces the changes it made to the change service.
namespace platform {

class FileOperationRunner {
public:
    virtual ~FileOperationRunner() = default;
    virtual FileOperationResult run(QWidget* owner, const FileOperationRequest& request) = 0;
};

// Runs `request` on a job of its own with `questions` answering, and waits
// for it while the calling thread's event loop keeps the window painting;
// off the user-interface thread the calling thread does the work itself.
// While the operation runs, `cancelHook` (when given) holds a function that
// stops it, for a progress window's Cancel; it is cleared before returning.
FileOperationResult runFileOperationAndWait(FileOperationQuestions& questions, const FileOperationRequest& request,
                                            std::function<void()>* cancelHook = nullptr);

// The process-wide runner; the caller's reference keeps it alive.
std::shared_ptr<FileOperationRunner> fileOperationRunner();
// Replaces the runner (none restores the default); returns the previous one.
std::shared_ptr<FileOperationRunner> setFileOperationRunner(std::shared_ptr<FileOperationRunner> runner);

class BackgroundFileOperationRunner final : public FileOperationRunner {
public:
    FileOperationResult run(QWidget* owner, const FileOperationRequest& request) override;
};

}  // namespace platform
