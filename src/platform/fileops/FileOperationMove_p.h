#pragma once

#include "platform/fileops/FileOperationCopy_p.h"
#include "platform/fileops/FileOperationRunState_p.h"

#include <QByteArray>

#include <vector>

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
    Status sameObjectThere(const Node& node, FolderRef& dest, const QByteArray& target);
    // After a move across volumes: removes of the source only what was
    // copied, each object only while it is still what was copied; what
    // changed meanwhile (replaced, written to, a new object in a folder)
    // stays and is named in a question. `copy` is where the copy went.
    Status removeCopiedSource(const Node& node, const QByteArray& copy);
    bool removeCopied(const Node& node, std::vector<RemoveFailure>& failures, std::vector<RemoveFailure>& kept);
    Status reportKept(const std::vector<RemoveFailure>& kept, const QByteArray& copy);

    RunState& m_run;
    CopyStep& m_copy;
};

}  // namespace platform::fileops
