#pragma once

#include "platform/fileops/FileOperationRunner.h"

namespace controls {

// The file-operation runner of a program with a window: the context
// menus' delete, paste and drop run with the progress window, the
// confirmations (trash, permanent deletion), the clash and error questions
// and a summary of what failed (TZavFileOperationDialogs). A program
// installs it once at start with platform::setFileOperationRunner; without
// it the runner answers everything silently, as the command-line tool and
// tests want.
class DialogFileOperationRunner final : public platform::FileOperationRunner {
public:
    platform::FileOperationResult run(QWidget* owner, const platform::FileOperationRequest& request) override;
};

}  // namespace controls
