#pragma once

#include "platform/fileops/FileOperationRemoval_p.h"
#include "platform/fileops/FileOperationRunState_p.h"

#include <QByteArray>
#include <QList>

//
//  W A R N I N G: not part of the API; used inside src/platform/fileops only.
//
// Delete: one confirmation for the whole list, then each source to the
// freedesktop trash (moveToTrash) or removed for good. A permanent delete
// goes on past what it cannot remove and names each object that stayed.
// On the operation's thread.
namespace platform::fileops {

class DeleteStep {
public:
    explicit DeleteStep(RunState& run) : m_run(run), m_removal(run) {}

    void run(const QList<QByteArray>& sources);

private:
    RunState& m_run;
    RemovalReporter m_removal;
};

}  // namespace platform::fileops
