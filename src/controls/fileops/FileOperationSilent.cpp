/*
 * Answers conflicts and errors without any dialog: a conflict becomes Replace when the options
 * carry soNoConfirmation, otherwise it is skipped and reported, and every error is reported
 * through m_report and skipped.
 */
#include "controls/fileops/FileOperationSilent.h"

namespace controls {

platform::ConflictAnswer TZavFileOperationSilentAnswers::askConflict(const platform::ConflictQuestion& question, bool*)
{
    if (m_options & ShowOptionBit(soNoConfirmation))
        return platform::ConflictAnswer::Replace;
    m_report(QStringLiteral("Skipped \"%1\": \"%2\" already exists.").arg(question.source, question.target));
    return platform::ConflictAnswer::Skip;
}

platform::ErrorAnswer TZavFileOperationSilentAnswers::askError(const platform::ErrorQuestion& question, bool*)
{
    m_report(question.message);
    return platform::ErrorAnswer::Skip;
}

}  // namespace controls
