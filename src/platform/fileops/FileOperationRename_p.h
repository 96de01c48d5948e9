#pragma once

#include "platform/fileops/FileOperationClash_p.h"
#include "platform/fileops/FileOperationRemoval_p.h"
#include "platform/fileops/FileOperationRunState_p.h"

#include <QByteArray>
#include <QList>

//
//  W A R N I N G: not part of the API; used inside src/platform/fileops only.
//
// Rename of exactly one source to a new name (or a path in its folder);
// a clash is settled like a copy's, a folder renamed onto a folder
// replaces it (never mixes contents). Names are exact: "a.txt" to "A.txt"
// is a real rename. On the operation's thread.
namespace platform::fileops {

class RenameStep {
public:
    explicit RenameStep(RunState& run) : m_run(run), m_clash(run), m_removal(run) {}

    void run(const QList<QByteArray>& sources);

private:
    RunState& m_run;
    ClashSettler m_clash;
    RemovalReporter m_removal;
};

}  // namespace platform::fileops
