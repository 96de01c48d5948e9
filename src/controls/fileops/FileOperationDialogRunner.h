#pragma once

#include "controls/fileops/FileJobs.h"
#include "platform/fileops/FileOperationRunner.h"

#include <QPointer>

#include <map>
#include <memory>

namespace controls {

// The file-operation runner of a program with a window: the context
// menus' delete, paste and drop run in the background, each operation on
// a thread of its own with an entry in the job tracker (FileJobs: progress,
// Pause, Resume, Cancel), while the confirmations (trash, permanent
// deletion), the clash and error questions and a summary of what failed
// come as dialogs owned by the window, one operation's at a time
// (TZavFileOperationDialogs). A program installs it once at start with
// platform::setFileOperationRunner; without it the runner answers
// everything silently, as the command-line tool and tests want.
class DialogFileOperationRunner final : public platform::FileOperationRunner {
public:
    // `jobs` gets an entry per operation; none: the runner keeps its own.
    explicit DialogFileOperationRunner(FileJobs* jobs = nullptr);
    ~DialogFileOperationRunner() override;

    void start(QWidget* owner, const platform::FileOperationRequest& request,
               platform::FileOperationDone done) override;

    FileJobs* Jobs() const { return m_jobs; }
    // Cancels every operation and waits for each to clean up; their
    // completions do not run. For a program that ends with work running.
    void StopAll();

private:
    struct Running;
    void finish(int id, const platform::FileOperationResult& result);

    QPointer<FileJobs> m_jobs;
    std::unique_ptr<FileJobs> m_ownJobs;
    std::map<int, std::unique_ptr<Running>> m_running;
};

}  // namespace controls
