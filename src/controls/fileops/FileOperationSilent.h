#pragma once

#include "controls/fileops/FileOperation.h"
#include "platform/fileops/FileOperationEngine.h"

#include <functional>

namespace controls {

// The answers of a file operation without dialogs: deletions go ahead (the
// caller asked for them), conflicts are skipped unless the options say
// "keep both" (the engine does that itself) or "no confirmation" (replace),
// and errors are skipped. Every skip is handed to `report` as a sentence;
// it runs on the engine's thread.
class TZavFileOperationSilentAnswers : public platform::FileOperationQuestions {
public:
    TZavFileOperationSilentAnswers(TZavShowOptions options, std::function<void(const QString&)> report)
        : m_options(options), m_report(std::move(report))
    {
    }
    bool confirm(const platform::ConfirmQuestion&) override { return true; }
    platform::ConflictAnswer askConflict(const platform::ConflictQuestion& question, bool*) override;
    platform::ErrorAnswer askError(const platform::ErrorQuestion& question, bool*) override;
    void progress(const platform::FileOperationProgress&) override {}

private:
    TZavShowOptions m_options;
    std::function<void(const QString&)> m_report;
};

}  // namespace controls
