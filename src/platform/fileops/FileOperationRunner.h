#pragma once

#include "platform/fileops/FileOperationEngine.h"

#include <functional>
#include <memory>

class QWidget;

// The door every file operation a user starts goes through (delete, paste,
// drop, the trash's verbs): startFileOperation() hands the request to the
// installed runner and continues in a completion, on the user-interface
// thread, without a nested event loop, so a second operation never waits
// for the first one's caller. Every finished operation is reported once,
// with its owner, request and result, to the observers of the door.
//
// The runner is replaceable: the program installs one that runs each
// operation in the background with its questions and an entry in the job
// tracker (controls::DialogFileOperationRunner); tests install recording
// ones. The default runs the engine on its own thread
// (FileOperationJob), asks nothing - deletions go ahead (the user chose the
// verb), a clash keeps both objects ("name (2)"), errors are skipped - and
// completes before start() returns, as the command-line tool and tests
// want. Runners announce the changes they made to the change service.
namespace platform {

using FileOperationDone = std::function<void(const FileOperationResult&)>;

class FileOperationRunner {
public:
    virtual ~FileOperationRunner() = default;
    // Starts `request` for `owner`'s window; `done` gets the result on the
    // user-interface thread - already before start() returns when the
    // runner works synchronously. The default calls run().
    virtual void start(QWidget* owner, const FileOperationRequest& request, FileOperationDone done);
    // The blocking form, for the component API and tests: the default
    // waits for start() in a local event loop. A runner overrides at least
    // one of the two.
    virtual FileOperationResult run(QWidget* owner, const FileOperationRequest& request);
};

// The door: starts `request` through the installed runner; `done` (when
// given) runs after the observers were told.
void startFileOperation(QWidget* owner, const FileOperationRequest& request, FileOperationDone done = {});
// The door's blocking form: starts and waits (a local event loop on the
// user-interface thread).
FileOperationResult runFileOperation(QWidget* owner, const FileOperationRequest& request);

// Observers of the door: called on the user-interface thread for every
// operation that went through it, once, when it has finished. `owner` is
// the widget the work was started for, as given then: it may be gone by
// now, so an observer compares it and never uses it.
using FileOperationObserver =
    std::function<void(QWidget* owner, const FileOperationRequest& request, const FileOperationResult& result)>;
int addFileOperationObserver(FileOperationObserver observer);
void removeFileOperationObserver(int id);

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
