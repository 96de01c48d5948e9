#pragma once

#include "platform/fileops/FileOperationRemoveIo_p.h"
#include "platform/fileops/FileOperationRunState_p.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

//
//  W A R N I N G: not part of the API; used inside src/platform/fileops only.
//
// Removal with its report, for every step that removes: a permanent
// delete, a move's source once copied, a partial copy taken back, the rest
// of a replaced object. A removal goes on past what it cannot remove; the
// question then names each object that stayed, with its own error, and
// Retry removes what is left. On the operation's thread.
namespace platform::fileops {

// One sentence about one object that stayed: its path and the error text.
using RemovalSentence = std::function<QString(const QString& path, const QString& error)>;

class RemovalReporter {
public:
    explicit RemovalReporter(RunState& run) : m_run(run) {}

    // Removes `path` and everything below it; Ok when all of it is gone.
    Status remove(const QByteArray& path, RemoveMode mode, const RemovalSentence& sentence);

    // Asks about objects that stayed after a removal made elsewhere (the
    // replaced object a replacing rename set aside); no retry. Paths that
    // are not absolute are names in `folder`.
    Status reportLeftovers(const std::vector<RemoveFailure>& leftovers, const QByteArray& folder,
                           const RemovalSentence& sentence);

    // The message naming each object (the first ten, then how many more).
    static QString describe(const std::vector<RemoveFailure>& failures, const RemovalSentence& sentence);

    // One question naming each of `failures` (Ok: retry).
    Status ask(const std::vector<RemoveFailure>& failures, const RemovalSentence& sentence, bool canRetry);

private:

    RunState& m_run;
};

}  // namespace platform::fileops
