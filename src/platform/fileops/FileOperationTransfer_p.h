#pragma once

#include "platform/fileops/FileOperationCopy_p.h"
#include "platform/fileops/FileOperationMove_p.h"
#include "platform/fileops/FileOperationRunState_p.h"
#include "platform/fileops/FileOperationScanner_p.h"

#include <QByteArray>
#include <QList>

#include <vector>

//
//  W A R N I N G: not part of the API; used inside src/platform/fileops only.
//
// A copy or move of the request's sources into its destination folder:
// the sources read first, a folder refused that would go into itself, the
// destination made when missing (only when something can go into it), then
// each source copied or moved as a whole. On the operation's thread.
namespace platform::fileops {

class TransferStep {
public:
    explicit TransferStep(RunState& run) : m_run(run), m_scanner(run), m_copy(run), m_move(run, m_copy) {}

    void run(const QList<QByteArray>& sources);

private:
    std::vector<Node> scanSources(const QList<QByteArray>& sources);
    bool refusedIntoItself(const Node& node, const QByteArray& dest);
    bool makeDestination(const QByteArray& dest);
    void duplicateBeside(const Node& node, FolderRef& destFolder);
    // `record`: what it becomes is undo's to take back (not a merge into a
    // folder that was there). `renamed`: on the destination's volume, so
    // the move is a rename.
    void copyTop(const Node& node, FolderRef& dest, const QByteArray& name, bool record);
    void moveTop(const Node& node, FolderRef& dest, const QByteArray& name, bool record, bool renamed);
    // What undo needs of a top-level object now at `to`; `st` when its
    // facts are known without reading them again.
    void recordDone(FileOperationStepKind kind, const Node& node, const QString& to, const struct stat* st);

    RunState& m_run;
    FileScanner m_scanner;
    CopyStep m_copy;
    MoveStep m_move;
};

}  // namespace platform::fileops
