#include "platform/fileops/FileOperationEngine.h"

#include "platform/fileops/FileOperationDelete_p.h"
#include "platform/fileops/FileOperationRename_p.h"
#include "platform/fileops/FileOperationRunState_p.h"
#include "platform/fileops/FileOperationScanner_p.h"
#include "platform/fileops/FileOperationTakeBack_p.h"
#include "platform/fileops/FileOperationTransfer_p.h"

// The orchestrator: one run state per operation, the sources expanded,
// then the step of the request's kind. The steps live in their own files:
// FileOperationScanner (sources and trees), FileOperationTransfer with
// FileOperationCopy and FileOperationMove (copy, move, merge), and
// FileOperationDelete and FileOperationRename.
namespace platform {

FileOperationEngine::FileOperationEngine(FileOperationQuestions& questions) : m_questions(questions) {}

FileOperationEngine::~FileOperationEngine() = default;

FileOperationResult FileOperationEngine::run(const FileOperationRequest& request)
{
    using namespace fileops;
    RunState state(m_questions, request, m_control, RunSettings{m_blockSize, m_progressIntervalMs});
    if (!request.takeBack.isEmpty()) {
        TakeBackStep(state).run(request.takeBack);
        return state.finish();
    }
    const QList<QByteArray> sources = FileScanner(state).expandSources();
    if (state.stopped())
        return state.finish();
    switch (request.kind) {
    case FileOperationKind::Copy:
    case FileOperationKind::Move:
        TransferStep(state).run(sources);
        break;
    case FileOperationKind::Delete:
        DeleteStep(state).run(sources);
        break;
    case FileOperationKind::Rename:
        RenameStep(state).run(sources);
        break;
    }
    return state.finish();
}

}  // namespace platform
