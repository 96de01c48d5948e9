#pragma once

#include "platform/fileops/FileOperationCopy_p.h"
#include "platform/fileops/FileOperationRunState_p.h"

#include <QByteArray>

//
//  W A R N I N G: not part of the API; used inside src/platform/fileops only.
//
// The move of one scanned tree into a folder: a rename on one volume;
// across volumes a copy (CopyStep), then the removal of the source only
// once its whole copy is in place. A folder onto a folder with Replace is
// merged, its entries moved one by one. On the operation's thread.
namespace platform::fileops {

class MoveStep {
public:
    MoveStep(RunState& run, CopyStep& copy) : m_run(run), m_copy(copy) {}

    // Moves `node` into `dest` as `name`; `finalName` receives the name
    // used (a kept-both object gets another one).
    Status moveNode(const Node& node, FolderRef& dest, QByteArray name, QByteArray* finalName);

private:
    Status moveAcrossVolumes(const Node& node, FolderRef& dest, const QByteArray& name, bool replace);
    Status mergeFolder(const Node& node, FolderRef& dest, const QByteArray& target);

    RunState& m_run;
    CopyStep& m_copy;
};

}  // namespace platform::fileops
